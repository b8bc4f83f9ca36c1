/*
 * Loads a product's progressive discount tiers through three statements prepared once in the
 * constructor: one asks whether the product has tiers, one lists them by ascending quantity, and
 * one computes a tier's ST. readAcceptedTiers is the read path that loadRow and loadItem share.
 * Each caller then prices the result on a copy and writes it back only when nothing threw. A
 * caught std::exception is reported with the number of tiers read, and the target is left
 * unchanged. The Closing guard closes each statement when its scope ends, so the next execute
 * never starts on an open statement.
 */
#include "orders/pricing/TierLoader.h"

#include "core/routines/TStr.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/pricing/PriceMath.h"
#include "platform/os/Formats.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/products/QueryProducts.h"
#include "platform/db/Statement.h"
#include "platform/ui/Dialogs.h"

#include <exception>

namespace orders::pricing {

using platform::db::Statement;

namespace {

// The select list fixes the field order, so it must match the indexes read later (0 to 3 for the
// tiers query).
QString selectFrom(core::Procedure procedure, const QString& columns)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + core::procedureContract(procedure).call();
}

// Closes a statement when the scope ends, also after an error.
struct Closing
{
    Statement& statement;
    // Errors from close are swallowed because this can run during stack unwinding, where a
    // throwing destructor would end the program.
    ~Closing()
    {
        try {
            if (statement.isOpen())
                statement.close();
        } catch (...) {
        }
    }
};

} // namespace

TierLoader::TierLoader(platform::db::Connection& db, platform::db::Transaction& sessao,
                       const core::TDiretivas& directives, std::function<QString(platform::os::Money)> encipher)
    : m_db(db), m_sessao(sessao), m_directives(directives), m_encipher(std::move(encipher))
{
    // The statements are prepared once and reused; each load only rebinds their parameters.
    m_hasTiers = std::make_unique<Statement>(db, sessao, selectFrom(core::Procedure::SP_PROD_PROGRESS, "COD_PROD"));
    m_tiers = std::make_unique<Statement>(
        db, sessao, selectFrom(core::Procedure::SP_QT_DESC_PROGRESS, "QT, DESCONTO, ORIGEMDESCONTO, ST") +
                        QStringLiteral(" ORDER BY QT ASCENDING"));
    m_calcST = std::make_unique<Statement>(db, sessao, selectFrom(core::Procedure::SP_CALCULA_ST, "ST"));
}

TierLoader::~TierLoader() = default;

QString TierLoader::failureMessage(const QString& error, int tiersRead)
{
    return core::TStr::formatTemplate(QStringLiteral("{1}{0}Valor de (iI): {2}"),
                                      {QStringLiteral("\r"), error, QString::number(tiersRead)});
}

bool TierLoader::skipForStock(const TierRequest& request) const
{
    // Under rule "N", a product with no stock (0 or below) gets no tiers, and both loaders return
    // true with the target untouched.
    return m_directives.ITEM_SEM_ESTQ == QLatin1String("N") && request.stock <= 0;
}

std::optional<std::vector<TierLoader::Tier>> TierLoader::readAcceptedTiers(const TierRequest& request, int& tiersRead)
{
    m_sessao.startIfNeeded();
    {
        Closing closing{*m_hasTiers};
        auto& p = m_hasTiers->params();
        p.byName("P_COD_CLI").setInteger(request.customer);
        p.byName("P_COD_COND").setInteger(request.condition);
        p.byName("P_COD_PROD").setInteger(request.product);
        p.byName("P_PRAZO").setInteger(request.term);
        p.byName("P_FILIAL").setInteger(request.branch);
        m_hasTiers->execute();
        // No row here means the product has no tiers, which callers treat as success with nothing
        // to write. Note that the two procedures take the branch under different parameter names.
        if (m_hasTiers->eof())
            return std::nullopt;
    }
    Closing closing{*m_tiers};
    auto& p = m_tiers->params();
    p.byName("P_COD_CLI").setInteger(request.customer);
    p.byName("P_COD_COND").setInteger(request.condition);
    p.byName("P_COD_PROD").setInteger(request.product);
    p.byName("P_COD_EMPRESA").setInteger(request.branch);
    p.byName("P_PRAZO").setInteger(request.term);
    std::vector<Tier> accepted;
    // A tier is kept only if its discount is strictly above the best so far, so accepted discounts
    // strictly rise. Example: start 5, discounts 3, 5, 7, 6, 9 gives 7 and 9 only.
    Money best = request.startDiscount;
    for (m_tiers->execute(); !m_tiers->eof(); m_tiers->next()) {
        // A null money field reads as a default Money.
        const auto money = [&](int i) { return m_tiers->field(i).isNull() ? Money() : m_tiers->field(i).asMoney(); };
        const Money discount = money(1);
        if (!(discount > best))
            continue;
        // Eight slots: further tiers are left out rather than written past the last slot.
        if (int(accepted.size()) == TierSlots)
            break;
        // The count is passed by reference, so the number reached before an exception still
        // reaches the failure message.
        ++tiersRead;
        best = discount;
        Tier tier;
        tier.quantity = m_tiers->field(0).isNull() ? 0 : m_tiers->field(0).asInteger();
        tier.discount = discount;
        tier.childCondition = !m_tiers->field(2).isNull() && m_tiers->field(2).asString() == QLatin1String("F");
        tier.st = money(3);
        accepted.push_back(tier);
    }
    return accepted;
}

