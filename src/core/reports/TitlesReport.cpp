/*
 * Builds the titles report: open titles grouped by customer, poured into the two templates. build
 * runs CustomerSql once to get each customer's totals. For each customer it then runs TitleSql
 * with the same overdue filter to list the titles, and fills the block template. Finally it fills
 * the page template with all the blocks plus a grand-total row. write reads the templates from
 * TEMPLATES, calls build and writes the page to RELATORIOS in the system code page. When no
 * customer matches, it returns an empty path and writes nothing.
 */
#include "core/reports/TitlesReport.h"

#include "core/database/Database.h"
#include "core/reports/ReportText.h"
#include "core/reports/TitleTemplates.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"

#include <exception>

namespace core {

using platform::os::Formats;
using platform::os::Money;
using platform::os::Result;

namespace {

constexpr QStringView Amount = u"###,##0.00";
// Matches the VARCHAR(8000) that P_CLIENTE is cast to in CustomerSql.
constexpr qsizetype MaxSelectionText = 8000;

// The selection travels as one bound text ";123;4567;", and each customer's code is looked for
// in it between semicolons, so that 12 never matches 123.
const QString CustomerSql = QStringLiteral(
    "SELECT C.COD_CLI, C.RAZAO, C.UF, "
    "CAST(COALESCE(C.LIMITE,0.00)AS NUMERIC(18,2)) LIMITE, "
    "COALESCE(C.SALDO_FIXO, 0.00) SALDO_FIXO, "
    "SUM(T.VALOR) TOTAL, "
    "SUM(CASE WHEN T.VENCIMENTO < :HOJE THEN T.VALOR ELSE 0 END) VENCIDOS "
    "FROM TITULOS T JOIN CLIENTE C ON (T.COD_CLI = C.COD_CLI) "
    "WHERE ((CAST(:T_CLIENTE AS CHAR(1)) = 'T') OR (POSITION(';' || C.COD_CLI || ';' IN CAST(:P_CLIENTE AS VARCHAR(8000))) > 0)) "
    "AND ((CAST(:T_VENCIDOS AS CHAR(1)) = 'N') OR (T.VENCIMENTO < :HOJE)) "
    "AND (T.VALOR > 0) "
    "GROUP BY C.COD_CLI, C.RAZAO, C.UF, C.LIMITE, C.SALDO_FIXO "
    "ORDER BY C.RAZAO, C.COD_CLI");

// The constant CHAVENFE2 column gives titleRow a blank key whenever TITULOS has no CHAVENFE
// column.
const QString TitleSql = QStringLiteral(
    "SELECT T.*, ' ' CHAVENFE2 FROM TITULOS T "
    "WHERE (T.COD_CLI = :CLIENTE) AND ((CAST(:T_VENC AS CHAR(1)) = 'N') OR (T.VENCIMENTO < :HOJE)) AND (T.VALOR > 0) "
    "ORDER BY T.VENCIMENTO, T.TITULO");

// The overdue share as a percentage, rounded half away from zero: overdue 25 of total 200 gives
// 2500 / 200 = 12.50; a zero total gives 0.00 instead of dividing.
QString share(Money overdue, Money total)
{
    if (total == Money())
        return Formats::formatFloat(Amount, Money());
    return Formats::formatFloat(Amount, overdue.times(100).dividedBy(total, platform::os::Rounding::HalfAwayFromZero));
}

// The value is escaped here, so callers pass plain text and not mark-up.
QString cell(const QString& colour, const QString& value, bool right)
{
    return (right ? QStringLiteral("<td align=right>") : QStringLiteral("<td>")) + QStringLiteral("<font color=\"") + colour +
           QStringLiteral("\">") + ReportText::escape(value) + QStringLiteral("</font></td>");
}

QString titleRow(const platform::db::Statement& title, QDate today)
{
    const QDate due = title.fieldByName(QStringLiteral("VENCIMENTO")).asDate();
    // SITUACAO "PL" (compared after trimming) picks the partly settled wording in each branch
    // below.
    const bool partly = title.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed() == u"PL";
    QString colour;
    QString status;
    // Past due is red, due later is black, and due on the day itself is blue.
    if (today > due) {
        colour = QStringLiteral("red");
        status = partly ? QStringLiteral("PL/Vencido") : QStringLiteral("Vencido");
    } else if (today < due) {
        colour = QStringLiteral("black");
        status = partly ? QStringLiteral("Parcialmente liquidado") : QStringLiteral("A Vencer");
    } else {
        colour = QStringLiteral("blue");
        status = partly ? QStringLiteral("PL/Venc. hoje") : QStringLiteral("Vencendo hoje");
    }
    // CHAVENFE is preferred, then the blank CHAVENFE2; "-" is shown only when neither field
    // exists.
    QString key = QStringLiteral("-");
    if (const auto* field = title.findField(QStringLiteral("CHAVENFE")))
        key = field->asString();
    else if (const auto* blank = title.findField(QStringLiteral("CHAVENFE2")))
        key = blank->asString();
    // A null date gives an empty cell instead of a formatted null.
    const auto date = [&](const char* name) {
        const auto& field = title.fieldByName(QLatin1String(name));
        return field.isNull() ? QString() : Formats::date(field.asDate());
    };
    return QStringLiteral("<tr>") + cell(colour, title.fieldByName(QStringLiteral("TITULO")).asString(), false) +
           cell(colour, date("EMISSAO"), false) + cell(colour, date("VENCIMENTO"), false) +
           cell(colour, Formats::formatFloat(Amount, title.fieldByName(QStringLiteral("VALOR")).asMoney()), true) +
           cell(colour, key, false) + cell(colour, status, true) + QStringLiteral("</tr>");
}

} // namespace

// Non-numeric and empty parts are skipped and repeats dropped, keeping the first order:
// "123;abc;;123;45;" gives 123 and 45.
QList<qint64> TitlesReport::codesOfSelection(const QString& selection)
{
    QList<qint64> codes;
    for (const QString& part : selection.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 code = part.trimmed().toLongLong(&ok);
        if (ok && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

Result<std::optional<QString>> TitlesReport::build(platform::db::Connection& db, platform::db::Transaction& sessao,
                                                   const TDiretivas& directives, const Request& request,
                                                   const QDateTime& now, const Templates& templates)
{
    using Outcome = Result<std::optional<QString>>;
    try {
        StartTransactionIfNeeded(sessao);
        const QDate today = now.date();
        const QString overdueFlag = request.onlyOverdue ? QStringLiteral("S") : QStringLiteral("N");
        // The leading ";" puts every code between semicolons, so customers 123 and 45 give
        // ";123;45;", which the query searches for ";123;".
        QString selection = QStringLiteral(";");
        for (const qint64 code : request.customers)
            selection += QString::number(code) + u';';

        // A selection longer than the query's text parameter is sifted here instead.
        const bool siftHere = selection.size() > MaxSelectionText;
        platform::db::Statement customers(db, sessao, CustomerSql);
        customers.param(QStringLiteral("HOJE")).setDate(today);
        // "T" also covers an empty request, which means every customer; otherwise the empty text
        // makes the query match against P_CLIENTE.
        customers.param(QStringLiteral("T_CLIENTE")).setString(request.customers.isEmpty() || siftHere ? QStringLiteral("T") : QString());
        customers.param(QStringLiteral("P_CLIENTE")).setString(selection);
        customers.param(QStringLiteral("T_VENCIDOS")).setString(overdueFlag);
        // Prepared once and given new parameters for each customer.
        platform::db::Statement titles(db, sessao, TitleSql);

        QString blocks;
        Money sumTotal;
        Money sumOverdue;
        bool any = false;
        for (customers.execute(); !customers.eof(); customers.next()) {
            // The check against the requested codes applies only when the selection was too long
            // to send.
            if (siftHere && !request.customers.contains(customers.fieldByName(QStringLiteral("COD_CLI")).asInt64()))
                continue;
            any = true;
            const QString code = customers.fieldByName(QStringLiteral("COD_CLI")).asString();
            const Money total = customers.fieldByName(QStringLiteral("TOTAL")).asMoney();
            const Money overdue = customers.fieldByName(QStringLiteral("VENCIDOS")).asMoney();
            // With TIPO_SALDO "C", the balance is the limit minus the total of the titles listed;
            // a limit of 1000 and a total of 300 give 700. Otherwise the stored SALDO_FIXO is
            // used.
            const Money balance = directives.TIPO_SALDO == u"C"
                                      ? customers.fieldByName(QStringLiteral("LIMITE")).asMoney() - total
                                      : customers.fieldByName(QStringLiteral("SALDO_FIXO")).asMoney();
            // The name is escaped before the balance's mark-up is added, because fill inserts
            // values as they are.
            QString name = ReportText::escape(customers.fieldByName(QStringLiteral("RAZAO")).asString());
            if (directives.EXIBE_LIMITE == u"S")
                name += QStringLiteral(" - <font color=\"black\">Saldo R$") + Formats::formatFloat(Amount, balance) +
                        QStringLiteral("</font>");

            QString lines;
            // All three parameters are set again before each run of the shared statement.
            titles.param(QStringLiteral("CLIENTE")).setInteger(customers.fieldByName(QStringLiteral("COD_CLI")).asInt64());
            titles.param(QStringLiteral("T_VENC")).setString(overdueFlag);
            titles.param(QStringLiteral("HOJE")).setDate(today);
            for (titles.execute(); !titles.eof(); titles.next())
                lines += titleRow(titles, today);
            titles.close();

            // One colour serves both #CORV and #CORP: red when anything is overdue.
            const QString colour = overdue > Money() ? QStringLiteral("red") : QStringLiteral("black");
            // fill's longest-match rule keeps "#TOTALV" from being read as "#TOTAL" followed by
            // "V"; the code is escaped here, while the name and lines are already mark-up.
            blocks += ReportText::fill(templates.block, {{QStringLiteral("#COD_CLI"), ReportText::escape(code)},
                                                         {QStringLiteral("#RAZAO"), name},
                                                         {QStringLiteral("#LINHA"), lines},
                                                         {QStringLiteral("#TOTAL"), Formats::formatFloat(Amount, total)},
                                                         {QStringLiteral("#CORV"), colour},
                                                         {QStringLiteral("#TOTALV"), Formats::formatFloat(Amount, overdue)},
                                                         {QStringLiteral("#CORP"), colour},
                                                         {QStringLiteral("#PORCENT"), share(overdue, total) + u'%'}});
            sumTotal += total;
            sumOverdue += overdue;
        }
        customers.close();
        // With no customer shown, an empty optional is returned and no page is built.
        if (!any)
            return Outcome(std::optional<QString>());

        const QString sumColour = sumOverdue > Money() ? QStringLiteral("red") : QStringLiteral("black");
        // The grand-total row's pieces are separated by bare CR characters.
        const QString cr = QStringLiteral("\r");
        const QString grand =
            QStringLiteral("<tr><td colspan=\"2\"><table border=\"0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\"><tr>") + cr +
            QStringLiteral("<td bgcolor=\"#E8E8E8\"><b>Total usu&aacute;rio</b></td><td bgcolor=\"#F3F3F3\" align=\"right\">") +
            Formats::formatFloat(Amount, sumTotal) + QStringLiteral("</td>") + cr +
            QStringLiteral("<td bgcolor=\"#E8E8E8\"><b>Total vencido</b></td><td bgcolor=\"#F3F3F3\" align=\"right\"><font color=\"") +
            sumColour + QStringLiteral("\">") + Formats::formatFloat(Amount, sumOverdue) + QStringLiteral("</font></td>") + cr +
            QStringLiteral("<td bgcolor=\"#E8E8E8\"><b>% Vencido </b></td><td bgcolor=\"#F3F3F3\" align=\"right\"><font color=\"") +
            sumColour + QStringLiteral("\">") + share(sumOverdue, sumTotal) + QStringLiteral("%</font></td>") + cr +
            QStringLiteral("</tr></table></td></tr>");
        // The grand-total row is appended after the last block, inside the single #TITULOS value.
        return Outcome(ReportText::fill(templates.page, {{QStringLiteral("#NOW"), Formats::formatDateTime(u"dd/mm/yyyy hh:nn", now)},
                                                         {QStringLiteral("#TITULOS"), blocks + grand}}));
    } catch (const std::exception& e) {
        return Outcome::failure(QString::fromUtf8(e.what()));
    }
}

Result<QString> TitlesReport::write(platform::db::Connection& db, platform::db::Transaction& sessao, const TDiretivas& directives,
                                    const Request& request, const QDateTime& now)
{
    // The templates come from the files in TEMPLATES, not from the program's own copies.
    auto page = TitleTemplates::readPage();
    if (!page)
        return Result<QString>::failure(page.error());
    auto block = TitleTemplates::readBlock();
    if (!block)
        return Result<QString>::failure(block.error());
    const auto built = build(db, sessao, directives, request, now, {page.value(), block.value()});
    if (!built)
        return Result<QString>::failure(built.error());
    // An empty result gives an empty path: no folder is made and no file is written.
    if (!built.value())
        return QString();
    const auto folder = platform::os::Paths::makeFolder(u"RELATORIOS");
    if (!folder)
        return Result<QString>::failure(folder.error());
    const QString path = platform::os::Paths::resolve(File);
    // toCodePage turns characters the code page lacks into references before the file is written.
    if (auto written = platform::os::ReplacingFile::writeWhole(path, ReportText::toCodePage(*built.value())); !written)
        return Result<QString>::failure(written.error());
    return path;
}

} // namespace core
