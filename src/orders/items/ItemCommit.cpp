#include "orders/items/ItemCommit.h"

#include "platform/os/Clock.h"
#include "platform/os/StepHold.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/ItemWrite.h"
#include "orders/items/TextPrices.h"
#include "orders/pricing/PriceMath.h"
#include "orders/products/ProductRowStore.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace orders::items {

using platform::db::Statement;

namespace {

// An item as stored, in the values the update statement writes.
struct StoredItem
{
    int qtde = 0;
    Money price;
    Money discount;
    Money st;
    std::optional<int> condOrig;
};

platform::db::Param* param(Statement& s, const char* name)
{
    return s.params().find(QLatin1String(name));
}

// The values of a line for the item list's insert or update statement: the key (the new item's,
// or the old one an update matches), the quantity, the prices plain or enciphered, the ST, the
// unit and the origin condition where the statement takes them.
void bindLine(Statement& st, bool updating, const QString& key, const TypedLine& row, const QString& unit,
              std::optional<int> cond, bool enciphered, const core::PriceCipher* cipher)
{
    st.params().clear();
    if (updating) {
        st.param(QStringLiteral("OLD_ID_PEDIDO")).setString(key);
        st.param(QStringLiteral("OLD_CD_PROD")).setInteger(row.CODIGO);
        if (auto* p = param(st, "OLD_UNIDADE"))
            p->setString(unit);
    } else {
        st.param(QStringLiteral("ID_PEDIDO")).setString(key);
        st.param(QStringLiteral("CD_PROD")).setInteger(row.CODIGO);
        st.param(QStringLiteral("PZ")).setInteger(row.PRAZO);
        st.param(QStringLiteral("CD_FORN")).setInteger(row.COD_FORN);
    }
    st.param(QStringLiteral("QTDE")).setInteger(row.QTDE);
    if (enciphered) {
        st.param(QStringLiteral("CPRECO")).setString(encipherItemNumber(cipher, row.PRECO));
        st.param(QStringLiteral("CDESCONTO")).setString(encipherItemNumber(cipher, row.DESCONTO));
    } else {
        st.param(QStringLiteral("PRECO")).setMoney(row.PRECO);
        st.param(QStringLiteral("DESCONTO")).setMoney(row.DESCONTO);
    }
    if (auto* p = param(st, "ST"))
        p->setMoney(row.ST);
    if (auto* p = param(st, "UNIDADE"))
        p->setString(unit);
    if (cond)
        st.param(QStringLiteral("ID_COND_ORIG")).setInteger(*cond);
}

} // namespace

TypedLine typedLine(const ProductRow& row)
{
    TypedLine l;
    l.QTDE = row.QTDE;
    l.CODIGO = row.CODIGO.trimmed().toInt();
    l.COD_FORN = row.COD_FORN;
    l.PRECO = row.PRECO;
    l.PRAZO = row.PRAZO;
    l.DESCONTO = row.DESCONTO;
    l.VRUNIT = row.VRUNIT.value_or(row.PRECO);
    l.VRLIQ = row.VRLIQ.value_or(pricing::netUnitPrice(row.PRECO, row.DESCONTO));
    l.ST = row.ST.value_or(Money());
    l.CDLINHA = row.CDLINHA;
    l.ID_COND_ITEM = row.ID_COND_ITEM;
    l.VENDA = row.VENDA.isEmpty() ? QStringLiteral("UN") : row.VENDA;
    l.ordered = row.QTDE_PEDIDA;
    return l;
}

QList<TypedLine> typedLines(const ProductRowStore& products)
{
    QList<TypedLine> lines;
    for (int i = 0; i < products.twinCount(); ++i) {
        const ProductRow& row = products.twinRow(i);
        if (row.QTDE >= 1)
            lines << typedLine(row);
    }
    return lines;
}

void insertTypedLine(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                     const core::PriceCipher* cipher, const QString& key, const TypedLine& line)
{
    const bool unitMode = directives.TIPO_UNID_PROD == u"M";
    Statement insert(db, sessao, orderWindowItemInsert(directives));
    bindLine(insert, false, key, line, unitMode ? line.VENDA : QStringLiteral("UN"),
             directives.GRAVA_COND_ITEM == u"S" ? line.ID_COND_ITEM : std::optional<int>{}, directives.pricesEnciphered(), cipher);
    insert.execute();
}

ItemCommit::ItemCommit(OrderSession& session, const core::PriceCipher* cipher) : m_session(session), m_cipher(cipher) {}

QString ItemCommit::itemKey(const QString& orderKey, int product, int kit)
{
    return orderKey.trimmed() + QString::number(product) + QString::number(kit);
}

