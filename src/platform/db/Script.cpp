/*
 * Splits a script into statements and runs them in turn on one connection and transaction.
 * splitScript skips literals, quoted identifiers and comments through sql::Scanner and handles SET
 * TERM segments itself. execute splits the whole text before running anything, so a script that
 * fails to split runs nothing. run handles the script commands itself and prepares everything
 * else.
 */
#include "platform/db/Script.h"

#include "platform/db/FbApi.h"
#include "platform/db/MessageBuffer.h"
#include "platform/db/SqlScanner.h"

#include <QRegularExpression>

namespace platform::db {

using platform::os::Result;

namespace {

// True when the text holds nothing but blanks and comments.
bool isBlank(const QString& text)
{
    sql::Scanner s(text);
    while (!s.atEnd()) {
        if (s.at(s.pos()).isSpace()) {
            s.advance();
            continue;
        }
        const QChar c = s.at(s.pos());
        const QChar next = s.at(s.pos() + 1);
        // Only comments are skipped here. A quote falls through to false, so a segment holding
        // just a literal counts as a statement, and empty text counts as blank.
        if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
            s.skipOpaque();
            continue;
        }
        return false;
    }
    return true;
}

// Normalizes text for the command patterns: each comment becomes one space, literals are copied
// whole, and simplified() trims and collapses whitespace. For example, "SET  TERM ^ -- x\n" gives
// "SET TERM ^".
QString withoutComments(const QString& text)
{
    QString out;
    sql::Scanner s(text);
    while (!s.atEnd()) {
        const int start = s.pos();
        const QChar c = s.at(start);
        const QChar next = s.at(start + 1);
        if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
            s.skipOpaque();
            out += QLatin1Char(' ');
            continue;
        }
        if (s.skipOpaque()) {
            out += QStringView(text).mid(start, s.pos() - start);
            continue;
        }
        out += c;
        s.advance();
    }
    return out.simplified();
}

} // namespace

Result<QStringList> splitScript(const QString& script, const QString& initialTerminator)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString terminator = initialTerminator;
    // An empty terminator would match at every position.
    if (terminator.isEmpty())
        return Result<QStringList>::failure(QStringLiteral("Empty terminator"));

    QStringList statements;
    sql::Scanner s(script);
    int statementStart = 0;
    // A SET TERM segment is not kept as a statement; it replaces the terminator, which the loop
    // reads afresh on its next step. With ";" in force, "SET TERM ^ ;" ends at the ";" as "SET
    // TERM ^ " and makes "^" the terminator.
    auto finish = [&](int end) {
        const QString statement = script.mid(statementStart, end - statementStart);
        if (isBlank(statement))
            return;
        const auto match = setTerm.match(withoutComments(statement));
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements.append(statement.trimmed());
    };
    while (!s.atEnd()) {
        // A terminator inside a literal, quoted identifier or comment never ends a statement.
        if (s.skipOpaque())
            continue;
        const int pos = s.pos();
        if (QStringView(script).mid(pos).startsWith(terminator)) {
            finish(pos);
            s.setPos(pos + static_cast<int>(terminator.size()));
            statementStart = s.pos();
            continue;
        }
        s.advance();
    }
    // An unclosed literal or comment has swallowed the rest of the script.
    if (s.unterminated())
        return Result<QStringList>::failure(QStringLiteral("Unterminated string, identifier or comment in script"));
    // The text after the last terminator counts as a statement unless it is blank.
    finish(static_cast<int>(script.size()));
    return statements;
}

Script::Script(Connection& connection, Transaction& transaction)
    : m_connection(connection), m_transaction(transaction)
{
}

platform::os::Status Script::validate() const
{
    const auto split = splitScript(m_text, m_terminator);
    if (!split)
        return platform::os::Status::failure(split.error());
    return {};
}

void Script::execute()
{
    const auto split = splitScript(m_text, m_terminator);
    if (!split)
        throw fb::layerError(split.error(), gds::dsqlError, -104);
    // A copy, so SET AUTODDL affects only the rest of this run and leaves m_autoDdl as set.
    bool autoDdl = m_autoDdl;
    for (const QString& statement : split.value())
        run(statement, autoDdl);
}

void Script::run(const QString& statement, bool& autoDdl)
{
    // Group 1 is COMMIT or ROLLBACK, group 3 the RETAIN clause and group 6 ON or OFF. SET SQL
    // DIALECT and SET NAMES leave all three empty and so do nothing.
    static const QRegularExpression command(
        QStringLiteral("^(COMMIT|ROLLBACK)(\\s+WORK)?(\\s+(RETAIN|RETAINING)(\\s+SNAPSHOT)?)?$"
                       "|^SET\\s+AUTODDL\\s+(ON|OFF)$|^SET\\s+(SQL\\s+DIALECT|NAMES)\\s+\\S+$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString bare = withoutComments(statement);
    const auto match = command.match(bare);
    if (match.hasMatch()) {
        const QString verb = match.captured(1).toUpper();
        const bool retain = !match.captured(3).isEmpty();
        if (verb == QLatin1String("COMMIT")) {
            // On an inactive transaction this is skipped. A later statement then goes through
            // handleForUse, which starts a transaction or raises.
            if (m_transaction.isActive())
                retain ? m_transaction.commitRetaining() : m_transaction.commit();
        } else if (verb == QLatin1String("ROLLBACK")) {
            if (m_transaction.isActive())
                retain ? m_transaction.rollbackRetaining() : m_transaction.rollback();
        } else if (!match.captured(6).isEmpty()) {
            autoDdl = match.captured(6).toUpper() == QLatin1String("ON");
        }
        return;
    }

    const QByteArray sql = statement.toUtf8();
    Firebird::IAttachment* attachment = m_connection.attachment();
    Firebird::ITransaction* transaction = m_transaction.handleForUse();
    fb::EngineStatus status;
    fb::FbRef<Firebird::IStatement> prepared(attachment->prepare(&status, transaction, 0, sql.constData(),
                                                                 static_cast<unsigned>(m_connection.dialect()), 0));
    const unsigned type = prepared->getType(&status);
    // A select is opened and closed at once: the engine prepares and opens it, but no row is read.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        fb::FbRef<Firebird::IResultSet> cursor(prepared->openCursor(&status, transaction, nullptr, nullptr, nullptr, 0));
        cursor->close(&status);
        cursor.disown();
    } else {
        // An EXECUTE PROCEDURE with outputs needs somewhere to put its row.
        fb::MessageBuffer output;
        output.build(status, fb::FbRef(prepared->getOutputMetadata(&status)).get(), false);
        const bool hasOutput = output.count() > 0;
        prepared->execute(&status, transaction, nullptr, nullptr, hasOutput ? output.metadata() : nullptr,
                          hasOutput ? output.data() : nullptr);
    }
    prepared->free(&status);
    prepared.disown();
    // The type was read before the statement was freed. With autoDdl on, each DDL statement is
    // committed retaining, and the transaction stays open.
    if (type == isc_info_sql_stmt_ddl && autoDdl)
        m_transaction.commitRetaining();
}

} // namespace platform::db
