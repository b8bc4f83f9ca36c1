/*
 * Keeps the single CONFIG row, the one with ID_CONFIG 1, in step with the in-memory TConfigCon
 * record and with two text files: tessora.ini for the server endpoint and paramusu.ini for user
 * parameters. Every method runs its statements on the connection and session transaction it was
 * built with. Each write is followed by a retaining commit, so the session stays usable for the
 * next call. EnsureConfigRow first inserts the row when the table is empty, then may ask for a
 * user code; a guard object commits its work on every way out, exceptions included.
 */
#include "core/config/ConfigRow.h"

#include "platform/os/Clock.h"
#include "core/database/Database.h"
#include "core/config/TessoraIni.h"
#include "platform/db/Statement.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

#include <QDate>
#include <QFileInfo>

namespace core {

using platform::db::Statement;
using platform::os::Status;

namespace {

// Makes sure the transaction ends committed (retaining) on every way out of a step.
class CommitOnExit
{
public:
    explicit CommitOnExit(platform::db::Transaction& t) : m_t(t) {}
    ~CommitOnExit()
    {
        try {
            // The destructor also runs during stack unwinding, and an exception escaping it would
            // terminate the program, hence the catch-all. Checking isActive avoids committing when
            // nothing was started.
            if (m_t.isActive())
                m_t.commitRetaining();
        } catch (...) {
            // The step's own failure is the one worth reporting.
        }
    }
    CommitOnExit(const CommitOnExit&) = delete;
    CommitOnExit& operator=(const CommitOnExit&) = delete;

private:
    platform::db::Transaction& m_t;
};

} // namespace

ConfigRow::ConfigRow(platform::db::Connection& db, platform::db::Transaction& sessao) : m_db(db), m_sessao(sessao) {}

bool ConfigRow::insertIfMissing(const QString& userCode)
{
    core::StartTransactionIfNeeded(m_sessao);
    Statement count(m_db, m_sessao, QStringLiteral("SELECT COUNT(*) FROM CONFIG"));
    count.execute();
    // This counts all rows, not only ID_CONFIG 1. A table holding any row, whatever its id, gets
    // no insert, and false is returned.
    if (count.field(0).asInt64() > 0)
        return false;
    Statement insert(m_db, m_sessao,
                     QStringLiteral("INSERT INTO CONFIG (ID_CONFIG, USUARIO, CARGATOTAL, DTULTPACK) "
                                    "VALUES (1, :USUARIO, 'S', :DTULTPACK)"));
    insert.param(QStringLiteral("USUARIO")).setString(userCode);
    insert.param(QStringLiteral("DTULTPACK")).setDate(platform::os::Clock::today());
    insert.execute();
    m_sessao.commitRetaining();
    return true;
}

int ConfigRow::EnsureConfigRow(TConfigCon& record, bool ask, bool& firstRunCheck, const AskUserCode& askUserCode)
{
    // Declared before any statement, so it is destroyed after them. Its commit then covers the row
    // insert and the update below, even when a later step throws.
    CommitOnExit commit(m_sessao);
    // No user code is given, so a freshly inserted row has a blank USUARIO. The ask branch below
    // then fires when asking is allowed and this is the run's first check.
    insertIfMissing();
    Statement row(m_db, m_sessao, QStringLiteral("SELECT USUARIO, CARGATOTAL FROM CONFIG WHERE ID_CONFIG = 1"));
    row.execute();
    QString user = row.eof() ? QString() : row.field(0).asString();
    QString cargaTotal = row.eof() ? QString() : row.field(1).asString();
    row.close();

    int asked = 0;
    // Clearing firstRunCheck through the reference makes the caller's later checks in the run skip
    // the question, even when the typed code comes back empty. Example: askUserCode returns " ab12
    // ", which is normalised to "AB12" when that code is valid. A null askUserCode gives an empty
    // code.
    if (firstRunCheck && ask && user.trimmed().isEmpty()) {
        firstRunCheck = false;
        user = normalizeUserCode(askUserCode ? askUserCode() : QString());
        cargaTotal = QStringLiteral("S");
        Statement update(m_db, m_sessao,
                         QStringLiteral("UPDATE CONFIG SET USUARIO = :USUARIO, SENHA = '', CARGATOTAL = 'S' "
                                        "WHERE ID_CONFIG = 1"));
        update.param(QStringLiteral("USUARIO")).setString(user);
        update.execute();
        asked = 1;
    }
    record.userCode = user;
    record.password.clear();
    record.CARGATOTAL = cargaTotal;
    return asked;
}

void ConfigRow::ReadConfigRow(TConfigCon& record)
{
    core::StartTransactionIfNeeded(m_sessao);
    Statement row(m_db, m_sessao,
                  QStringLiteral("SELECT USUARIO, ESTOQUE_FL, CARGATOTAL, PROGRAMA, MOSTRADESC FROM CONFIG "
                                 "WHERE ID_CONFIG = 1"));
    row.execute();
    if (row.eof())
        return;
    record.userCode = row.field(0).asString();
    record.ESTOQUE_FL = row.field(1).asString();
    record.CARGATOTAL = row.field(2).asString();
    record.PROGRAMA = row.field(3).asInteger();
    record.MOSTRADESC = row.field(4).asString();
    record.password.clear();
}

QString ConfigRow::userCode(const TConfigCon& held)
{
    if (!held.userCode.isEmpty())
        return held.userCode;
    TConfigCon row;
    try {
        ReadConfigRow(row);
    } catch (const std::exception& e) {
        qWarning("Tessora: user code not read: %s", e.what());
    }
    return row.userCode;
}

Status ConfigRow::storeEndpoint()
{
    if (!QFileInfo(TessoraIni::path()).isFile())
        return {};
    auto lines = TessoraIni::read();
    if (!lines)
        return Status::failure(lines.error());
    if (lines->size() < 2)
        return {};
    bool isNumber = false;
    // Example: a first line " 3050 " gives 3050; "abc" or an empty line fails toInt and falls back
    // to 3000.
    int port = lines->at(0).trimmed().toInt(&isNumber);
    if (!isNumber)
        port = 3000;
    core::StartTransactionIfNeeded(m_sessao);
    Statement update(m_db, m_sessao, QStringLiteral("UPDATE CONFIG SET PORTA = :PORTA, IP = :IP WHERE ID_CONFIG = 1"));
    update.param(QStringLiteral("PORTA")).setInteger(port);
    update.param(QStringLiteral("IP")).setString(lines->at(1).trimmed());
    update.execute();
    m_sessao.commitRetaining();
    return {};
}

void ConfigRow::ApplyReceivedUserParams()
{
    ApplyUserParamsFile(platform::os::Paths::resolve(u"RECEBER\\PEDIDO\\paramusu.ini"));
}

void ConfigRow::ApplyUserParamsFile(const QString& path)
{
    try {
        if (!QFileInfo(path).isFile())
            return;
        auto read = platform::os::LineFile::read(path);
        if (!read || read->size() < 4)
            return;
        const QStringList& l = read.value();
        const bool six = l.size() >= 6;
        core::StartTransactionIfNeeded(m_sessao);
        Statement update(m_db, m_sessao,
                         QStringLiteral("UPDATE CONFIG SET ESTOQUE_FL = :ESTOQUE_FL, MOSTRADESC = :MOSTRADESC, "
                                        "ID_PRODCOND = :ID_PRODCOND, ID_CLICOND = :ID_CLICOND WHERE ID_CONFIG = 1"));
        update.param(QStringLiteral("ESTOQUE_FL")).setString(l[3]);
        update.param(QStringLiteral("MOSTRADESC")).setString(l[0]);
        update.param(QStringLiteral("ID_PRODCOND")).setString(six ? l[4] : QStringLiteral("N"));
        update.param(QStringLiteral("ID_CLICOND")).setString(six ? l[5] : QStringLiteral("N"));
        update.execute();
        m_sessao.commitRetaining();
    } catch (const std::exception& e) {
        qWarning("Tessora: user parameters not applied: %s", e.what());
    }
}

int ConfigRow::programa()
{
    core::StartTransactionIfNeeded(m_sessao);
    Statement row(m_db, m_sessao, QStringLiteral("SELECT PROGRAMA FROM CONFIG WHERE ID_CONFIG = 1"));
    row.execute();
    // A missing row gives 0, the same value TConfigCon::PROGRAMA starts with.
    return row.eof() ? 0 : row.field(0).asInteger();
}

void ConfigRow::setPrograma(int programa)
{
    core::StartTransactionIfNeeded(m_sessao);
    Statement update(m_db, m_sessao, QStringLiteral("UPDATE CONFIG SET PROGRAMA = :PROGRAMA WHERE ID_CONFIG = 1"));
    update.param(QStringLiteral("PROGRAMA")).setInteger(programa);
    update.execute();
    m_sessao.commitRetaining();
}

} // namespace core