CommitOutcome ItemCommit::commit(QList<TypedLine> lines, bool kitsJustBought)
{
    CommitOutcome outcome;
    OrderSession& s = m_session;
    const core::TDiretivas& dir = s.directives();
    const QString key = s.orderKey();
    const bool unitMode = dir.TIPO_UNID_PROD == u"M";
    const bool enciphered = dir.pricesEnciphered();
    const bool keepCondition = m_conditionAlwaysWritten || dir.GRAVA_COND_ITEM == u"S";
    auto& sessao = s.Sessao();

    try {
        if (key.isEmpty())
            throw std::runtime_error("Nenhum pedido aberto.");
        sessao.startIfNeeded();
        // The rows with quantities first; the visit ends at the first row without one.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const TypedLine& a, const TypedLine& b) { return a.QTDE > b.QTDE; });

        // The order's items bought on their own, by item key (and unit of sale in unit mode,
        // where one product may be bought in two units).
        QHash<QString, StoredItem> stored;
        {
            Statement list(s.db(), sessao, s.statements().itemSelect);
            list.param(QStringLiteral("P_PEDIDO")).setString(key);
            list.param(QStringLiteral("P_PROMO")).setInteger(s.ItemsPromoArg);
            list.param(QStringLiteral("T_ITENS")).setString(s.ItemsKindArg);
            for (list.execute(); !list.eof(); list.next()) {
                if (list.fieldByName(QStringLiteral("CD_KIT")).asInteger() != -1)
                    continue;
                QString k = list.fieldByName(QStringLiteral("CHAVE")).asString();
                if (unitMode)
                    k += u'|' + list.fieldByName(QStringLiteral("UNIDADE")).asString();
                const auto money = [&](const char* name) {
                    const auto& f = list.fieldByName(QLatin1String(name));
                    return f.isNull() ? Money() : f.asMoney();
                };
                StoredItem item;
                item.qtde = list.fieldByName(QStringLiteral("QTDE")).asInteger();
                item.price = money("PRECO");
                item.discount = money("DESCONTO");
                item.st = money("ST");
                const auto& cond = list.fieldByName(QStringLiteral("ID_COND_ORIG"));
                if (!cond.isNull())
                    item.condOrig = cond.asInteger();
                stored.insert(k, item);
            }
        }

        Statement insert(s.db(), sessao, orderWindowItemInsert(s.directives()));
        Statement update(s.db(), sessao, orderWindowItemUpdate(s.directives()));
        const bool writesST = param(update, "ST") != nullptr;
        // Enciphered prices are stored as two-decimal texts: a value is the same when its text is.
        const auto same = [enciphered](Money a, Money b) {
            return enciphered ? priceNumberText(a) == priceNumberText(b) : a == b;
        };
        for (const TypedLine& row : lines) {
            if (row.QTDE < 1)
                break;
            // A quantity the list shows because the order holds it was not typed: the item
            // stays as it is stored, unless a new header reprices every item.
            if (row.QTDE == row.ordered && !s.HeaderChanged)
                continue;
            const QString unit = unitMode ? row.VENDA : QStringLiteral("UN");
            QString k = itemKey(key, row.CODIGO, -1);
            if (unitMode)
                k += u'|' + unit;
            const auto found = stored.constFind(k);
            const bool updating = found != stored.constEnd();
            const std::optional<int> cond =
                keepCondition ? row.ID_COND_ITEM : (updating ? found->condOrig : std::optional<int>{});
            // Nothing to write when the item already holds what the row would write.
            if (updating && !s.HeaderChanged && found->qtde == row.QTDE && same(found->price, row.PRECO)
                && same(found->discount, row.DESCONTO) && (!writesST || found->st == row.ST) && found->condOrig == cond)
                continue;

            Statement& st = updating ? update : insert;
            bindLine(st, updating, key, row, unit, cond, enciphered, m_cipher);
            st.execute();
            stored.insert(k, StoredItem{row.QTDE, row.PRECO, row.DESCONTO, row.ST, cond});
            ++outcome.written;
            if (m_afterRow)
                m_afterRow(outcome.written);
        }
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
    }

    // Whatever was written is kept, stamped and committed together, with the working copy of
    // plain prices that goes with it.
    try {
        if (outcome.written > 0) {
            auto& pedido = s.Pedido();
            if (pedido.isOpen() && !pedido.isEmpty()) {
                if (pedido.state() == platform::db::DataSetState::Browse)
                    pedido.edit();
                outcome.stamp = platform::os::Clock::now();
                outcome.stamp.setTime(QTime(outcome.stamp.time().hour(), outcome.stamp.time().minute(),
                                            outcome.stamp.time().second()));
                pedido.fieldByName(QStringLiteral("DTULTATU")).setDateTime(outcome.stamp);
                pedido.post();
                pedido.applyUpdates();
            }
        }
        if (enciphered && (outcome.written > 0 || kitsJustBought || outcome.ok()))
            rewriteTextPrices(kitsJustBought);
    } catch (const std::exception& e) {
        if (outcome.ok())
            outcome.error = QString::fromUtf8(e.what());
    }
    s.HeaderChanged = false;
    platform::os::StepHold::at(u"item commit");
    // A new order goes in with its first item: header, items and number in one commit.
    s.commitWork();
    return outcome;
}

void ItemCommit::rewriteTextPrices(bool kitsJustBought)
{
    Q_UNUSED(kitsJustBought);
    refillWorkingCopy(m_session.db(), m_session.Sessao(), m_cipher, m_session.orderKey(), false);
}

} // namespace orders::items
