/*
 * Keeps the order's items for the items grid: load reads them through the session's item
 * statement, and row() overlays the one pending edit on the stored rows. A typed quantity goes
 * through quantityTyped, which recomputes discount and ST from a fresh read of the product and its
 * tiers, then waits as the pending row until post(). post() checks the quantity rules, then either
 * writes the item inside a savepoint and commits the session's work, or removes it. Both paths end
 * in afterChange, which reloads the rows, finds the current product again, reopens the session's
 * own item list when it is another object, and recalculates the totals.
 */
#include "orders/items/ItemList.h"
#include "core/directives/TDiretivas.h"

#include "core/cipher/PriceCipher.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/ItemWrite.h"
#include "orders/items/TextPrices.h"
#include "orders/items/TextPrices.h"
#include "orders/pricing/LocalST.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/pricing/QuantityRules.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricing/TierLoader.h"
#include "orders/products/QueryProducts.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/Formats.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace orders::items {

using platform::db::Field;
using platform::db::Statement;
using platform::os::Formats;

namespace {

using core::isSOrO;

// True only for a single ASCII digit; an empty text (a key with no character) or a longer text is
// never a digit.
bool isDigitText(const QString& text)
{
    return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

// Qt's key codes of the keys the rules name (kept here so that the list needs no widgets).
constexpr int KeyBackspace = 0x01000003;
constexpr int KeyReturn = 0x01000004;
constexpr int KeyEnter = 0x01000005;

} // namespace

// The cipher getter is called at each use, so the price cipher in force at the moment of a write
// or a tier load is the one applied.
ItemList::ItemList(OrderSession& session, std::function<const core::PriceCipher*()> cipher)
    : m_session(session), m_cipher(std::move(cipher))
{
}

ItemList::~ItemList() = default;

QString ItemList::kitEditMessage()
{
    return QStringLiteral("Não é possível alterar quantidade dos itens de kit na cesta de itens do pedido.\rOBS: É possível "
                          "alterar somente a quantidade do(s) KIT(s), na tela de seleção de kits.");
}

QString ItemList::kitDeleteMessage()
{
    return QStringLiteral("Não é possível excluir itens de kit.\rOBS: Somente o(s) kit(s) pode(m) ser excluido(s) à partir "
                          "da tela de lista de kits");
}

// Both must hold; a branch without ST hides it whatever USA_ST says.
bool ItemList::stApplies() const
{
    return m_session.BranchUsesST && isSOrO(m_session.directives().USA_ST);
}

void ItemList::refresh()
{
    reopen(m_session.orderKey());
}

bool ItemList::hasLine(int line) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [line](const ItemRow& r) { return r.CDLINHA == line; });
}

// The current row is copied before loading so it can be found again afterwards. Any pending edit
// is dropped here, so callers that must keep an edit across a reload save it first, as
// quantityTyped does.
void ItemList::reopen(const QString& orderKey)
{
    if (aboutToChange)
        aboutToChange();
    const bool had = m_current >= 0 && m_current < m_rows.size();
    const ItemRow previous = had ? m_rows[m_current] : ItemRow{};
    m_pending.reset();
    m_pendingRow = -1;
    try {
        load(orderKey);
    } catch (...) {
        // On a failed load the grid is told of an empty list rather than left showing rows that no
        // longer match m_rows, and the error still reaches the caller.
        m_rows.clear();
        m_current = -1;
        if (changed)
            changed();
        throw;
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    // The current row returns to the row with the same product, kit, bonus flag and unit; when
    // several match the last one wins, and with no match it stays on the first row.
    if (had) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].CD_PROD == previous.CD_PROD && m_rows[i].CD_KIT == previous.CD_KIT
                && m_rows[i].BONIFICADO == previous.BONIFICADO && m_rows[i].UNIDADE == previous.UNIDADE)
                m_current = i;
    }
    if (changed)
        changed();
}

