/*
 * Keeps the product grid's current row priced and checked as the user moves and types.
 * calculateProductRow and priceForQuantity fill a row's unit, net, ST and scale prices.
 * SelectedProduct turns a selection change into the ProductDetail panel and guards quantity edits
 * with the quantity rules, while OwnItemRemoval deletes an order's own items of a product. Each
 * row change goes to the ProductRowStore through rowChanged. m_acceptedQuantity, set on selection
 * and on each accepted check, is the value a refused quantity goes back to.
 */
#include "orders/pricing/SelectedProduct.h"

#include "orders/pricing/LocalST.h"
#include "orders/pricing/PriceMath.h"
#include "orders/products/ProductGridKeys.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace orders::pricing {

using platform::db::Statement;

void calculateProductRow(ProductRow& row, const core::TDiretivas& d, bool branchUsesST)
{
    // u keeps four places and feeds only the factory-price discount. For example, a factory price
    // of 20.00 and u of 15.00 give (20 - 15) x 100 / 20 = 25.
    const Money u = unitValue(row.PRECO, row.DESCONTO);
    // Per unit the list shows what an item of the row counts in the order's totals: the net price
    // cut to cents, plus the ST cut to cents.
    row.VRUNIT = netUnitPrice(row.PRECO, row.DESCONTO);
    if (d.DIF_PRECO_FABRICA == QLatin1String("S")) {
        row.PER_DESC_PRECO_FABRICA = Money();
        // A factory price of zero or less leaves the percentage at 0, so it is never divided by.
        if (row.PRECO_FABRICA > Money())
            row.PER_DESC_PRECO_FABRICA = (row.PRECO_FABRICA - u).times(100).dividedBy(row.PRECO_FABRICA, StoredRounding);
    }
    Money st;
    if (branchUsesST && isSOrO(d.USA_ST)) {
        const LocalST local = computeLocalST(TaxParameters::of(row, row.STFIX, -1), row.DESCONTO, row.PRECO);
        row.ST = local.ST;
        st = local.ST;
    }
    // Without a local ST, st stays zero and VRLIQ equals VRUNIT. A branch without ST keeps neither
    // value.
    if (branchUsesST) {
        row.VRLIQ = *row.VRUNIT + st.truncatedToCents();
    } else {
        row.ST.reset();
        row.VRLIQ.reset();
    }
    // The scale price is recomputed on every recalculation of the row.
    priceBestTier(row, d, branchUsesST);
}

void priceForQuantity(ProductRow& row, const core::TDiretivas& d, bool branchUsesST)
{
    bool tiers = false;
    for (int n = 0; n < TierSlots && !tiers; ++n)
        tiers = slotEligible(row, n);
    if (tiers)
        applyTypedQuantity(row, QString::number(row.QTDE), d, branchUsesST);
    calculateProductRow(row, d, branchUsesST);
}

QString activeIngredientText(const QString& principio)
{
    QString text = principio;
    const qsizetype hyphen = text.indexOf(QLatin1Char('-'));
    // Only the first hyphen is removed: "A-B-C" becomes "AB-C".
    if (hyphen >= 0)
        text.remove(hyphen, 1);
    return text;
}

std::optional<int> typedQuantity(const QString& text)
{
    return quantityFromText(text.trimmed());
}

OwnItemRemoval::OwnItemRemoval(platform::db::Connection& db, platform::db::Transaction& sessao) : m_sessao(sessao)
{
    // This matches only the order's own lines of the product: not in a kit (CD_KIT -1) and not
    // bonused (BONIFICADO 0).
    const QString own = QStringLiteral(" WHERE ID_PEDIDO = :ID_PEDIDO AND CD_PROD = :CD_PROD AND CD_KIT = -1 AND BONIFICADO = 0");
    m_itemAnyUnit = std::make_unique<Statement>(db, sessao, QStringLiteral("DELETE FROM PEDIDO_ITEM") + own);
    // In PEDIDO_ITEM a null unit counts as 'UN', while the TMP_PEDIDO_ITEM statement compares
    // UNIDADE as stored.
    m_item = std::make_unique<Statement>(db, sessao, QStringLiteral("DELETE FROM PEDIDO_ITEM") + own +
                                                         QStringLiteral(" AND COALESCE(UNIDADE, 'UN') = :UNIDADE"));
    m_copyAnyUnit = std::make_unique<Statement>(db, sessao, QStringLiteral("DELETE FROM TMP_PEDIDO_ITEM") + own);
    m_copy = std::make_unique<Statement>(db, sessao, QStringLiteral("DELETE FROM TMP_PEDIDO_ITEM") + own +
                                                         QStringLiteral(" AND UNIDADE = :UNIDADE"));
}

