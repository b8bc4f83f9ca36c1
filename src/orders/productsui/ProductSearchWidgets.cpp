/*
 * Connects a ProductSearch to concrete Qt widgets: the search box, the product panel with its
 * grid, the filter radios and the stock filter button. It answers the search's view calls by
 * showing, sizing, enabling and focusing those widgets. The constructor registers this object as
 * the search's view and fits the grid with a ProductGridModel and the quantity delegate. It also
 * routes header clicks, delegate closings and focus changes back into the model or the search.
 * Keys reach the object through its event filter on the box and the grid, and grid keys go to
 * productGridKey, whose action decides whether a key is swallowed, moved to the quantity column or
 * turned into a search. Message, wait, supplier and quantity-rule calls come in as optional
 * function members, and each is skipped when unset.
 */
#include "orders/productsui/ProductSearchWidgets.h"

#include "orders/products/ProductGridKeys.h"
#include "orders/productsui/ColumnChooser.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/SearchTextValidator.h"
#include "platform/os/Pause.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace orders {

// EdConsulta, PinsereProd and dbGridProdutos must be set because they are used without checks,
// while btnFiltra and panRadiosFiltro may be null and every use checks them.
ProductSearchWidgets::ProductSearchWidgets(ProductSearch& search, const core::TDiretivas& directives, Widgets widgets,
                                           QObject* parent)
    : QObject(parent), m_search(search), m_directives(directives), m_w(widgets), m_model(search.store(), directives)
{
    // From here on the search drives these widgets through the ProductSearchView methods below.
    m_search.setView(*this);
    m_w.EdConsulta->setValidator(new SearchTextValidator(m_w.EdConsulta));
    // The filter turns Enter in the box into searchEnter and runs the header check on printable
    // keys (see eventFilter).
    m_w.EdConsulta->installEventFilter(this);

    QTableView* grid = m_w.dbGridProdutos;
    grid->setModel(&m_model);
    // Only the QTDE column gets the quantity editor.
    grid->setItemDelegateForColumn(m_model.columnOf(QStringLiteral("QTDE")), &m_delegate);
    // AnyKeyPressed lets a typed key open the editor on the current cell, which gridKey's
    // TypeIntoQuantity relies on after moving the cursor to QTDE.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, ProductGridModel::InfoBk);
    grid->setPalette(palette);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    // Only the marker is set here, on DESCRICAO_COMPLETA descending; the model itself is not
    // sorted by this call.
    grid->horizontalHeader()->setSortIndicator(m_model.columnOf(QStringLiteral("DESCRICAO_COMPLETA")), Qt::DescendingOrder);
    // Widths and hidden state come from the model's column set-up, and a column not visible there
    // starts hidden.
    for (int c = 0; c < m_model.columnCount(); ++c) {
        grid->setColumnWidth(c, m_model.columns()[c].width);
        grid->setColumnHidden(c, !m_model.columns()[c].visible);
    }
    grid->installEventFilter(this);
    // The title arrow chooses among the columns the set-up shows (never one the directives hide).
    installTitleArrow(grid, [this, grid] {
        // Each offered entry carries the column, its header caption, its field and whether the
        // grid shows it now.
        QList<ColumnChooser::Column> offered;
        for (int c = 0; c < m_model.columnCount(); ++c)
            if (m_model.columns()[c].visible)
                offered.append({c, m_model.headerData(c, Qt::Horizontal).toString(), m_model.fieldAt(c),
                                !grid->isColumnHidden(c)});
        return offered;
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, grid](int column) {
        // The header flips its marker before it emits sectionClicked, so this order is the one the
        // click just chose.
        const Qt::SortOrder order = grid->horizontalHeader()->sortIndicatorOrder();
        // When the model refuses the column, the marker is cleared (-1) instead of staying on a
        // column the rows are not sorted by. On success the cursor goes to row 0 of the sorted
        // column.
        if (!m_model.sortByColumn(column, order))
            grid->horizontalHeader()->setSortIndicator(-1, order);
        else if (m_model.rowCount() > 0)
            grid->setCurrentIndex(m_model.index(0, column));
    });
    // Input the model refuses is reported as a message that is not on top, through the window's
    // message function.
    connect(&m_model, &ProductGridModel::inputRefused, this, [this](const QString& text, const QString& caption) {
        showMessage(text, caption, false);
    });
    // Enter in the quantity editor commits the value and then leaves the panel like Enter in the cell.
    connect(&m_delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Enter gives SubmitModelCache, and so does Esc, which the delegate turns into
                // Return. The call is queued so that quantityEntered runs after the value has been
                // posted and the editor has closed.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QMetaObject::invokeMethod(this, [this] { quantityEntered(); }, Qt::QueuedConnection);
            });
    // Whether the grid has the focus decides the full highlighting.
    connect(qApp, &QApplication::focusChanged, this, [this, grid](QWidget*, QWidget* now) {
        // now is null when focus leaves the application, and the grid then counts as unfocused;
        // focus on the open cell editor counts as grid focus because the editor is a child of the
        // grid.
        m_model.setGridFocused(now && (now == grid || grid->isAncestorOf(now)));
    });

    if (m_w.btnFiltra) {
        // The button starts disabled; setStockFilterButton enables it, and closeProductPanel
        // disables it again.
        m_w.btnFiltra->setEnabled(false);
        m_w.btnFiltra->setToolTip(m_search.stockFilter().hint());
        connect(m_w.btnFiltra, &QAbstractButton::clicked, this, [this] { m_search.stockFilterClick(); });
    }
    if (m_w.panRadiosFiltro) {
        connect(m_w.panRadiosFiltro, &ProductFilterPanel::radioPressed, this, [this](int kind) {
            QRadioButton* radio = m_w.panRadiosFiltro->radio(kind);
            // If no radio exists for the kind, an empty caption is passed.
            m_search.filterRadioClick(kind, radio ? radio->text() : QString());
        });
        // The initial radio follows the search's current kind, drawn in the model's link colour.
        m_w.panRadiosFiltro->selectRadio(m_search.currentKind(), m_model.linkColour());
    }
    // The panel starts hidden, and showProductPanel grows it open.
    m_w.PinsereProd->hide();
}

