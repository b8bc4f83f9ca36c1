// The order window's header: the lookups of customer, branch, condition and terms, their keys
// and focus moves, the term promotions and the Kits button.
#include "orders/window/TFrmPedidos.h"

#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/kits/KitPurchase.h"
#include "orders/kitsui/TFrmListKits.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/promotions/TermPromotions.h"

#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "core/routines/TStr.h"
#include "orders/CustomerSearch.h"
#include "orders/Installments.h"
#include "orders/transmission/OrderTransmission.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/OrderDialogs.h"
#include "orders/window/TFrmPedidosParts.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/TFrmPesquisaForn.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace orders {

using window_parts::AllRows;
using window_parts::indexOf;

// --- header ----------------------------------------------------------------------------------------------

HeaderLookup* TFrmPedidos::lookup(HeaderRow row) const
{
    // indexOf maps the row to one of the five slots. The result is null when no lookup was built
    // for that row, and callers check for that.
    return m_lookups[indexOf(row)];
}

QPushButton* TFrmPedidos::rowButton(HeaderRow row) const
{
    return m_buttons[indexOf(row)];
}

// The focus moves only to a lookup that exists, is visible within the window and is enabled;
// otherwise the call does nothing.
void TFrmPedidos::focusRow(HeaderRow row)
{
    HeaderLookup* target = lookup(row);
    if (target && target->isVisibleTo(this) && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TFrmPedidos::focusChanged(QWidget* old, QWidget* now)
{
    // While FormActivate moves the focus (m_activating), no exit or entry runs. The same holds
    // once the window is closed or hidden.
    if (m_closed || !isVisible() || m_activating)
        return;
    // A message box, a drop-down list or another application taking the focus is no move inside
    // the window: the lookup keeps its state until the focus really goes elsewhere here.
    if (!old || !now || old->window() != this || now->window() != this)
        return;
    // A widget belongs to a row when it is that row's lookup or lies inside it, such as the
    // lookup's own editor. So focus moves inside one lookup count as no move.
    auto rowOf = [this](QWidget* w) -> std::optional<HeaderRow> {
        for (HeaderRow row : AllRows)
            if (HeaderLookup* l = lookup(row); l && (w == l || l->isAncestorOf(w)))
                return row;
        return std::nullopt;
    };
    const auto from = rowOf(old);
    const auto to = rowOf(now);
    // The exit of the row being left always runs before the entry of the new one, and moves within
    // the same row trigger neither.
    if (from && from != to)
        lookupExit(*from);
    // lookupExit may already have moved the focus (for example, to Branch). The entry runs only if
    // `now` still holds the focus, so that a stale target never gets its entry.
    if (to && to != from && QApplication::focusWidget() == now)
        lookupEnter(*to);
    // Back from the product list to the search box: what was typed there is committed. Closing
    // the product panel hides the grid first, so the focus may reach the box by way of another
    // control: quantities typed and not committed yet are committed then too.
    // The featured promotions wait for the first time the box takes the focus.
    if (now == m_edConsulta && m_gridProdutos
        && (old == m_gridProdutos || m_gridProdutos->isAncestorOf(old) || m_typedPending
            || m_session->PromoCheckPending))
        EdConsultaEnter();
}

// --- term promotions and kits ----------------------------------------------------------------------------

void TFrmPedidos::wireTermPromotions()
{
    connect(m_btnKits, &QPushButton::clicked, this, [this] { KitsButtonClick(); });
    // Items repriced for a new header keep the chosen term's promotional prices: they are laid
    // over the prices the repricing wrote.
    auto reprice = m_session->hooks().repriceItems;
    // The earlier hook is kept and run first. The term's promotional prices are then laid over
    // what it wrote, but only with a term chosen, RECALCULA_PRECO_PRAZO "S" and items in the
    // order.
    m_session->hooks().repriceItems = [this, reprice] {
        if (reprice)
            reprice();
        const auto term = m_session->rowValue(HeaderRow::Term);
        if (term && m_session->directives().RECALCULA_PRECO_PRAZO == u"S" && m_session->hasItems())
            ApplyTermPromoPrices(*term);
    };
}

void TFrmPedidos::ApplyTermPromoPrices(int term)
{
    promotions::TermPromotions promotions(*m_session, m_cipher);
    // When no price was written (zero), nothing is reloaded. Otherwise the item list is reopened
    // for the order's key, so that the grid shows the new prices, and the totals are recomputed.
    if (promotions.applyTermPromoPrices(term).written > 0) {
        m_session->items().reopen(m_session->orderKey());
        RecalcTotals();
    }
}

void TFrmPedidos::KitsButtonClick(const std::function<int(kits::TFrmListKits&)>& exec)
{
    runGuarded([&] {
        // ValidateHeader returns true when a header field is missing (already reported and
        // focused), so no kit is offered.
        if (ValidateHeader(true))
            return;
        if (!kits::kitPromotionsExist(*m_session)) {
            platform::ui::Dialogs::current().show(
                platform::ui::Message{kits::noKitsMessage(), QStringLiteral("Informação"), platform::ui::Icon::Warning});
            return;
        }
        ShowWaitBox(false, false, {});
        // The destructor hides the wait box on every way out of the lambda from here on, including
        // an exception leaving it.
        struct MaskOff
        {
            TFrmPedidos* window;
            ~MaskOff() { window->ShowWaitBox(true, false, {}); }
        } maskOff{this};
        kits::KitPurchase rules(*m_session, m_cipher, platform::os::Paths::resolve(u"receber\\tudo\\paramTessora.ini"));
        rules.loadKits();
        kits::ShowKitList(this, rules, exec);
        // The flag is set after the kit dialog whatever it returned, so the commit that
        // EdConsultaEnter runs next knows kit items came in.
        m_session->KitsJustBought = true;
        m_pinsereProd->hide();
        // The commit runs only when the search box can take the focus; otherwise the kit items
        // wait for the next time the box takes it.
        if (m_edConsulta->isVisible() && m_edConsulta->isEnabled()) {
            m_edConsulta->setFocus(Qt::OtherFocusReason);
            EdConsultaEnter();
        }
    });
}

void TFrmPedidos::lookupExit(HeaderRow row)
{
    // The count rises on every exit, even when the session's work inside runGuarded does not
    // finish.
    ++m_exitCount;
    runGuarded([&] {
        switch (row) {
        case HeaderRow::Customer:
            m_session->customerExit();
            break;
        case HeaderRow::Branch:
            m_session->branchExit();
            break;
        case HeaderRow::Condition:
            m_session->conditionExit();
            break;
        case HeaderRow::Term:
            m_session->termExit(false);
            break;
        case HeaderRow::Term2:
            m_session->termExit(true);
            break;
        }
    });
    // The header and footer are redrawn after each exit, because leaving one row can change what
    // the other rows list and enable.
    refreshHeader();
    refreshFooter();
    // The focus then advances. A filled customer with no branch yet goes on to Branch, and a
    // branch left on a stored order goes on to Condition. Every other exit leaves the focus where
    // the user put it.
    if (row == HeaderRow::Customer && !m_session->rowText(HeaderRow::Customer).isEmpty()
        && !m_session->rowValue(HeaderRow::Branch))
        focusRow(HeaderRow::Branch);
    else if (row == HeaderRow::Branch && !m_session->NewOrder)
        focusRow(HeaderRow::Condition);
}

void TFrmPedidos::lookupEnter(HeaderRow row)
{
    if (row == HeaderRow::Customer)
        return;
    // guard names a row above that must be filled first. The focus is sent back there instead of
    // opening this row.
    if (const auto up = m_session->guard(row)) {
        focusRow(*up);
        return;
    }
    // With the value above chosen, the list drops down at once.
    HeaderLookup* target = lookup(row);
    // The popup opens on the next turn of the event loop, after the focus change has settled. It
    // is skipped if the lookup lost the focus meanwhile. With `target` as the context, the call is
    // dropped if the lookup is destroyed first.
    if (target->count() > 0 && !target->currentKey())
        QTimer::singleShot(0, target, [target] {
            if (target->hasFocus())
                target->showPopup();
        });
}

void TFrmPedidos::chooseRow(HeaderRow row, int key)
{
    // Choosing the key already shown (same value, non-empty text) does nothing, so the session's
    // choice and its side effects are not repeated.
    if (m_session->rowValue(row) == key && !m_session->rowText(row).isEmpty())
        return;
    runGuarded([&] {
        switch (row) {
        case HeaderRow::Customer: m_session->chooseCustomer(key); break;
        case HeaderRow::Branch: m_session->chooseBranch(key); break;
        case HeaderRow::Condition:
            m_session->chooseCondition(key);
            m_session->conditionCloseUp();
            break;
        case HeaderRow::Term:
            m_session->chooseTerm(key);
            // Promotional prices are applied at once only when the search box is usable, the
            // directive is "S" and the order has items. Otherwise the repriceItems hook covers
            // them later.
            if (m_edConsulta->isVisible() && m_edConsulta->isEnabled()
                && m_session->directives().RECALCULA_PRECO_PRAZO == u"S" && m_session->hasItems())
                ApplyTermPromoPrices(key);
            break;
        case HeaderRow::Term2: m_session->chooseTerm2(key); break;
        }
    });
    // The header is redrawn even when the guarded choice did not finish, so the lookups show the
    // session's actual state.
    refreshHeader();
}

void TFrmPedidos::rowButtonClicked(HeaderRow row)
{
    // The button follows the same rule as entering the lookup: a missing row above takes the focus
    // instead.
    if (const auto up = m_session->guard(row)) {
        focusRow(*up);
        return;
    }
    focusRow(row);
    if (HeaderLookup* l = lookup(row); l && l->isEnabled())
        l->showPopup();
}

void TFrmPedidos::refreshLookup(HeaderRow row)
{
    HeaderLookup* l = lookup(row);
    platform::db::DataSet& list = m_session->list(row);
    QStringList titles;
    QList<QStringList> rows;
    QList<int> keys;
    int textColumn = 0;
    // Every record of the session's list is walked to build the rows and keys. The cursor is moved
    // back afterwards (only to a valid position), so the session's current record is unchanged.
    if (list.isOpen()) {
        const int position = list.position();
        const bool terms = row == HeaderRow::Term || row == HeaderRow::Term2;
        // Term lists are keyed by ID_PZ; the other lists are keyed by ID.
        const QString key = terms ? QStringLiteral("ID_PZ") : QStringLiteral("ID");
        for (int r = 0; r < list.recordCount(); ++r) {
            list.setPosition(r);
            keys.append(list.fieldByName(key).asInteger());
            switch (row) {
            case HeaderRow::Customer:
                rows.append({list.fieldByName(QStringLiteral("ID")).asString(), list.fieldByName(QStringLiteral("RAZAO")).asString(),
                             list.fieldByName(QStringLiteral("UF")).asString(), list.fieldByName(QStringLiteral("BAIRRO")).asString()});
                break;
            case HeaderRow::Branch: rows.append({list.fieldByName(QStringLiteral("RAZAO")).asString()}); break;
            case HeaderRow::Condition: rows.append({list.fieldByName(QStringLiteral("DESCRICAO")).asString()}); break;
            case HeaderRow::Term:
            case HeaderRow::Term2:
                rows.append({list.fieldByName(QStringLiteral("PZS")).asString(),
                             platform::os::Formats::money(list.fieldByName(QStringLiteral("MINIMO")).asMoney())});
                break;
            }
        }
        if (position >= 0 && position < list.recordCount())
            list.setPosition(position);
    }
    switch (row) {
    case HeaderRow::Customer:
        titles = {QStringLiteral("Código"), QStringLiteral("Razão social"), QStringLiteral("UF"), QStringLiteral("Bairro")};
        textColumn = 1;
        break;
    case HeaderRow::Branch: titles = {QStringLiteral("Empresa")}; break;
    case HeaderRow::Condition: titles = {QStringLiteral("Condição comercial")}; break;
    case HeaderRow::Term:
    case HeaderRow::Term2:
        // Term2's first column has no title. With TIPO_MIN "C", the minimum column is removed from
        // the titles and from every row.
        titles = {row == HeaderRow::Term ? QStringLiteral("Condição de pagamento") : QString(), QStringLiteral("Mínimo")};
        if (m_session->directives().TIPO_MIN == u"C") {
            titles.removeLast();
            for (QStringList& r : rows)
                r.removeLast();
        }
        break;
    }
    // The list is rebuilt only when it changed.
    QStringList signature;
    for (const QStringList& r : rows)
        signature.append(r.join(u'\x1f'));
    // Cells are joined with one separator character and rows with another, and the key count is
    // appended. For example, two rows {"30","10,00"} and {"60","20,00"} end in "2". setRows runs
    // only when this text or the item count differs from the stored property, so an unchanged list
    // keeps its items.
    const QString joined = signature.join(u'\x1e') + QString::number(keys.size());
    if (l->property("signature").toString() != joined || l->count() != rows.size()) {
        l->setRows(titles, rows, keys, textColumn);
        l->setProperty("signature", joined);
    }
    // The condition shows "code - description" once left.
    const QString text = m_session->rowText(row);
    // An empty row text means nothing is chosen, so no current key is set even if the session
    // still holds a value.
    l->setCurrentKey(text.isEmpty() ? std::nullopt : m_session->rowValue(row));
    // The chosen condition's item text is replaced by the session's row text.
    if (row == HeaderRow::Condition && l->currentIndex() >= 0)
        l->setItemText(l->currentIndex(), text);
}

void TFrmPedidos::refreshHeader()
{
    for (HeaderRow row : AllRows) {
        HeaderLookup* l = lookup(row);
        if (!l)
            continue;
        refreshLookup(row);
        // Each lookup and its button are enabled together from the session's rule for that row.
        const bool enabled = m_session->rowEnabled(row);
        l->setEnabled(enabled);
        if (QPushButton* b = rowButton(row))
            b->setEnabled(enabled);
    }
}

bool TFrmPedidos::ValidateHeader(bool active)
{
    // The session reports the first missing row, if any. The focus goes there, and true means
    // something is missing.
    const auto missing = m_session->validateHeader(active);
    if (missing)
        focusRow(*missing);
    return missing.has_value();
}

} // namespace orders
