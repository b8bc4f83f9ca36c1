/*
 * Runs the PESQUISA_CLIENTE procedure for the customer search and turns each result row into a
 * code, a name and a tax number. all() and search() differ only in the three arguments they bind.
 * acceptsKey screens keystrokes for the tax-number mode.
 */
#include "orders/CustomerSearch.h"

#include "core/database/Database.h"
#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/Statement.h"

namespace orders {

QList<CustomerSearch::Row> CustomerSearch::all()
{
    // NoValue in both search texts with kind "T" asks for every customer.
    return run(NoValue, NoValue, QStringLiteral("T"));
}

QList<CustomerSearch::Row> CustomerSearch::search(Kind kind, const QString& text)
{
    // The upper-cased text goes in PESQ1 for a tax number and in PESQ2 for a code or name, with
    // NoValue in the other and kind "X".
    const QString typed = text.toUpper();
    if (kind == Kind::TaxNumber)
        return run(typed, NoValue, QStringLiteral("X"));
    return run(NoValue, typed, QStringLiteral("X"));
}

bool CustomerSearch::acceptsKey(Kind kind, QChar key)
{
    if (kind == Kind::CodeOrName)
        return true;
    // Backspace and Enter pass so that erasing and confirming still work while letters are
    // refused.
    return (key >= u'0' && key <= u'9') || key == u'\b' || key == u'\r' || key == u'\n';
}

QString CustomerSearch::refusedKeyMessage()
{
    return QStringLiteral("Digite somente números para busca por \"CPF\\CNPJ\"!");
}

QList<CustomerSearch::Row> CustomerSearch::run(const QString& pesq1, const QString& pesq2, const QString& kind)
{
    core::StartTransactionIfNeeded(m_sessao);
    platform::db::Statement query(m_db, m_sessao, core::procedureContract(core::Procedure::PESQUISA_CLIENTE).selectAll());
    // Each search text is cut to its first 80 characters before binding.
    query.param(QStringLiteral("PESQ1")).setString(pesq1.left(80));
    query.param(QStringLiteral("PESQ2")).setString(pesq2.left(80));
    query.param(QStringLiteral("PESQT")).setString(kind);
    QList<Row> rows;
    for (query.execute(); !query.eof(); query.next())
        rows.append({query.fieldByName(QStringLiteral("COD_CLI")).asInteger(),
                     query.fieldByName(QStringLiteral("RAZAO")).asString(),
                     query.fieldByName(QStringLiteral("CPF_CNPJ")).asString()});
    query.close();
    return rows;
}

} // namespace orders
