/*
 * Gives each test its own database by copying one template file, created on first use, then
 * opening a connection and one shared transaction that exec and rows both run in. exec commits
 * retaining, so later queries in that transaction see what it set up. queryRows and resultOf turn
 * results into text lines for comparison; tableStats reads the engine's monitoring tables in a
 * transaction of its own. Destruction ends the shared transaction and then closes the connection,
 * swallowing any error.
 */
#include "support/TempDatabase.h"

#include "platform/db/Script.h"
#include "platform/db/Statement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

// The same empty database for every test of the program, created once.
QString templateDatabase()
{
    // Both statics last until the process ends, so every test in it copies the same template; an
    // empty path means not made yet, and stays empty if creation throws, so the next call tries
    // again.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (path.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            throw std::runtime_error("cannot create a folder for the template database");
        const QString file = dir->filePath(QStringLiteral("template.gdb"));
        platform::db::Connection connection;
        platform::db::ConnectionParams params;
        params.database = file;
        platform::db::CreateOptions options;
        // With forced writes off, the engine does not wait for each page to reach disk, which
        // makes creation faster.
        options.forcedWrites = false;
        connection.create(params, options);
        connection.close();
        // Recorded only after close, so no copy is taken of a file still held open by its creator.
        path = file;
    }
    return path;
}

} // namespace

// Members are built in declaration order (folder, connection, transaction), so the transaction is
// bound to a connection that exists but is opened only in the body.
TempDatabase::TempDatabase() : m_transaction(m_connection)
{
    QDir().mkpath(m_folder.file(QStringLiteral("DB")));
    if (!QFile::copy(templateDatabase(), databasePath()))
        throw std::runtime_error("cannot copy the template database");
    // Owner read and write, so the engine can open the copy for writing whatever permissions it
    // arrived with.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    m_connection.open(params());
}

TempDatabase::~TempDatabase()
{
    // The transaction ends before the connection it belongs to closes; exceptions stay inside
    // because a destructor must not throw.
    try {
        m_transaction.endImplicitly();
        m_connection.close();
    } catch (const std::exception&) {
        // A test that broke the connection has already failed.
    }
}

QString TempDatabase::databasePath() const
{
    return m_folder.file(QStringLiteral("DB/SB1.gdb"));
}

platform::db::ConnectionParams TempDatabase::params() const
{
    platform::db::ConnectionParams p;
    p.database = databasePath();
    p.password = QStringLiteral("test");
    return p;
}

void TempDatabase::exec(const QString& script)
{
    platform::db::Script runner(m_connection, m_transaction);
    runner.setText(script);
    runner.setAutoDdl(true);
    runner.execute();
    // commitRetaining commits while keeping the transaction open, so rows() in the same
    // transaction sees the new tables and data.
    if (m_transaction.isActive())
        m_transaction.commitRetaining();
}

} // namespace testing_support

namespace testing_support {

QStringList TempDatabase::rows(const QString& sql)
{
    return queryRows(m_connection, m_transaction, sql);
}

namespace {
// Reads from the current row to eof, so the statement must already be executed; a row of 1, NULL,
// 'x' becomes "1|<null>|x".
QStringList rowsFrom(platform::db::Statement& query)
{
    QStringList result;
    for (; !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << (query.field(i).isNull() ? QStringLiteral("<null>") : query.field(i).asString());
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}
} // namespace

QStringList queryRows(platform::db::Connection& connection, platform::db::Transaction& transaction, const QString& sql)
{
    platform::db::Statement query(connection, transaction, sql);
    query.execute();
    return rowsFrom(query);
}

QStringList resultOf(platform::db::Statement& query)
{
    query.execute();
    QStringList result;
    for (const auto& c : query.columns())
        result << QStringLiteral("%1 %2 %3 %4 %5").arg(c.name).arg(c.sqlType).arg(c.scale).arg(c.length).arg(c.charSet);
    // Column lines come before row lines, so comparing two results compares their shape as well as
    // their data.
    return result + rowsFrom(query);
}

std::map<QString, TableStats> tableStats(platform::db::Connection& connection)
{
    platform::db::Transaction own(connection);
    own.start();
    // TRIM drops the padding of the table name; the join to attachments filtered by
    // CURRENT_CONNECTION keeps only this connection's counts, and the last value sums backouts,
    // purges and expunges.
    platform::db::Statement query(connection, own,
                                  QStringLiteral("SELECT TRIM(T.MON$TABLE_NAME), R.MON$RECORD_SEQ_READS, R.MON$RECORD_IDX_READS, "
                                                 "R.MON$RECORD_INSERTS, R.MON$RECORD_UPDATES, R.MON$RECORD_BACKOUTS + R.MON$RECORD_PURGES "
                                                 "+ R.MON$RECORD_EXPUNGES "
                                                 "FROM MON$TABLE_STATS T "
                                                 "JOIN MON$RECORD_STATS R ON (R.MON$STAT_ID = T.MON$RECORD_STAT_ID) "
                                                 "JOIN MON$ATTACHMENTS A ON (A.MON$STAT_ID = T.MON$STAT_ID) "
                                                 "WHERE (A.MON$ATTACHMENT_ID = CURRENT_CONNECTION)"));
    std::map<QString, TableStats> result;
    for (query.execute(); !query.eof(); query.next())
        result[query.field(0).asString()] = {query.field(1).asInt64(), query.field(2).asInt64(), query.field(3).asInt64(),
                                             query.field(4).asInt64(), query.field(5).asInt64()};
    // The statement is closed before the commit ends the transaction it reads in.
    query.close();
    own.commit();
    return result;
}

} // namespace testing_support
