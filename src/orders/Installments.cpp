/*
 * Reads an order's instalments through SP_PARCELAS, either for the whole order or for one product
 * line, and formats them as aligned text lines. The condition and terms are taken from the order
 * header through OrderSession. perLine first lists the order's lines through
 * SP_LINHA_PRAZOS_PEDIDO, then fetches each one's instalments.
 */
#include "orders/Installments.h"

#include "core/database/Database.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/OrderSession.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"

namespace orders {

QStringList formatInstallmentLines(const QList<InstallmentRow>& rows)
{
    // The widest days text sets the padding. For example, "30" and "120" give a width of 3, so
    // "30" becomes "30 " and both lines align before " Dias R$".
    qsizetype longest = 0;
    for (const InstallmentRow& row : rows)
        longest = std::max(longest, row.days.size());
    // rightJustified never truncates, so a money text longer than 9 characters is appended whole
    // and shifts only its own line.
    QStringList lines;
    for (const InstallmentRow& row : rows)
        lines.append(QString::number(row.number) + QStringLiteral("º ") + row.days.leftJustified(longest, u' ')
                     + QStringLiteral(" Dias R$") + platform::os::Formats::money(row.value).rightJustified(9, u' '));
    return lines;
}

QList<InstallmentRow> Installments::fetch(bool withLine, int line)
{
    using core::Procedure;
    platform::db::Transaction& sessao = m_session.Sessao();
    core::StartTransactionIfNeeded(sessao);
    const auto& contract = core::procedureContract(Procedure::SP_PARCELAS);
    // selectAll is asked for 4 when P_CDLINHA is bound below, and for 3 otherwise.
    platform::db::Statement vk_Prazos(m_session.db(), sessao, contract.selectAll(withLine ? 4 : 3));
    // An empty condition leaves P_COD_CONDICAO unbound rather than bound to some value.
    if (const auto condition = m_session.rowValue(HeaderRow::Condition))
        vk_Prazos.param(QStringLiteral("P_COD_CONDICAO")).setInteger(*condition);
    // Line 1 and the whole order are paid in the first term, line 2 in the second; other lines
    // have no term of their own.
    std::optional<int> term;
    // A line other than 1 or 2 leaves term empty, so P_ID_PZ stays unbound for it.
    if (!withLine || line == 1)
        term = m_session.rowValue(HeaderRow::Term);
    else if (line == 2)
        term = m_session.rowValue(HeaderRow::Term2);
    if (term)
        vk_Prazos.param(QStringLiteral("P_ID_PZ")).setInteger(*term);
    vk_Prazos.param(QStringLiteral("P_ID_PED")).setString(m_session.orderKey());
    if (withLine)
        vk_Prazos.param(QStringLiteral("P_CDLINHA")).setInteger(line);
    QList<InstallmentRow> rows;
    for (vk_Prazos.execute(); !vk_Prazos.eof(); vk_Prazos.next())
        rows.append({vk_Prazos.fieldByName(QStringLiteral("NUMERO")).asInteger(),
                     vk_Prazos.fieldByName(QStringLiteral("DIAS")).asString(),
                     vk_Prazos.fieldByName(QStringLiteral("VALOR")).asMoney()});
    vk_Prazos.close();
    return rows;
}

QStringList Installments::wholeOrder()
{
    // With no open order there is nothing to query, and no lines are returned.
    if (m_session.orderKey().isEmpty())
        return {};
    return formatInstallmentLines(fetch(false, 0));
}

QList<LineInstallments> Installments::perLine()
{
    QList<LineInstallments> result;
    if (m_session.orderKey().isEmpty())
        return result;
    core::StartTransactionIfNeeded(m_session.Sessao());
    platform::db::Statement vk_LinhaPrazos(m_session.db(), m_session.Sessao(),
                                           core::procedureContract(core::Procedure::SP_LINHA_PRAZOS_PEDIDO).selectAll());
    vk_LinhaPrazos.param(QStringLiteral("P_ID_PED")).setString(m_session.orderKey());
    QList<std::pair<int, QString>> lines;
    for (vk_LinhaPrazos.execute(); !vk_LinhaPrazos.eof(); vk_LinhaPrazos.next())
        lines.append({vk_LinhaPrazos.fieldByName(QStringLiteral("CDLINHA")).asInteger(),
                      vk_LinhaPrazos.fieldByName(QStringLiteral("NOME")).asString()});
    vk_LinhaPrazos.close();
    // Two lists exist for the dialog: the first two lines found.
    for (qsizetype i = 0; i < lines.size() && i < 2; ++i)
        result.append({lines[i].first, lines[i].second, formatInstallmentLines(fetch(true, lines[i].first))});
    // An order with one line gives one list; an order with none gives an empty result.
    return result;
}

} // namespace orders