QString ProductSearchWidgets::searchText() const
{
    return m_w.EdConsulta->text();
}

void ProductSearchWidgets::setSearchText(const QString& text)
{
    m_w.EdConsulta->setText(text);
}

void ProductSearchWidgets::focusSearchBox()
{
    // A hidden or disabled box keeps the focus where it is.
    if (m_w.EdConsulta->isVisible() && m_w.EdConsulta->isEnabled())
        m_w.EdConsulta->setFocus();
}

void ProductSearchWidgets::showMessage(const QString& text, const QString& title, bool onTop)
{
    // Without a message function the message is dropped; the wait-box calls below behave the same
    // way.
    if (message)
        message(text, title, onTop);
}

void ProductSearchWidgets::showWaitBox(const QString& text)
{
    if (waitBox)
        waitBox(text);
}

void ProductSearchWidgets::hideWaitBox()
{
    if (hideWait)
        hideWait();
}

std::optional<QString> ProductSearchWidgets::showSupplierSearch()
{
    // Without a supplierSearch function the result is empty, the same as a cancelled search.
    return supplierSearch ? supplierSearch() : std::nullopt;
}

bool ProductSearchWidgets::productPanelVisible() const
{
    return m_w.PinsereProd->isVisible();
}

void ProductSearchWidgets::showProductPanel()
{
    QWidget* panel = m_w.PinsereProd;
    // An open panel is left at its height and is not animated again.
    if (panel->isVisible())
        return;
    // The panel grows in five steps of 54 with a pause between them, so from 1 it ends fixed at
    // 271 (55, 109, 163, 217, 271).
    panel->setFixedHeight(1);
    panel->show();
    for (int step = 0; step < 5; ++step) {
        panel->setFixedHeight(panel->height() + 54);
        platform::os::pause(5);
    }
}

void ProductSearchWidgets::closeProductPanelAtOnce()
{
    // The panel is parked at 20 while hidden; showProductPanel restarts from 1 in any case.
    m_w.PinsereProd->setFixedHeight(20);
    m_w.PinsereProd->hide();
}

void ProductSearchWidgets::closeProductPanel()
{
    QWidget* panel = m_w.PinsereProd;
    for (int step = 0; step < 5; ++step) {
        // The height is clamped at 1 so it never reaches zero or below, e.g. 271 goes to 217, 163,
        // 109, 55 and 1.
        panel->setFixedHeight(std::max(1, panel->height() - 54));
        platform::os::pause(5);
    }
    closeProductPanelAtOnce();
    if (m_w.btnFiltra)
        m_w.btnFiltra->setEnabled(false);
    focusSearchBox();
}

void ProductSearchWidgets::setProductGridEnabled(bool enabled)
{
    m_w.dbGridProdutos->setEnabled(enabled);
}

void ProductSearchWidgets::focusProductGrid()
{
    QTableView* grid = m_w.dbGridProdutos;
    if (grid->isVisible() && grid->isEnabled())
        grid->setFocus();
    // Without a current cell, row 0's description becomes current so keys have a row to act on;
    // this happens even when the grid could not take the focus.
    if (m_model.rowCount() > 0 && !grid->currentIndex().isValid())
        grid->setCurrentIndex(m_model.index(0, m_model.columnOf(QStringLiteral("DESCRICAO_COMPLETA"))));
}

void ProductSearchWidgets::focusProductQuantity()
{
    QTableView* grid = m_w.dbGridProdutos;
    if (!grid->isVisible() || !grid->isEnabled())
        return;
    grid->setFocus();
    // With no current cell row 0 is used; an empty grid leaves the cursor untouched.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (row < m_model.rowCount())
        grid->setCurrentIndex(m_model.index(row, m_model.columnOf(QStringLiteral("QTDE"))));
}

