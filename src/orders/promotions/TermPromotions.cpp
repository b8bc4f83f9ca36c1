/*
 * Reprices an order's standalone items for a given term from the promotional prices of
 * SP_GET_PRECO_PRAZO_PROMO. applyTermPromoPrices first reads all the items, then queries each one
 * and rewrites only prices that differ from the stored ones, inside one savepoint guard that is
 * released after the loop. On an exception the count is reset to 0, and the error text is kept in
 * the outcome and shown in an error box. m_beforeWrite, when set, is called before each write.
 */
#include "orders/promotions/TermPromotions.h"

#include "orders/items/ItemWrite.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemPriceText.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QList>

#include <optional>
#include <stdexcept>

namespace orders::promotions {

using platform::db::Statement;
using platform::os::Money;

namespace {

// One standalone item as listed, holding its current price so it can be compared with the new one.
struct ListedItem
{
    int product = 0;
    QString unit;
    Money price;
};

} // namespace

TermPromotions::TermPromotions(OrderSession& session, const core::PriceCipher* cipher)
    : m_session(session), m_cipher(cipher)
{
}

QString TermPromotions::errorMessage(const QString& error)
{
    // The carriage return puts the error text on a line of its own.
    return QStringLiteral("Erro recalculando preço promocional do prazo.\rErro: ") + error;
}

RepriceOutcome TermPromotions::applyTermPromoPrices(int term)
{
    RepriceOutcome outcome;
    OrderSession& s = m_session;
    const QString key = s.orderKey();
    // An order without a key returns the default outcome without touching the transaction.
    if (key.isEmpty())
        return outcome;
    const bool enciphered = s.directives().pricesEnciphered();
    auto& sessao = s.Sessao();
    try {
        // Opens a transaction only when none is running.
        sessao.startIfNeeded();
        platform::db::SavepointGuard all(sessao);

        // The items bought on their own, in the list's order; kit items are keyed with their kit
        // and priced by it.
        QList<ListedItem> listed;
        {
            Statement list(s.db(), sessao, s.statements().itemSelect);
            list.param(QStringLiteral("P_PEDIDO")).setString(key);
            list.param(QStringLiteral("P_PROMO")).setInteger(s.ItemsPromoArg);
            list.param(QStringLiteral("T_ITENS")).setString(s.ItemsKindArg);
            for (list.execute(); !list.eof(); list.next()) {
                // A CD_KIT other than -1 marks a kit item, which is skipped.
                if (list.fieldByName(QStringLiteral("CD_KIT")).asInteger() != -1)
                    continue;
                listed.append({list.fieldByName(QStringLiteral("CD_PROD")).asInteger(),
                               list.fieldByName(QStringLiteral("UNIDADE")).asString(),
                               list.fieldByName(QStringLiteral("PRECO")).asMoney()});
            }
        }

        // The statement is prepared once and reused for every item with fresh parameters.
        Statement promo(s.db(), sessao,
                        core::procedureContract(core::Procedure::SP_GET_PRECO_PRAZO_PROMO).selectAll());
        // With plain prices the price column itself is the item's price; an enciphered text
        // there would hide it from the list.
        Statement write(s.db(), sessao,
                        items::itemPriceUpdateStatement(enciphered, QStringLiteral("(ID_PEDIDO = :ID_PEDIDO) AND (CD_PROD = :CD_PROD) "
                                                                                   "AND (CD_KIT = -1) AND (UNIDADE = :UNIDADE)")));
        // A missing header value is passed as 0.
        const int condition = s.rowValue(HeaderRow::Condition).value_or(0);
        const int branch = s.rowValue(HeaderRow::Branch).value_or(0);
        const int customer = s.rowValue(HeaderRow::Customer).value_or(0);
        for (const ListedItem& item : listed) {
            promo.params().clear();
            promo.param(QStringLiteral("P_CD_PRODUTO")).setInteger(item.product);
            promo.param(QStringLiteral("P_ID_PRAZO")).setInteger(term);
            promo.param(QStringLiteral("P_COND")).setInteger(condition);
            promo.param(QStringLiteral("P_EMPRESA")).setInteger(branch);
            promo.param(QStringLiteral("P_CLIENTE")).setInteger(customer);
            promo.execute();
            if (promo.eof())
                continue;
            const Money termPrice = promo.fieldByName(QStringLiteral("PRECO_PRAZO")).asMoney();
            const Money tablePrice = promo.fieldByName(QStringLiteral("PRECO_TABELA")).asMoney();
            promo.close();
            const Money zero;
            std::optional<Money> price;
            // The term price wins when it is positive, otherwise a positive table price is used,
            // e.g. term 0 and table 12.50 give 12.50. When neither is positive the item keeps its
            // price.
            if (zero < termPrice)
                price = termPrice;
            else if (zero < tablePrice)
                price = tablePrice;
            if (!price)
                continue;
            // The price as the item will read it back: an enciphered text keeps two decimals.
            const Money stored = enciphered ? *items::readPriceNumberText(items::priceNumberText(*price)) : *price;
            // An unchanged price is not written, so a new price that differs only beyond what the
            // text keeps counts as unchanged.
            if (stored == item.price)
                continue;
            if (m_beforeWrite)
                m_beforeWrite(outcome.written);
            write.params().clear();
            if (enciphered)
                write.param(QStringLiteral("CPRECO")).setString(items::encipherItemNumber(m_cipher, *price));
            else
                write.param(QStringLiteral("PRECO")).setMoney(stored);
            write.param(QStringLiteral("ID_PEDIDO")).setString(key);
            write.param(QStringLiteral("CD_PROD")).setInteger(item.product);
            write.param(QStringLiteral("UNIDADE")).setString(item.unit);
            write.execute();
            ++outcome.written;
        }
        if (enciphered && outcome.written > 0)
            items::ItemCommit(s, m_cipher).rewriteTextPrices(false);
        // Reached only when every step ran without throwing.
        all.release();
    } catch (const std::exception& e) {
        // The count is set to 0 even if some writes ran before the failure.
        outcome.written = 0;
        outcome.error = QString::fromUtf8(e.what());
        platform::ui::error(errorMessage(outcome.error));
    }
    return outcome;
}

} // namespace orders::promotions
