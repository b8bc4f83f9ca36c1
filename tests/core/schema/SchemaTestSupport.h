#pragma once

#include "core/schema/SchemaUpgrade.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "support/TempProgramFolder.h"

#include <QString>

namespace schema_test {

inline const QString Password = QStringLiteral("quillfern");

// A temporary program folder with the connection and transaction the upgrade works on, and no
// database yet: the upgrade creates it from the schema file.
class UpgradeFixture
{
public:
    UpgradeFixture() : m_transaction(m_connection) {}
    ~UpgradeFixture()
    {
        if (m_connection.isOpen()) {
            if (m_transaction.isActive())
                m_transaction.rollback();
            m_connection.close();
        }
    }

    testing_support::TempProgramFolder& folder() { return m_folder; }
    platform::db::Connection& db() { return m_connection; }
    platform::db::Transaction& sessao() { return m_transaction; }

    // Writes db.XML into the program folder and runs the upgrade on it.
    platform::os::Status upgrade(const QByteArray& schema)
    {
        m_folder.write(QStringLiteral("db.XML"), schema);
        core::SchemaUpgrade upgrade(m_connection, m_transaction, Password);
        platform::db::CreateOptions options;
        options.forcedWrites = false;
        upgrade.setCreateOptions(options);
        return upgrade.upgradeDatabase(m_folder.file(QStringLiteral("db.XML")), m_folder.file(QStringLiteral("DB/")));
    }

    // The first column of the first row, as text ("" without a row).
    QString scalar(const QString& sql)
    {
        platform::db::Statement query(m_connection, m_transaction, sql);
        query.execute();
        return query.eof() ? QString() : query.field(0).asString();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    void exec(const QString& sql)
    {
        platform::db::Statement statement(m_connection, m_transaction, sql);
        statement.execute();
        m_transaction.commitRetaining();
    }

private:
    testing_support::TempProgramFolder m_folder;
    platform::db::Connection m_connection;
    platform::db::Transaction m_transaction;
};

} // namespace schema_test