void ProductSearchWidgets::pointSortMarkerAtDescription()
{
    QHeaderView* header = m_w.dbGridProdutos->horizontalHeader();
    // The current direction is kept and only the marker's column moves.
    header->setSortIndicator(m_model.columnOf(QStringLiteral("DESCRICAO_COMPLETA")), header->sortIndicatorOrder());
}

void ProductSearchWidgets::showArrivedRows()
{
    showProductPanel();
    setProductGridEnabled(true);
    // Lets the panel and the arrived rows paint before the caller goes on, without handling user
    // input in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProductSearchWidgets::setFilterPanelEnabled(bool enabled)
{
    if (m_w.panRadiosFiltro)
        m_w.panRadiosFiltro->setFilterPanelEnabled(enabled);
}

void ProductSearchWidgets::selectFilterRadio(int kind)
{
    if (m_w.panRadiosFiltro)
        m_w.panRadiosFiltro->selectRadio(kind, m_model.linkColour());
}

void ProductSearchWidgets::setStockFilterButton(bool enabled, const QString& hint)
{
    if (!m_w.btnFiltra)
        return;
    m_w.btnFiltra->setEnabled(enabled);
    m_w.btnFiltra->setToolTip(hint);
}

void ProductSearchWidgets::postOpenQuantity()
{
    QTableView* grid = m_w.dbGridProdutos;
    const QModelIndex current = grid->currentIndex();
    // indexWidget also returns an editor opened in the cell, so a quantity still being typed is
    // written through the delegate, with empty text written as 0. Without an open editor nothing
    // is written.
    if (QWidget* editor = current.isValid() ? grid->indexWidget(current) : nullptr)
        m_delegate.setModelData(editor, &m_model, current);
}

void ProductSearchWidgets::quantityEntered()
{
    // Without a checkQuantityRules function the panel always closes.
    if (!checkQuantityRules || checkQuantityRules())
        closeProductPanel();
}

bool ProductSearchWidgets::gridKey(int key, const QString& text)
{
    QTableView* grid = m_w.dbGridProdutos;
    const QModelIndex current = grid->currentIndex();
    // With no current cell, productGridKey gets a null row.
    const ProductRow* row = current.isValid() ? &m_search.store().row(current.row()) : nullptr;
    const GridKeyResult result = productGridKey(key, text, row, m_model.fieldAt(current.column()), m_directives);
    switch (result.action) {
    // Pass hands the key on to the grid's own handling.
    case GridKeyAction::Pass:
        return false;
    case GridKeyAction::Drop:
        // Drop swallows the key and shows a message only when productGridKey supplied one.
        if (!result.message.isEmpty())
            showMessage(result.message, result.caption, false);
        return true;
    case GridKeyAction::MoveToQuantity:
        // The cursor moves to the same row's quantity cell without opening its editor.
        if (current.isValid() && grid->isVisible() && grid->isEnabled())
            grid->setCurrentIndex(m_model.index(current.row(), m_model.columnOf(QStringLiteral("QTDE"))));
        return true;
    case GridKeyAction::TypeIntoQuantity:
        // The grid opens the quantity cell's editor with the key, as on the quantity column.
        if (current.isValid())
            grid->setCurrentIndex(m_model.index(current.row(), m_model.columnOf(QStringLiteral("QTDE"))));
        // Returning false lets the same key reach the grid on the new cell.
        return false;
    case GridKeyAction::CheckQuantityAndClose:
        quantityEntered();
        return true;
    case GridKeyAction::WideSearch:
        m_search.wideSearch();
        return true;
    case GridKeyAction::ReferenceSearch:
        m_search.referenceSearch();
        return true;
    }
    // Reached only for an action the switch does not list.
    return false;
}

bool ProductSearchWidgets::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The box never receives Enter; it starts searchEnter(false) instead.
        if (watched == m_w.EdConsulta && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            m_search.searchEnter(false);
            return true;
        }
        // A character typed with the header incomplete: the header check says what is missing
        // and takes the user there (the character itself still reaches the box).
        if (watched == m_w.EdConsulta && !key->text().isEmpty() && key->text()[0].isPrint()
            && key->text() != QLatin1String("%") && m_search.validateHeader)
            m_search.validateHeader();
        if (watched == m_w.dbGridProdutos) {
            // Enter in the open quantity editor reaches the grid too. The editor posts its value
            // and closes first (its delegate does so once the key is through); the closing then
            // checks the rules and leaves the panel. Acting here already would check the old
            // quantity and close the panel under an editor still waiting to post.
            QWidget* focus = QApplication::focusWidget();
            // fromEditor is true when the focus is on a child of the grid rather than the grid
            // itself, which is the open cell editor.
            const bool fromEditor = focus && focus != m_w.dbGridProdutos && m_w.dbGridProdutos->isAncestorOf(focus);
            if (fromEditor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                return true;
            // Any other grid key goes through gridKey, and a true result stops it there.
            return gridKey(key->key(), key->text());
        }
    }
    // Other events, key releases among them, pass on unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace orders