void ItemList::load(const QString& key)
{
    m_rows.clear();
    // An empty key leaves the list empty without running the statement.
    if (key.isEmpty())
        return;
    auto& sessao = m_session.Sessao();
    sessao.startIfNeeded();
    Statement list(m_session.db(), sessao, m_session.statements().itemSelect);
    list.param(QStringLiteral("P_PEDIDO")).setString(key);
    list.param(QStringLiteral("P_PROMO")).setInteger(m_session.ItemsPromoArg);
    list.param(QStringLiteral("T_ITENS")).setString(m_session.ItemsKindArg);
    // Null columns read as 0, an empty text or a zero amount, so no row value is ever left unset.
    const auto integer = [](const Field* f) { return f->isNull() ? 0 : int(f->asInteger()); };
    const auto text = [](const Field* f) { return f->isNull() ? QString() : f->asString(); };
    const auto money = [](const Field* f) { return f->isNull() ? Money() : f->asMoney(); };
    // The fields are found by name once, at the first row, not for every value of every row:
    // the lookups showed in the reopening of a long order.
    struct Fields
    {
        const Field *ID_PEDIDO, *CD_PROD, *DESCRICAO, *CD_FORN, *FORNECEDOR, *UNIDADE, *PRECO, *DESCONTO, *ST,
            *BONIFICADO, *CD_KIT, *KIT, *QTDE, *PZ, *CHAVE, *ID_COND_ORIG, *CPRECO, *CDESCONTO, *CDLINHA, *MULTIPLO,
            *QTDE_MIN_PROD, *QTDE_MAX_PROD;
    };
    std::optional<Fields> f;
    for (list.execute(); !list.eof(); list.next()) {
        if (!f) {
            const auto field = [&list](const char* name) { return &list.fieldByName(QLatin1String(name)); };
            f = Fields{field("ID_PEDIDO"), field("CD_PROD"), field("DESCRICAO"), field("CD_FORN"), field("FORNECEDOR"),
                       field("UNIDADE"), field("PRECO"), field("DESCONTO"), field("ST"), field("BONIFICADO"),
                       field("CD_KIT"), field("KIT"), field("QTDE"), field("PZ"), field("CHAVE"), field("ID_COND_ORIG"),
                       field("CPRECO"), field("CDESCONTO"), field("CDLINHA"), field("MULTIPLO"), field("QTDE_MIN_PROD"),
                       field("QTDE_MAX_PROD")};
        }
        ItemRow r;
        r.ID_PEDIDO = text(f->ID_PEDIDO);
        r.CD_PROD = integer(f->CD_PROD);
        r.DESCRICAO = text(f->DESCRICAO);
        r.CD_FORN = integer(f->CD_FORN);
        r.FORNECEDOR = text(f->FORNECEDOR);
        // A blank unit becomes "UN", the same default ItemRow starts with, so units compare equal
        // in reopen and in the unit-mode removal.
        r.UNIDADE = text(f->UNIDADE).trimmed();
        if (r.UNIDADE.isEmpty())
            r.UNIDADE = QStringLiteral("UN");
        r.PRECO = money(f->PRECO);
        r.DESCONTO = money(f->DESCONTO);
        r.ST = money(f->ST);
        r.BONIFICADO = integer(f->BONIFICADO);
        // A null kit code maps to -1 so isKitItem is false; a kit code of 0 still counts as a kit
        // item.
        r.CD_KIT = f->CD_KIT->isNull() ? -1 : integer(f->CD_KIT);
        r.KIT = text(f->KIT);
        r.QTDE = integer(f->QTDE);
        r.PZ = integer(f->PZ);
        r.CHAVE = text(f->CHAVE);
        // Left unset when null, so writeItem does not bind ID_COND_ORIG for that item.
        if (!f->ID_COND_ORIG->isNull())
            r.ID_COND_ORIG = integer(f->ID_COND_ORIG);
        r.CPRECO = text(f->CPRECO);
        r.CDESCONTO = text(f->CDESCONTO);
        r.CDLINHA = integer(f->CDLINHA);
        r.MULTIPLO = integer(f->MULTIPLO);
        r.QTDE_MIN_PROD = integer(f->QTDE_MIN_PROD);
        r.QTDE_MAX_PROD = integer(f->QTDE_MAX_PROD);
        m_rows.append(r);
    }
}

// Only the index of the pending row shows the edited values; every other index reads the stored
// row.
const ItemRow& ItemList::row(int i) const
{
    if (m_pending && i == m_pendingRow)
        return *m_pending;
    return m_rows.at(i);
}

