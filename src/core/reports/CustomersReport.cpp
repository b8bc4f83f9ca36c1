/*
 * Builds the customers report as one HTML page and saves it. querySql picks the columns, showing
 * real limits and balances only when requested. build walks the result rows through the Columns
 * table, which sets each column's header, its alignment and how its cell is filled. licence
 * colours the licence date against the given day. write builds the page, removes the file under
 * its old name, makes sure RELATORIOS exists and writes the page as UTF-8. Exceptions from the
 * database layer are caught in build and returned as a failed Result.
 */
#include "core/reports/CustomersReport.h"

#include "core/database/Database.h"
#include "core/reports/ReportText.h"
#include "platform/db/Statement.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <exception>

namespace core {

using platform::os::Formats;
using platform::os::Money;
using platform::os::Result;

namespace {

constexpr QStringView Amount = u"###,###,###,##0.00";
// 30/01/1980: the default 31/12/1979 and anything before count as no date.
const QDate Threshold(1980, 1, 30);

// Text cells are escaped from the query field, Money cells are formatted with Amount, and the
// Licence cell goes through licence().
enum class Kind { Text, Money, Licence };

// header already holds HTML character references and is inserted without escaping; align becomes
// the header cell's CSS text-align.
struct Column
{
    const char* header;
    const char* align;
    Kind kind;
};

// In the order of the page. The four sales columns are always 0.
const Column Columns[] = {
    {"C&oacute;digo", "left", Kind::Text},      {"Raz&atilde;o social", "left", Kind::Text},
    {"Endere&ccedil;o", "left", Kind::Text},    {"Bairro", "left", Kind::Text},
    {"Cidade", "left", Kind::Text},             {"UF", "left", Kind::Text},
    {"Telefone", "left", Kind::Text},           {"Limite", "right", Kind::Money},
    {"Saldo", "right", Kind::Money},           {"Dt.Alvar&aacute;", "center", Kind::Licence},
    {"Venda tele.", "right", Kind::Money},     {"Venda PE", "right", Kind::Money},
    {"Venda dia", "right", Kind::Money},       {"Venda m&ecirc;s", "right", Kind::Money},
};
// For columns before this index, the column index equals the query's field index (COD_CLI through
// DTALVARA, ten fields); from here on, no field exists.
constexpr int SalesFrom = 10;

// A customer without titles has its whole limit as balance.
QString querySql(bool withLimit)
{
    // Without limits, LIMITE and SALDO become constant zeros, so DTALVARA stays the tenth field
    // and the column indexes still match.
    const QString limit = withLimit ? QStringLiteral("COALESCE(C.LIMITE,0) LIMITE, COALESCE(C.LIMITE,0) - COALESCE(T.TOT_TITULOS_AB,0) SALDO, ")
                                    : QStringLiteral("CAST(0 AS NUMERIC(18,2)) LIMITE, CAST(0 AS NUMERIC(18,2)) SALDO, ");
    // Sums each customer's titles; the LEFT JOIN keeps customers without titles, whose open total
    // is taken as 0.
    const QString join = withLimit ? QStringLiteral("LEFT JOIN (SELECT T.COD_CLI, SUM(T.VALOR) TOT_TITULOS_AB FROM TITULOS T GROUP BY T.COD_CLI) T "
                                                    "ON (T.COD_CLI = C.COD_CLI) ")
                                   : QString();
    // A stored text 'NULL' or a real null both become '19791231', which licence() treats as no
    // date.
    return QStringLiteral("SELECT C.COD_CLI, C.RAZAO, C.ENDERECO, C.BAIRRO, C.CIDADE, C.UF, C.TELEFONE, ") + limit +
           QStringLiteral("CASE WHEN (C.DTALVARA = 'NULL') THEN '19791231' ELSE COALESCE(C.DTALVARA, '19791231') END DTALVARA "
                          "FROM CLIENTE C ") +
           join + QStringLiteral("ORDER BY C.COD_CLI");
}

// The value is inserted as given, so callers escape text fields before passing them.
QString td(const QString& style, const QString& value)
{
    return QStringLiteral("                     <td style=\"") + style + QStringLiteral("\">") + value + QStringLiteral("</td>");
}

} // namespace

// Only a text of exactly eight digits is parsed; eight digits naming month 13 give an invalid
// QDate and fall through to "...".
CustomersReport::Licence CustomersReport::licence(const QString& yyyymmdd, QDate today)
{
    const QString plain = QStringLiteral("text-align:left;color:#000000");
    const QString text = yyyymmdd.trimmed();
    QDate date;
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        date = QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    // "-", an empty text and anything that is not a date: no date.
    if (!date.isValid() || date <= Threshold)
        return {plain, QStringLiteral("...")};
    const QString marked = QStringLiteral("text-align:center;font-weight:bold;color:black;background-color:");
    QString style = plain;
    // The future check comes first: a date 30 days ahead is yellow, while one 31 days ahead keeps
    // the plain left style but still shows its date.
    if (date > today && date <= today.addDays(30))
        style = marked + QStringLiteral("yellow;");
    else if (date == today)
        style = marked + QStringLiteral("orange;");
    else if (date < today)
        style = marked + QStringLiteral("red;");
    return {style, date.toString(QStringLiteral("dd/MM/yyyy"))};
}

Result<QString> CustomersReport::build(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& exibeLimite,
                                       QDate today)
{
    try {
        // Started before the query so that the Statement runs inside the session's transaction.
        StartTransactionIfNeeded(sessao);
        QStringList page{
            QStringLiteral("<!DOCTYPE html>"),
            QStringLiteral("<html>"),
            QStringLiteral("   <head>"),
            QStringLiteral("      <title>Tessora - Relat&oacute;rio de clientes</title>"),
            QStringLiteral("      <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"),
            QStringLiteral("      <meta name=\"description\" content=\"\">"),
            QStringLiteral("      <meta name=\"author\" content=\"\">"),
            QStringLiteral("      <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
            QStringLiteral("      <style type=\"text/css\">@import \"../TEMPLATES/CSS/Estilo.css\";</style>"),
            QStringLiteral("   </head>"),
            QStringLiteral("   <body style=\"font-family: 'Helvetica Neue', Helvetica, Arial, sans-serif;\">"),
            QStringLiteral("      <div class=\"container\">"),
            QStringLiteral("         <div class=\"well\">"),
            QStringLiteral("            <h3>Relat&oacute;rio de Clientes do Usu&aacute;rio</h3>"),
            QStringLiteral("            <table class=\"table table-bordered\" style=\"font-size:11px\">"),
        };
        // Only the exact text "S" shows limits; anything else, including "s", gives zero columns.
        platform::db::Statement query(db, sessao, querySql(exibeLimite == u"S"));
        // One running total per sales column, indexed by c - SalesFrom.
        Money sales[4];
        int rows = 0;
        for (query.execute(); !query.eof(); query.next()) {
            // The header and tbody are opened on the first row only, so a table with no rows gets
            // no header row.
            if (rows == 0) {
                page << QStringLiteral("               <thead>") << QStringLiteral("                  <tr>");
                for (const Column& column : Columns)
                    page << QStringLiteral("                     <th style=\"text-align:%1\">%2</th>").arg(QLatin1String(column.align), QLatin1String(column.header));
                page << QStringLiteral("                  </tr>") << QStringLiteral("               </thead>") << QStringLiteral("               <tbody>");
            }
            ++rows;
            // rows is counted from 1 here, so the first row is "impar" and the second "par".
            page << QStringLiteral("                  <tr class=\"%1\">").arg(rows % 2 ? QStringLiteral("impar") : QStringLiteral("par"));
            for (int c = 0; c < int(std::size(Columns)); ++c) {
                const Column& column = Columns[c];
                if (column.kind == Kind::Licence) {
                    // c is 9 here, which is the DTALVARA field in both forms of the query.
                    const Licence cell = licence(query.field(c).asString(), today);
                    page << td(cell.style, cell.text);
                } else if (column.kind == Kind::Money) {
                    // The sales columns are not in the query: always 0.
                    const Money value = c < SalesFrom ? query.field(c).asMoney() : Money();
                    if (c >= SalesFrom)
                        sales[c - SalesFrom] += value;
                    page << td(QStringLiteral("text-align:right;color:#000000"), Formats::formatFloat(Amount, value));
                } else {
                    page << td(QStringLiteral("text-align:left;color:#000000"), ReportText::escape(query.field(c).asString()));
                }
            }
            page << QStringLiteral("                  </tr>");
        }
        query.close();
        // With no rows, the tbody is still opened so that the totals row sits inside one.
        if (rows == 0)
            page << QStringLiteral("               <tbody>");
        // The other class than the last row's; "par" when there was none.
        const bool lastWasPar = rows > 0 && rows % 2 == 0;
        page << QStringLiteral("                  <tr class=\"%1\" style=\"font-weight:bold\">").arg(lastWasPar ? QStringLiteral("impar") : QStringLiteral("par"));
        // The colspan covers the nine columns before the licence column; "TOTAIS" fills column 9
        // and the four sales totals fill 10 to 13, making 14 cells.
        page << QStringLiteral("                     <td colspan=\"9\"></td>")
             << td(QStringLiteral("text-align:left;color:#000000"), QStringLiteral("TOTAIS"));
        for (const Money& total : sales)
            page << td(QStringLiteral("text-align:right;color:#000000"), Formats::formatFloat(Amount, total));
        page << QStringLiteral("                  </tr>") << QStringLiteral("               </tbody>") << QStringLiteral("            </table>")
             << QStringLiteral("         </div>") << QStringLiteral("      </div>") << QStringLiteral("   </body>") << QStringLiteral("</html>");
        // Lines are joined with CRLF, and one more CRLF ends the page.
        return page.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    } catch (const std::exception& e) {
        // The partly built page is dropped and only the exception's message is returned.
        return Result<QString>::failure(QString::fromUtf8(e.what()));
    }
}

Result<QString> CustomersReport::write(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& exibeLimite,
                                       QDate today)
{
    // On failure the built Result is passed on as it is.
    auto page = build(db, sessao, exibeLimite, today);
    if (!page)
        return page;
    // The old-named file is removed before writing; a failed removal is not reported.
    if (const QString old = platform::os::Paths::resolve(OldFile); QFile::exists(old))
        QFile::remove(old);
    // The folder must exist before the file under it can be written.
    const auto folder = platform::os::Paths::makeFolder(u"RELATORIOS");
    if (!folder)
        return Result<QString>::failure(folder.error());
    const QString path = platform::os::Paths::resolve(File);
    if (auto written = platform::os::ReplacingFile::writeWhole(path, page.value().toUtf8()); !written)
        return Result<QString>::failure(written.error());
    // On success the answer is the resolved path of the written file.
    return path;
}

} // namespace core
