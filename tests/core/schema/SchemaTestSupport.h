#pragma once

#include <functional>

#include "core/schema/SchemaUpgrade.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "support/TempDatabase.h"
#include "support/TempProgramFolder.h"

#include <QString>

#include <memory>

namespace schema_test {

inline const QString Password = QStringLiteral("quillfern");

// The connection and transaction the upgrade works on, in a temporary program folder: either
// without a database (the upgrade creates DB/SB1.gdb) or with an empty DB/SB1.gdb already there,
// which is much quicker for cases that are not about creating it.
class UpgradeFixture
{
public:
    enum Start { Empty, WithDatabase };

    explicit UpgradeFixture(Start start = WithDatabase)
    {
        if (start == WithDatabase) {
            m_database = std::make_unique<testing_support::TempDatabase>();
        } else {
            m_folder = std::make_unique<testing_support::TempProgramFolder>();
            m_connection = std::make_unique<platform::db::Connection>();
            m_transaction = std::make_unique<platform::db::Transaction>(*m_connection);
        }
    }
    ~UpgradeFixture()
    {
        if (m_connection && m_connection->isOpen()) {
            if (m_transaction->isActive())
                m_transaction->rollback();
            m_connection->close();
        }
    }

    const testing_support::TempProgramFolder& folder() const { return m_database ? m_database->folder() : *m_folder; }
    platform::db::Connection& db() { return m_database ? m_database->connection() : *m_connection; }
    platform::db::Transaction& sessao() { return m_database ? m_database->transaction() : *m_transaction; }

    // Writes db.XML into the program folder and runs the upgrade on it.
    platform::os::Status upgrade(const QByteArray& schema, std::function<bool()> stopRequested = {})
    {
        folder().write(QStringLiteral("db.XML"), schema);
        core::SchemaUpgrade upgrade(db(), sessao(), core::ConnectionSettings(Password));
        upgrade.setStopRequested(std::move(stopRequested));
        platform::db::CreateOptions options;
        options.forcedWrites = false;
        upgrade.setCreateOptions(options);
        return upgrade.upgradeDatabase(folder().file(QStringLiteral("db.XML")), folder().file(QStringLiteral("DB/")));
    }

    // The first column of the first row, as text ("" without a row).
    QString scalar(const QString& sql)
    {
        platform::db::Statement query(db(), sessao(), sql);
        query.execute();
        return query.eof() ? QString() : query.field(0).asString();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    void exec(const QString& sql)
    {
        platform::db::Statement statement(db(), sessao(), sql);
        statement.execute();
        sessao().commitRetaining();
    }

private:
    std::unique_ptr<testing_support::TempDatabase> m_database;
    std::unique_ptr<testing_support::TempProgramFolder> m_folder;
    std::unique_ptr<platform::db::Connection> m_connection;
    std::unique_ptr<platform::db::Transaction> m_transaction;
};

} // namespace schema_test