OwnItemRemoval::~OwnItemRemoval() = default;

bool OwnItemRemoval::remove(const QString& orderKey, int product, const QString& unit)
{
    // A blank unit removes the product's own items in every unit.
    const bool anyUnit = unit.trimmed().isEmpty();
    m_sessao.startIfNeeded();
    std::int64_t removed = 0;
    // Both the order table and its copy are deleted from, in that order. Only the rows removed
    // from PEDIDO_ITEM decide the result and the commit.
    for (Statement* s : {anyUnit ? m_itemAnyUnit.get() : m_item.get(), anyUnit ? m_copyAnyUnit.get() : m_copy.get()}) {
        s->params().byName("ID_PEDIDO").setString(orderKey);
        s->params().byName("CD_PROD").setInteger(product);
        if (!anyUnit)
            s->params().byName("UNIDADE").setString(unit);
        s->execute();
        if (s == m_item.get() || s == m_itemAnyUnit.get())
            removed = s->rowsAffected();
    }
    // Nothing removed, nothing to commit: a new order that holds no item yet is committed only
    // with its first one.
    if (removed > 0)
        m_sessao.commitRetaining();
    return removed > 0;
}

SelectedProduct::SelectedProduct(const core::TDiretivas& directives, ProductRowStore& store,
                                 std::vector<UnitListRow>* unitList, TierLoader* tiers)
    : m_directives(directives), m_store(store), m_unitList(unitList), m_tiers(tiers)
{
}

SelectedProduct::Context SelectedProduct::currentContext() const
{
    // Without a context callback, every field of Context takes its default.
    return context ? context() : Context{};
}

bool SelectedProduct::unitListHas(const QString& code) const
{
    return m_unitList &&
           std::any_of(m_unitList->begin(), m_unitList->end(), [&](const UnitListRow& r) { return r.CODIGO == code; });
}

std::optional<ProductDetail> SelectedProduct::selectionMoved(bool rowEditing)
{
    ProductRow* row = m_store.currentRow();
    if (!row)
        return std::nullopt;
    const core::TDiretivas& d = m_directives;
    const Context ctx = currentContext();
    ProductDetail detail;
    // Tiers are loaded only with TIPO_PROGR "F", a loader present and the row not being edited.
    if (d.TIPO_PROGR == QLatin1String("F") && !rowEditing && m_tiers) {
        TierRequest request = ctx.header;
        request.product = row->CODIGO.toInt();
        request.stock = row->ESTOQUE;
        request.startDiscount = row->DESCTOPADR;
        if (m_tiers->loadRow(*row, request, false, ctx.panelVisible)) {
            // Its tiers now in its slots, the scale price is the strip's best tier.
            priceBestTier(*row, d, ctx.branchUsesST);
            m_store.rowChanged(m_store.current());
        }
    }
    detail.activeIngredient = activeIngredientText(row->principio);
    detail.reference = row->REFERENCIA;
    detail.strip = buildTierStrip(*row, d, ctx.branchUsesST);
    if (detail.strip.visible())
        detail.princRefWidthFactor = 0.7;
    if (d.EXIBE_VALIDADE_PRODUTO == QLatin1String("S") && row->EXIBEVALIDADE == QLatin1String("S")) {
        if (detail.strip.visible())
            detail.princRefWidthFactor = detail.strip.columns.size() >= 5 ? 0.5 : 0.6;
        detail.validity = row->VALIDADEPROD;
        detail.validityExpired = row->VENCIDO == QLatin1String("S");
        detail.validityShown = true;
    }
    detail.barcode = row->EAN13;
    if (d.TIPO_UNID_PROD == QLatin1String("M")) {
        // Under "M" the quantity is editable only with a unit list and the quantity column
        // selected. It is not editable when the product is already listed with quantity 0.
        if (!m_unitList || !ctx.quantityColumnSelected)
            detail.quantityEditable = false;
        else
            detail.quantityEditable = !(unitListHas(row->CODIGO) && row->QTDE == 0);
    }
    m_acceptedQuantity = row->QTDE;
    return detail;
}

