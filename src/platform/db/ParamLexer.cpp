/*
 * Rewrites a statement's ":NAME" parameters into "?" markers and lists the names in marker order.
 * shapeOf classifies the statement by its first keywords. PSQL DDL comes back unchanged, an
 * EXECUTE BLOCK is rewritten only up to its outer AS, and any other statement is rewritten to its
 * end.
 */
#include "platform/db/ParamLexer.h"

#include "platform/db/SqlScanner.h"

namespace platform::db {
namespace {

using sql::isIdentStart;
using sql::Scanner;

enum class Shape { Plain, PsqlDdl, ExecuteBlock };

Shape shapeOf(const QString& sql)
{
    Scanner s(sql);
    const QString first = s.nextKeyword();
    if (first == QLatin1String("EXECUTE"))
        return s.nextKeyword() == QLatin1String("BLOCK") ? Shape::ExecuteBlock : Shape::Plain;
    if (first == QLatin1String("CREATE") || first == QLatin1String("ALTER") || first == QLatin1String("RECREATE")) {
        // Up to three words are tried, which is enough for "CREATE OR ALTER PROCEDURE"; any word
        // other than OR or ALTER stops the search.
        for (int i = 0; i < 3; ++i) {
            const QString w = s.nextKeyword();
            if (w == QLatin1String("PROCEDURE") || w == QLatin1String("TRIGGER") || w == QLatin1String("FUNCTION")
                || w == QLatin1String("PACKAGE"))
                return Shape::PsqlDdl;
            if (w != QLatin1String("OR") && w != QLatin1String("ALTER"))
                break;
        }
    }
    return Shape::Plain;
}

} // namespace

ParsedSql parseParameters(const QString& sql)
{
    const Shape shape = shapeOf(sql);
    if (shape == Shape::PsqlDdl)
        return {sql, {}};

    ParsedSql out;
    out.sql.reserve(sql.size());
    Scanner s(sql);
    // copied marks the end of the text already appended to out.sql; the tail, including an EXECUTE
    // BLOCK body, is appended after the loop.
    int copied = 0;
    // Parentheses are counted so that an AS inside them, as in "CAST(:A AS INTEGER)", does not end
    // the scan.
    int depth = 0;
    while (!s.atEnd()) {
        const int start = s.pos();
        if (s.skipOpaque())
            continue;
        const QChar c = s.at(start);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (isIdentStart(c)) {
            const QString w = s.word();
            if (shape == Shape::ExecuteBlock && depth == 0 && w.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
                break; // the PSQL body starts here
            continue;
        } else if (c == QLatin1Char(':') && isIdentStart(s.at(start + 1))) {
            s.advance();
            const QString name = s.word();
            out.sql += QStringView(sql).mid(copied, start - copied);
            out.sql += QLatin1Char('?');
            out.names.append(name);
            copied = s.pos();
            continue;
        }
        s.advance();
    }
    out.sql += QStringView(sql).mid(copied);
    return out;
}

} // namespace platform::db
