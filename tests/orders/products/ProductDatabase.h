#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/QueryProducts.h"
#include "support/TempDatabase.h"

#include <QStringList>

#include <memory>

namespace products_test {

// A database made the way the program makes it (the shipped db.XML, CONF.json and settings)
// and filled with a small demo load through the data import, built once per test program.
// Three products of its own join the load: 900001 costs 4.35, 900002 costs 1,234.56 and
// 900003 has nothing but its code.
class ProductDatabase
{
public:
    static ProductDatabase& shared();

    platform::db::Connection& db() { return m_database.connection(); }
    platform::db::Transaction& sessao() { return m_database.transaction(); }
    testing_support::TempDatabase& database() { return m_database; }

    // Codes (sorted, as text) a plain SELECT of one integer column gives.
    QStringList codes(const QString& sql);
    QString scalar(const QString& sql);

    // A header of an existing customer at its branch with condition 1 and term 1.
    orders::ProductQueryHeader header();
    // The directives of the demo load.
    core::TDiretivas directives();

private:
    ProductDatabase();
    testing_support::TempDatabase m_database;
};

} // namespace products_test