Money TierLoader::tierST(Money price, Money discount, const ProductRow& taxes, Money tierOwnST)
{
    // Unless TIPO_ST is "C", the tier's own ST from the query is used as is; with "C",
    // SP_CALCULA_ST works it out from price, discount and the row's tax values.
    if (m_directives.TIPO_ST != QLatin1String("C"))
        return tierOwnST;
    Closing closing{*m_calcST};
    bindCalculaST(m_calcST->params(), price, discount, taxes, tierOwnST);
    m_calcST->execute();
    // A missing or null result gives zero, and a negative ST is clamped to zero.
    if (m_calcST->eof() || m_calcST->field(0).isNull())
        return Money();
    const Money st = m_calcST->field(0).asMoney();
    return st.isNegative() ? Money() : st;
}

bool TierLoader::loadRow(ProductRow& row, const TierRequest& request, bool bestPriceOnly, bool panelVisible)
{
    if (skipForStock(request))
        return true;
    // A cached product is not read again; only the promotion mark of a child-condition row is set
    // again while the panel shows.
    if (isCached(request.customer, request.condition, request.product)) {
        if (panelVisible && row.DESTACA_PROGR_FILHA == 1)
            row.PROMO = 1;
        return true;
    }
    const core::TDiretivas& d = m_directives;
    int tiersRead = 0;
    try {
        const auto tiers = readAcceptedTiers(request, tiersRead);
        if (!tiers)
            return true;
        // Everything is priced on a copy; the row changes only when the whole load succeeded.
        ProductRow loaded = row;
        Money best = request.startDiscount;
        Money bestST;
        bool child = false;
        // Because discounts rise, best and bestST end as the last tier's values. In full mode slot
        // n takes tier n, and slots beyond the tier count keep what the row had.
        for (std::size_t n = 0; n < tiers->size(); ++n) {
            const Tier& tier = (*tiers)[n];
            best = tier.discount;
            bestST = tier.st;
            if (!bestPriceOnly) {
                loaded.qtde[n] = tier.quantity;
                loaded.desc[n] = tier.discount;
                if (isSOrO(d.ST_PROGR))
                    loaded.VLST[n] = tierST(loaded.PRECO, tier.discount, loaded, tier.st);
            }
            child = child || tier.childCondition;
        }
        if (child) {
            loaded.DESTACA_PROGR_FILHA = 1;
            loaded.PROMO = 1;
        }
        // A scale price only where a tier beats the standard discount (none is the list's price).
        if (bestPriceOnly && !tiers->empty() && best > Money() && d.TIPO_ST == QLatin1String("F"))
            loaded.MELHOR_PRECO = itemNetWithST(loaded.PRECO, best, bestST);
        row = std::move(loaded);
        // Best-price loads stay out of the cache, so a later full load still reads the tiers and
        // fills the slots.
        if (!bestPriceOnly)
            m_cache.insert({request.customer, request.condition, request.product});
        return true;
    } catch (const std::exception& e) {
        platform::ui::error(failureMessage(QString::fromUtf8(e.what()), tiersRead));
        return false;
    }
}

bool TierLoader::loadItem(TierItem& item, const TierRequest& request, const ProductRow& product)
{
    if (skipForStock(request))
        return true;
    if (isCached(request.customer, request.condition, request.product))
        return true;
    const core::TDiretivas& d = m_directives;
    int tiersRead = 0;
    try {
        const auto tiers = readAcceptedTiers(request, tiersRead);
        if (!tiers)
            return true;
        TierItem loaded = item;
        loaded.DESCONTO = request.startDiscount;
        // The item takes the last tier its QTDE reaches. Example: tiers 10 at 5% and 50 at 8%;
        // QTDE 30 gives 5%, QTDE 50 gives 8%, QTDE 5 keeps startDiscount.
        for (const Tier& tier : *tiers) {
            if (tier.quantity > loaded.QTDE)
                continue;
            loaded.DESCONTO = tier.discount;
            // CDESCONTO is rewritten only when prices are enciphered and an encipher function was
            // given.
            if (d.pricesEnciphered() && m_encipher)
                loaded.CDESCONTO = m_encipher(tier.discount);
            // The item's ST is priced from PRECOPADR with the product row's tax values; when no
            // tier is reached, ST keeps what the item had.
            if (isSOrO(d.ST_PROGR))
                loaded.ST = tierST(loaded.PRECOPADR, tier.discount, product, tier.st);
        }
        item = std::move(loaded);
        m_cache.insert({request.customer, request.condition, request.product});
        return true;
    } catch (const std::exception& e) {
        platform::ui::error(failureMessage(QString::fromUtf8(e.what()), tiersRead));
        return false;
    }
}

} // namespace orders::pricing
