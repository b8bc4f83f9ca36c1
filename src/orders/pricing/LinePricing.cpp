#include "orders/pricing/LinePricing.h"

#include "orders/pricing/ProgressiveTiers.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricing/TierLoader.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace orders::pricing {

bool branchUsesST(platform::db::Connection& db, platform::db::Transaction& sessao, int branch)
{
    sessao.startIfNeeded();
    platform::db::Statement usesST(db, sessao, QStringLiteral("SELECT COALESCE(USA_ST, 'N') FROM FILIAL WHERE COD_FILIAL = :COD_FILIAL"));
    usesST.param(QStringLiteral("COD_FILIAL")).setInteger(branch);
    usesST.execute();
    return !usesST.eof() && usesST.field(0).asString() == u"S";
}

LinePricing::LinePricing(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                         const Header& header)
    : m_directives(directives), m_header(header), m_query(db, sessao, directives, m_store)
{
    ProductQueryHeader h;
    h.orderId = header.orderKey;
    h.customer = header.customer;
    h.branch = header.branch;
    h.condition = header.condition;
    h.term = header.term;
    h.termCostFactor = readTermCostFactor(db, sessao, header.term);
    m_query.setHeader(h);
    m_branchUsesST = branchUsesST(db, sessao, header.branch);
    if (directives.TIPO_PROGR == u"F")
        m_tiers = std::make_unique<TierLoader>(db, sessao, directives);
}

LinePricing::~LinePricing() = default;

std::optional<ProductRow> LinePricing::price(int product, int quantity)
{
    // The product searched by its code, as the search box finds a typed code.
    m_query.run(0, QString::number(product));
    // The list holds what this search found (a search that finds nothing empties it); with units
    // of sale the product's units come by their pack size, the smallest first.
    const ProductRow* found = nullptr;
    for (int i = 0; i < m_store.count() && !found; ++i)
        if (m_store.row(i).CODIGO.trimmed().toInt() == product)
            found = &m_store.row(i);
    if (!found)
        return std::nullopt;
    ProductRow row = *found;
    row.QTDE = quantity;
    if (m_tiers) {
        // Tiers loaded per product: the selected row's load, before its quantity is typed.
        TierRequest request;
        request.customer = m_header.customer;
        request.branch = m_header.branch;
        request.condition = m_header.condition;
        request.term = m_header.term;
        request.product = product;
        request.stock = row.ESTOQUE;
        request.startDiscount = row.DESCTOPADR;
        m_tiers->resetCache();
        m_tiers->loadRow(row, request, false, false);
    }
    priceForQuantity(row, m_directives, m_branchUsesST);
    return row;
}

} // namespace orders::pricing