// VRLIQST stays empty and SUBTOTAL leaves out the ST when stApplies is false.
ItemValues ItemList::values(int i) const
{
    const ItemRow& r = row(i);
    ItemValues v;
    v.VRLIQ = pricing::netUnitPrice(r.PRECO, r.DESCONTO);
    const bool st = stApplies();
    if (st)
        v.VRLIQST = pricing::itemNetWithST(r.PRECO, r.DESCONTO, r.ST);
    v.SUBTOTAL = pricing::itemSubtotal(r.QTDE, r.PRECO, r.DESCONTO, r.ST, st);
    return v;
}

QString ItemList::displayText(int i, const QString& field) const
{
    // An index out of range, or a field name not listed below, gives an empty text.
    if (i < 0 || i >= count())
        return {};
    const ItemRow& r = row(i);
    if (field == u"CD_PROD")
        return QString::number(r.CD_PROD);
    if (field == u"DESCRICAO")
        return r.DESCRICAO;
    if (field == u"FORNECEDOR")
        return r.FORNECEDOR;
    if (field == u"KIT")
        return r.KIT.isEmpty() ? QStringLiteral("-----") : r.KIT;
    if (field == u"UNIDADE")
        return r.UNIDADE;
    // Money amounts as the totals count them (cut to cents); the discount is a percentage.
    if (field == u"PRECO")
        return Formats::formatFloat(u"###,##0.00", pricing::shownAmount(r.PRECO));
    // Only kit items have a bonus flag to show; items bought on their own show dashes.
    if (field == u"BONIFICADO") {
        if (!r.isKitItem())
            return QStringLiteral("-----");
        return r.BONIFICADO == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
    if (field == u"DESCONTO")
        return Formats::formatFloat(u"##0.00", r.DESCONTO);
    if (field == u"ST")
        return Formats::formatFloat(u"##0.00", pricing::shownAmount(r.ST));
    if (field == u"CDLINHA")
        return lineName ? lineName(r.CDLINHA) : QString();
    if (field == u"QTDE")
        return QString::number(r.QTDE);
    // The calculated values are worked out only for the last three fields, not for every cell.
    const ItemValues v = values(i);
    if (field == u"VRLIQ")
        return Formats::formatFloat(u"###,##0.00", v.VRLIQ);
    if (field == u"VRLIQST")
        return v.VRLIQST ? Formats::formatFloat(u"###,##0.00", *v.VRLIQST) : QString();
    if (field == u"SUBTOTAL")
        return Formats::formatFloat(u"###,##0.00", v.SUBTOTAL);
    return {};
}

// An index out of range falls back to the first row, or -1 on an empty list; with 3 rows,
// setCurrent(5) lands on row 0.
void ItemList::setCurrent(int i)
{
    m_current = (i >= 0 && i < count()) ? i : (count() > 0 ? 0 : -1);
}

// The scan runs from the last row up, and each non-kit row of the product replaces the earlier
// find. The result is the topmost non-kit row of the product, or, when all its rows are kit rows,
// the bottommost one.
bool ItemList::locateProduct(int product)
{
    int found = -1;
    for (int i = count() - 1; i >= 0; --i)
        if (m_rows[i].CD_PROD == product && (found < 0 || !m_rows[i].isKitItem()))
            found = i;
    if (found < 0)
        return false;
    m_current = found;
    return true;
}

ItemKeyAction ItemList::typingKey(bool quantityColumn, int key, const QString& character, int selectionLength,
                                  int editorLength) const
{
    // With no items every key is dropped, in any column.
    if (isEmpty())
        return ItemKeyAction::Drop;
    const bool enter = key == KeyReturn || key == KeyEnter;
    const bool digit = isDigitText(character);
    ItemKeyAction action = ItemKeyAction::Pass;
    if (quantityColumn) {
        // In the quantity column only digits, Enter and Backspace get through.
        if (!digit && !enter && key != KeyBackspace)
            return ItemKeyAction::Drop;
        // A fully selected seven-digit cell is replaced by the typed digit, so its length counts
        // as 0. With selection 7 and editor length 7, a digit gives ClearThenPass rather than
        // Drop.
        if (selectionLength == MaxQuantityDigits) {
            action = ItemKeyAction::ClearThenPass;
            editorLength = 0;
        }
        // Otherwise an eighth digit is dropped.
        if (digit && editorLength >= MaxQuantityDigits)
            return ItemKeyAction::Drop;
    }
    // Checked after the column rules, so a letter in the quantity column of a kit item is dropped
    // silently, while any key in another column of a kit item is refused with the message.
    if (m_current >= 0 && row(m_current).isKitItem())
        return ItemKeyAction::KitRefused;
    return action;
}

pricing::TierLoader& ItemList::tiers()
{
    // A shared loader always wins; the own one is built once, on first need, and kept for later
    // calls.
    if (m_sharedTiers)
        return *m_sharedTiers;
    if (!m_ownTiers)
        m_ownTiers = std::make_unique<pricing::TierLoader>(m_session.db(), m_session.Sessao(), m_session.directives(),
                                                           [this](Money value) { return encipher(value); });
    return *m_ownTiers;
}

QString ItemList::encipher(Money value) const
{
    // Without a cipher getter the number is enciphered with a null cipher.
    return encipherItemNumber(m_cipher ? m_cipher() : nullptr, value);
}

// Reads the item's product through the product query procedure, by code and unit. Header values
// that are not set go as 0, the result is read for a quantity of 1, and no row gives nullopt.
std::optional<ProductRow> ItemList::readProduct(const ItemRow& item)
{
    auto& sessao = m_session.Sessao();
    sessao.startIfNeeded();
    Statement query(m_session.db(), sessao, core::procedureContract(core::Procedure::SP_CONSULTA_PRODUTO).selectAll());
    auto& p = query.params();
    p.byName("P_PEDIDO").setString(item.ID_PEDIDO);
    p.byName("P_CLIENTE").setInteger(m_session.rowValue(HeaderRow::Customer).value_or(0));
    p.byName("P_COD_EMPRESA").setInteger(m_session.rowValue(HeaderRow::Branch).value_or(0));
    p.byName("P_COD_CONDICAO").setInteger(m_session.rowValue(HeaderRow::Condition).value_or(0));
    p.byName("P_ID_PZ").setInteger(m_session.rowValue(HeaderRow::Term).value_or(0));
    p.byName("P_TIPO").setInteger(0);
    p.byName("P_TEXTO").setString(QString::number(item.CD_PROD));
    p.byName("P_UNID").setString(item.UNIDADE);
    p.byName("P_ITENS_PEDIDO").setInteger(0);
    p.byName("P_OPCAO").setInteger(0);
    query.execute();
    if (query.eof())
        return std::nullopt;
    ProductResultReader reader(m_session.directives());
    reader.bind(query);
    ProductResultReader::Extras extras;
    ProductRow row = reader.read(query, Money::fromInteger(1), extras);
    query.close();
    return row;
}

// The price is never changed here; the discount and ST start again from the product's standard
// ones, and a tier that matches overrides them.
void ItemList::recompute(ItemRow& item, int quantity)
{
    const core::TDiretivas& d = m_session.directives();
    item.QTDE = quantity;
    // A quantity of 0 only marks the item for removal when the edit is posted.
    if (quantity <= 0)
        return;
    const std::optional<ProductRow> product = readProduct(item);
    // When the product is no longer found, only the quantity changes.
    if (!product)
        return;
    item.DESCONTO = product->DESCTOPADR;
    item.ST = product->ST_BKP;
    // Outside mode "P" the loader's cache is reset, so the tiers are read again for this customer,
    // condition, term and quantity.
    if (d.TIPO_PROGR != u"P") {
        pricing::TierLoader& loader = tiers();
        loader.resetCache();
        pricing::TierRequest request;
        request.customer = m_session.rowValue(HeaderRow::Customer).value_or(0);
        request.branch = m_session.rowValue(HeaderRow::Branch).value_or(0);
        request.condition = m_session.rowValue(HeaderRow::Condition).value_or(0);
        request.term = m_session.rowValue(HeaderRow::Term).value_or(0);
        request.product = item.CD_PROD;
        request.stock = product->ESTOQUE;
        request.startDiscount = product->DESCTOPADR;
        pricing::TierItem tier;
        tier.QTDE = quantity;
        tier.PRECOPADR = item.PRECO;
        tier.DESCONTO = item.DESCONTO;
        if (loader.loadItem(tier, request, *product)) {
            item.DESCONTO = tier.DESCONTO;
            if (tier.ST)
                item.ST = *tier.ST;
        }
    } else {
        const pricing::TierHit hit = pricing::tierForQuantity(*product, quantity, product->ST_BKP, d);
        if (hit.found) {
            item.DESCONTO = hit.discount;
            if (hit.st)
                item.ST = *hit.st;
        }
    }
    // When ST is not progressive, it is recomputed locally from the final discount and price,
    // replacing any ST a tier gave.
    if (d.ST_PROGR != u"S" && isSOrO(d.USA_ST))
        item.ST = pricing::computeLocalST(pricing::TaxParameters::of(*product, product->STFIX, -1), item.DESCONTO,
                                          item.PRECO)
                      .ST;
}

void ItemList::quantityTyped(const QString& text)
{
    // Nothing happens without a valid current row, or on a kit item.
    if (m_current < 0 || m_current >= count() || row(m_current).isKitItem())
        return;
    bool ok = false;
    int quantity = text.trimmed().toInt(&ok);
    // A non-numeric or empty text counts as 0, which removes the item when it is posted.
    if (!ok)
        quantity = 0;
    // A pending edit on another row is posted first. That reloads the rows, so the target is found
    // again by product; if it is gone and its old index is past the end, the typing is dropped.
    if (m_pending && m_pendingRow != m_current) {
        const int target = m_current;
        const int product = m_rows.at(target).CD_PROD;
        post();
        if (!locateProduct(product) && target >= count())
            return;
    }
    // The product list goes first (the window commits what it still holds before emptying it,
    // which reads the items again: the edit in progress is taken over).
    if (quantity > 0 && emptyProductList) {
        // Kept because emptying the product list may reload the items, and reopen drops the
        // pending edit.
        const std::optional<ItemRow> keep = m_pending;
        const int product = row(m_current).CD_PROD;
        emptyProductList();
        // When the edit did not survive on the same product, the product is found again and the
        // kept edit is put back on its new row; when the product is gone, the typed quantity is
        // lost.
        if (!m_pending || m_pendingRow != m_current || row(m_current).CD_PROD != product) {
            if (!locateProduct(product))
                return;
            m_pending = keep;
            m_pendingRow = keep ? m_current : -1;
        }
    }
    // Each keystroke builds on the pending copy, so a price already in the edit carries over.
    ItemRow edited = m_pending ? *m_pending : m_rows.at(m_current);
    recompute(edited, quantity);
    m_pending = edited;
    m_pendingRow = m_current;
}

void ItemList::cancel()
{
    m_pending.reset();
    m_pendingRow = -1;
}

bool ItemList::checkQuantityRules(bool showMessages)
{
    if (m_current < 0 || m_current >= count())
        return true;
    const ItemRow& item = row(m_current);
    pricing::QuantityCheck check;
    check.quantity = item.QTDE;
    check.maximum = item.QTDE_MAX_PROD;
    check.multiple = item.MULTIPLO;
    check.code = QString::number(item.CD_PROD);
    check.description = item.DESCRICAO;
    // Without an orderMinimum callback the minimum is a zero amount.
    check.orderMinimum = orderMinimum ? orderMinimum() : Money();
    // Other rows of the same product, kit rows included, are left out of the order's other lines;
    // pending values count, and the ST never does.
    for (int i = 0; i < count(); ++i) {
        const ItemRow& other = row(i);
        if (i != m_current && other.QTDE > 0 && other.CD_PROD != item.CD_PROD)
            check.otherLines += pricing::itemSubtotal(other.QTDE, other.PRECO, other.DESCONTO, other.ST, false);
    }
    const auto refusal = pricing::checkQuantityRules(check, m_session.directives());
    if (!refusal)
        return true;
    if (showMessages) {
        if (showRefusal)
            showRefusal(*refusal);
        else
            pricing::showInvalidQuantity(*refusal);
    }
    return false;
}

bool ItemList::post()
{
    if (!m_pending)
        return true;
    // The current row moves back to the edited one, and the item is copied before cancel() clears
    // the pending value.
    m_current = m_pendingRow;
    const ItemRow item = *m_pending;
    if (item.QTDE <= 0) {
        cancel();
        removeItem(item);
        // The neighbouring product is taken before the reload, from the old row indices.
        afterChange(productAfter(m_current));
        return true;
    }
    // A refused edit is dropped and nothing is written; the rule has already shown its message.
    if (!checkQuantityRules()) {
        cancel();
        return false;
    }
    cancel();
    writeItem(item);
    afterChange(item.CD_PROD);
    return true;
}

// Prefers the row below, then the row above. Removing index 2 of 3 rows gives row 1's product, and
// a list of one row gives -1.
int ItemList::productAfter(int removed) const
{
    if (removed + 1 < count())
        return m_rows[removed + 1].CD_PROD;
    if (removed > 0 && removed - 1 < count())
        return m_rows[removed - 1].CD_PROD;
    return -1;
}

void ItemList::writeItem(const ItemRow& item)
{
    const core::TDiretivas& d = m_session.directives();
    auto& sessao = m_session.Sessao();
    sessao.startIfNeeded();
    {
        // A refused write undoes itself only: other work of the session that waits for its
        // commit (a new term's promotional prices) stays, and goes with the next commit.
        platform::db::SavepointGuard write(sessao);
        // The statement is chosen by the directives, and the parameters it may lack (ST, UNIDADE,
        // OLD_UNIDADE) are bound only when it has them.
        Statement update(m_session.db(), sessao, orderWindowItemUpdate(d));
        update.param(QStringLiteral("QTDE")).setInteger(item.QTDE);
        if (d.pricesEnciphered()) {
            // The price is not read again: its enciphered text goes back exactly as stored.
            update.param(QStringLiteral("CPRECO")).setString(item.CPRECO);
            update.param(QStringLiteral("CDESCONTO")).setString(encipher(item.DESCONTO));
        } else {
            update.param(QStringLiteral("PRECO")).setMoney(item.PRECO);
            update.param(QStringLiteral("DESCONTO")).setMoney(item.DESCONTO);
        }
        if (auto* p = update.params().find(QStringLiteral("ST")))
            p->setMoney(item.ST);
        if (auto* p = update.params().find(QStringLiteral("UNIDADE")))
            p->setString(item.UNIDADE);
        // The old unit is bound to the item's own unit, so the update finds the row by it and
        // never changes it.
        if (auto* p = update.params().find(QStringLiteral("OLD_UNIDADE")))
            p->setString(item.UNIDADE);
        if (item.ID_COND_ORIG)
            update.param(QStringLiteral("ID_COND_ORIG")).setInteger(*item.ID_COND_ORIG);
        update.param(QStringLiteral("OLD_ID_PEDIDO")).setString(item.ID_PEDIDO);
        update.param(QStringLiteral("OLD_CD_PROD")).setInteger(item.CD_PROD);
        update.execute();
        // The working copy is rebuilt inside the same savepoint, so the update and the refreshed
        // plain values stay together or go together; release is reached only when neither threw.
        if (d.pricesEnciphered())
            ItemCommit(m_session, m_cipher ? m_cipher() : nullptr).rewriteTextPrices(false);
        write.release();
    }
    // The commit comes after the savepoint is released, so it also carries other waiting work of
    // the session.
    m_session.commitWork();
}

void ItemList::removeItem(const ItemRow& item)
{
    // The removal helper is created on the first removal and reused after that.
    if (!m_removal)
        m_removal = std::make_unique<pricing::OwnItemRemoval>(m_session.db(), m_session.Sessao());
    // The unit goes to the removal only in unit mode "M"; in any other mode an empty unit is
    // passed.
    const bool unitMode = m_session.directives().TIPO_UNID_PROD == u"M";
    m_removal->remove(item.ID_PEDIDO, item.CD_PROD, unitMode ? item.UNIDADE : QString());
}

// A product of -1, or one no longer in the list, leaves the current row where the reload put it,
// corrected into range.
void ItemList::afterChange(int product)
{
    refresh();
    if (product < 0 || !locateProduct(product))
        setCurrent(m_current);
    // When the session's item list is another object, it is reopened too, so both show the same
    // items; the totals come last, after both reloads.
    if (&m_session.items() != this)
        m_session.items().reopen(m_session.orderKey());
    if (recalcTotals)
        recalcTotals();
}

bool ItemList::removeCurrent()
{
    if (m_current < 0 || m_current >= count())
        return false;
    // Kit items cannot be deleted here; the message is shown and the list is left untouched.
    if (row(m_current).isKitItem()) {
        platform::ui::error(kitDeleteMessage(), kitDeleteCaption());
        return false;
    }
    // A pending edit is dropped, and the stored row, not the pending values, identifies the item
    // to remove.
    cancel();
    const ItemRow item = m_rows.at(m_current);
    removeItem(item);
    afterChange(productAfter(m_current));
    return true;
}

} // namespace orders::items