Money SelectedProduct::otherRowsValue(int current) const
{
    const ProductRow& self = m_store.row(current);
    const int code = self.CODIGO.toInt();
    Money sum;
    for (int i = 0; i < m_store.count(); ++i) {
        const ProductRow& other = m_store.row(i);
        // This skips the current row, rows without a positive quantity and rows with the same
        // product code.
        if (i == current || other.QTDE <= 0 || other.CODIGO.toInt() == code)
            continue;
        // What the line adds to the order's total without ST, as the minimum is compared.
        sum += itemSubtotal(other.QTDE, other.PRECO, other.DESCONTO, Money(), false);
    }
    return sum;
}

bool SelectedProduct::checkCurrentQuantity(bool showMessages)
{
    const int current = m_store.current();
    if (current < 0)
        return true;
    ProductRow& row = m_store.row(current);
    // The quantity the order already holds was not typed here: its item is checked where items
    // are (the items grid, "Sair", "Exportar").
    if (row.QTDE > 0 && row.QTDE == row.QTDE_PEDIDA) {
        m_acceptedQuantity = row.QTDE;
        return true;
    }
    QuantityCheck check;
    check.quantity = row.QTDE;
    check.maximum = row.QTDE_MAX_PROD;
    check.multiple = row.MULTIPLO;
    check.code = row.CODIGO;
    check.description = row.DESCRICAO;
    // orderMinimum and otherLines are filled only for the relative rule, the only one that reads
    // them.
    if (m_directives.REGRA_LIMITE_PROD_VENDA == QLatin1String("R")) {
        check.orderMinimum = currentContext().orderMinimum;
        check.otherLines = otherRowsValue(current);
    }
    const auto refusal = checkQuantityRules(check, m_directives);
    if (!refusal) {
        m_acceptedQuantity = row.QTDE;
        return true;
    }
    // The quantity goes back to what the row held: an item the order already has is kept.
    row.QTDE = m_acceptedQuantity;
    m_store.rowChanged(current);
    if (showMessages) {
        // The showRefusal hook, when set, replaces the default dialog.
        if (showRefusal)
            showRefusal(*refusal);
        else
            showInvalidQuantity(*refusal);
    }
    return false;
}

bool SelectedProduct::leavingRow()
{
    // Any exception, even one from the quantity check, ends in true.
    try {
        // A refused quantity is the only case that keeps the selection on the row.
        if (!checkCurrentQuantity(true))
            return false;
        ProductRow* row = m_store.currentRow();
        if (!row)
            return true;
        // Keeps the unit list in step with the row. A product gets an entry with its sale unit
        // when it first gets a quantity. It loses that entry when its quantity returns to 0 in the
        // same unit.
        if (m_directives.TIPO_UNID_PROD == QLatin1String("M") && m_unitList) {
            const auto entry = std::find_if(m_unitList->begin(), m_unitList->end(),
                                            [&](const UnitListRow& r) { return r.CODIGO == row->CODIGO; });
            if (row->QTDE > 0 && entry == m_unitList->end())
                m_unitList->push_back({row->CODIGO, row->VENDA});
            else if (row->QTDE == 0 && entry != m_unitList->end() && entry->UNIDADE == row->VENDA)
                m_unitList->erase(entry);
        }
        if (m_directives.TIPO_PROGR == QLatin1String("F") && currentContext().panelVisible &&
            row->DESTACA_PROGR_FILHA == 1) {
            row->PROMO = -1;
            m_store.rowChanged(m_store.current());
        }
    } catch (...) {
        // Leaving a row is never blocked.
    }
    return true;
}

bool SelectedProduct::setQuantityText(const QString& text)
{
    const auto quantity = typedQuantity(text);
    // Text that typedQuantity does not read as a quantity changes nothing and returns false.
    if (!quantity)
        return false;
    setQuantity(*quantity);
    return true;
}

void SelectedProduct::setQuantity(int quantity)
{
    ProductRow* row = m_store.currentRow();
    if (!row)
        return;
    row->QTDE = quantity;
    m_store.rowChanged(m_store.current());
    quantityChanged();
}

void SelectedProduct::quantityChanged()
{
    const ProductRow* row = m_store.currentRow();
    // The quantityCleared hook runs only when the current row's quantity is 0.
    if (row && row->QTDE == 0 && quantityCleared)
        quantityCleared(*row);
}

} // namespace orders::pricing
