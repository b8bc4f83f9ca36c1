#pragma once

#include "core/cipher/PriceCipher.h"
#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "support/TempProgramFolder.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orders {
class OrderSession;
}

// A program folder with the shipped deploy files and a database that holds a demo load (small
// for the tests; the benchmarks ask for the size they run on), imported once per size through
// the real start-up and import (the folder's database is a copy of that one), open as Tessora
// works on it: one connection, the session running.
class DemoOrderFolder
{
public:
    static constexpr double TestScale = 0.01;

    explicit DemoOrderFolder(double scale = TestScale);
    ~DemoOrderFolder();

    const testing_support::TempProgramFolder& folder() const { return m_folder; }
    core::Database& database() { return *m_database; }
    platform::db::Connection& db() { return m_database->db(); }
    platform::db::Transaction& sessao() { return m_database->Sessao(); }
    // The directives as the load sent them, read the way the main window reads them.
    core::TDiretivas directives();
    // Those directives with plain prices, products without stock allowed and no limit per product
    // (the demo's limits are drawn at random).
    core::TDiretivas plainDirectives();
    // The price cipher of the shipped settings, as the program builds it.
    const core::PriceCipher& priceCipher();

    // A new order on the folder's database under `directives`, with the demo header chosen.
    std::unique_ptr<orders::OrderSession> openDemoOrder(const core::TDiretivas& directives);

    // Runs statements and commits them (for arranging a case).
    void exec(const QString& sql);
    // The query's rows, each as its fields joined by "|" (null as "<null>").
    QStringList rows(const QString& sql);
    QString scalar(const QString& sql);

private:
    testing_support::TempProgramFolder m_folder;
    std::unique_ptr<core::Database> m_database;
    std::optional<core::PriceCipher> m_cipher;
};

// The demo database DemoOrderFolder copies, for a program folder a test fills itself (the real
// program started on it, for one); a benchmark asks for the load's size it runs on.
QString demoOrderDatabase(double scale = DemoOrderFolder::TestScale);

// The header the order tests use: customer 10001 through branch 2, condition 1 and term 3, each
// confirmed by its exit as the window confirms it.
void chooseDemoHeader(orders::OrderSession& session);
