/*
 * Builds and runs the kit purchase dialog's widgets over a KitPurchase: a caption bar, the kit
 * grid, a product caption bar, the product grid and the two buttons. Kit rows are drawn from
 * KitPurchase::kits() by refreshKitRow, and moving the kit cursor calls showKit, which loads that
 * kit's products into the lower grid. Typed quantities reach typeQuantity through itemChanged,
 * which passes them to KitPurchase::setQuantity and redraws the row. m_filling keeps the dialog's
 * own writes to cells from being taken as typing. Confirmar, Sair\Cancelar, Esc and the title
 * bar's close all wait for KitPurchase's confirm or cancel before the dialog closes.
 */
#include "orders/kitsui/TFrmListKits.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/WindowFit.h"

#include <QHash>
#include <QSet>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCloseEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orders::kits {

namespace {

// Every field not in the list counts as numeric, so a field this list does not know is
// right-aligned; for example "QTDE" is numeric and "ESTQT" is not.
bool isNumeric(const QString& field)
{
    static const QStringList text = {QStringLiteral("DESCRICAO"), QStringLiteral("FORN"), QStringLiteral("VALIDADEPROD"),
                                     QStringLiteral("BONIFICADO"), QStringLiteral("ESTQT")};
    return !text.contains(field);
}

// The names, cut at their designed widths and shown whole in their hints.
bool isName(const QString& field)
{
    return field == u"DESCRICAO" || field == u"FORN";
}

// The widths the grids' columns are laid out with (0: the grid's own).
int columnWidth(const QString& gridName, const QString& field)
{
    // A field missing from its grid's table, such as "QTDE" in the kit grid, gives 0, and the
    // grid's default width stays.
    static const QHash<QString, int> kits = {{QStringLiteral("DESCRICAO"), 330}};
    static const QHash<QString, int> products = {
        {QStringLiteral("DESCRICAO"), 326}, {QStringLiteral("FORN"), 181},       {QStringLiteral("BONIFICADO"), 49},
        {QStringLiteral("QTDE_PROM"), 58},  {QStringLiteral("PRECO"), 79},       {QStringLiteral("PERC_DESC"), 79},
        {QStringLiteral("PRECO_PROM"), 72}, {QStringLiteral("ST"), 63},          {QStringLiteral("VRLIQST"), 72},
        {QStringLiteral("ESTQ"), 61},       {QStringLiteral("ESTQT"), 61},       {QStringLiteral("VRTOT"), 71},
        {QStringLiteral("QTDE_PROPORCIONAL"), 60}};
    // Any grid name other than "DbgLstKits" uses the products table.
    return (gridName == u"DbgLstKits" ? kits : products).value(field, 0);
}

// Creates an empty table with one column per GridColumn, in the same order, so column c always
// matches columns[c]. A hidden column stays in the table rather than being left out, which keeps
// that match. Each header item keeps its field name under Qt::UserRole, which the constructor
// reads back to find the designed widths.
QTableWidget* grid(const QString& name, const QList<GridColumn>& columns, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(columns.size()), parent);
    t->setObjectName(name);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    t->setFont(font);
    QFont titles(QStringLiteral("Tahoma"));
    titles.setPixelSize(13);
    t->horizontalHeader()->setFont(titles);
    QPalette palette = t->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1)); // clInfoBk
    t->setPalette(palette);
    for (int c = 0; c < columns.size(); ++c) {
        auto* title = new QTableWidgetItem(columns[c].title);
        title->setData(Qt::UserRole, columns[c].field);
        if (isNumeric(columns[c].field))
            title->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setHorizontalHeaderItem(c, title);
        t->setColumnHidden(c, !columns[c].visible);
        if (const int width = columnWidth(name, columns[c].field); width > 0)
            t->setColumnWidth(c, width);
    }
    return t;
}

// The quantity cell's editor: digits only, at most four of them; while it is open the dialog
// knows a kit row is being edited.
class QuantityEditor : public QStyledItemDelegate
{
public:
    QuantityEditor(std::function<void(bool)> editing, QObject* parent)
        : QStyledItemDelegate(parent), m_editing(std::move(editing))
    {
    }
    // The delegate's default editor for a text cell is a QLineEdit; when it is one, the validator
    // keeps it to 0 through 9999. Reporting true here disables Confirmar while the editor is open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new QIntValidator(0, 9999, line));
        m_editing(true);
        return editor;
    }
    // Reports false before the editor goes, which enables Confirmar again.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        m_editing(false);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    std::function<void(bool)> m_editing;
};

// Plain text, so that a caption taken from the screen texts shows as typed and is never read as
// rich text.
QLabel* bar(const QString& name, const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFixedHeight(25);
    label->setAutoFillBackground(true);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// The column lists are copied from the rules once, so every column index used later stays fixed
// for the dialog's life.
TFrmListKits::TFrmListKits(KitPurchase& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_rules(rules),
      m_kitColumns(rules.kitColumns()), m_productColumns(rules.productColumns())
{
    setObjectName(QStringLiteral("frmListKits"));
    resize(1039, 505);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_panCabLstKit = bar(QStringLiteral("panCabLstKit"), rules.listCaption().value_or(QStringLiteral("Lista de Kits")),
                         QStringLiteral("background: #C0DCC0; color: navy; font-weight: bold; font-size: 13px"), this);
    page->addWidget(m_panCabLstKit);
    m_kits = grid(QStringLiteral("DbgLstKits"), m_kitColumns, this);
    // Any key or F2 opens the quantity editor, and a double click does not. The event filter
    // installed next sees those key presses first.
    m_kits->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_kits->installEventFilter(this);
    // The titles' colours by style sheet, their type as the header's own font, which the
    // header measures the titles with.
    m_kits->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: #808080; color: white }"));
    page->addWidget(m_kits, 1);

    auto* products = new QWidget(this);
    products->setObjectName(QStringLiteral("panCabLstPrdKit"));
    products->setFixedHeight(25);
    products->setAutoFillBackground(true);
    products->setStyleSheet(QStringLiteral("background: palette(highlight)"));
    auto* productsLine = new QHBoxLayout(products);
    productsLine->setContentsMargins(4, 0, 4, 0);
    m_label2 = new QLabel(rules.productsCaption().value_or(QStringLiteral("Produtos do kit:")), products);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setStyleSheet(QStringLiteral("color: palette(highlighted-text); font-weight: bold"));
    m_lblDescKit = new QLabel(products);
    m_lblDescKit->setObjectName(QStringLiteral("lblDescKit"));
    m_lblDescKit->setTextFormat(Qt::PlainText);
    m_lblDescKit->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold"));
    productsLine->addWidget(m_label2);
    productsLine->addWidget(m_lblDescKit, 1);
    page->addWidget(products);

    m_products = grid(QStringLiteral("dbgPrdKit"), m_productColumns, this);
    m_products->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page->addWidget(m_products, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("panCompraKit"));
    buttons->setFixedHeight(45);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 4, 0, 4);
    auto* left = new QWidget(buttons);
    auto* leftLine = new QHBoxLayout(left);
    leftLine->setContentsMargins(0, 0, 8, 0);
    leftLine->addStretch(1);
    m_btnConfCompra = new QPushButton(QStringLiteral("      &Confirmar         "), left);
    m_btnConfCompra->setObjectName(QStringLiteral("btnConfCompra"));
    m_btnConfCompra->setFixedSize(141, 37);
    m_btnConfCompra->setAutoDefault(false);
    leftLine->addWidget(m_btnConfCompra);
    m_panBtnCancel = new QWidget(buttons);
    m_panBtnCancel->setObjectName(QStringLiteral("panBtnCancel"));
    auto* rightLine = new QHBoxLayout(m_panBtnCancel);
    rightLine->setContentsMargins(8, 0, 0, 0);
    m_btnCancela = new QPushButton(QStringLiteral("    &Sair\\Cancelar      "), m_panBtnCancel);
    m_btnCancela->setObjectName(QStringLiteral("btnCancela"));
    m_btnCancela->setFixedSize(141, 37);
    m_btnCancela->setAutoDefault(false);
    rightLine->addWidget(m_btnCancela);
    rightLine->addStretch(1);
    line->addWidget(left, 1);
    line->addWidget(m_panBtnCancel);
    page->addWidget(buttons);

    connect(m_btnConfCompra, &QPushButton::clicked, this, &TFrmListKits::confirmClicked);
    connect(m_btnCancela, &QPushButton::clicked, this, &TFrmListKits::cancelClicked);
    // Only the new current row is taken from the signal; showKit then reloads the product grid for
    // that row.
    connect(m_kits, &QTableWidget::currentCellChanged, this, [this](int row) { showKit(row); });
    // itemChanged also fires for the dialog's own setText calls, which m_filling screens out. Text
    // that is not a number, such as an emptied cell, makes refreshKitRow write the stored quantity
    // back.
    connect(m_kits, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != quantityColumn())
            return;
        bool ok = false;
        const int typed = item->text().trimmed().toInt(&ok);
        if (ok)
            typeQuantity(item->row(), typed);
        else
            refreshKitRow(item->row());
    });

    // "Confirmar" waits while a quantity is being typed.
    if (const int column = quantityColumn(); column >= 0)
        m_kits->setItemDelegateForColumn(column, new QuantityEditor(
                                                     [this](bool editing) { m_btnConfCompra->setEnabled(!editing); }, this));

    // The designed widths: a name is cut at its column's (whole in its hint); a value such as a
    // large purchase's total in the grids' large type widens its column, and the description
    // gives way so that the last columns stay in view.
    for (QTableWidget* grid : {m_kits, m_products}) {
        QHash<int, int> designed;
        QSet<int> names;
        int description = -1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString field = grid->horizontalHeaderItem(c)->data(Qt::UserRole).toString();
            if (const int width = columnWidth(grid->objectName(), field); width > 0)
                designed.insert(c, width);
            if (isName(field))
                names.insert(c);
            if (field == u"DESCRICAO")
                description = c;
        }
        // Passes the designed widths by column index, the name columns, and the description's
        // column (-1 when the grid has none).
        platform::ui::keepDesignedWidths(grid, designed, names, description);
        // Tab goes on to the next control, never from cell to cell.
        grid->setTabKeyNavigation(false);
    }
    // The rows must exist before setCurrentCell: moving to row 0 fires currentCellChanged, and
    // showKit(0) loads the first kit's products. With no kits the title stays unset and the
    // product grid stays empty.
    fillKits();
    if (!m_rules.kits().isEmpty()) {
        setWindowTitle(QStringLiteral("Pedido: ") + m_rules.kits().first().ID_PEDIDO);
        m_kits->setCurrentCell(0, quantityColumn());
    }
}

// Returns -1 when the kit columns have no QTDE; then no quantity editor is installed.
int TFrmListKits::quantityColumn() const
{
    for (int c = 0; c < m_kitColumns.size(); ++c)
        if (m_kitColumns[c].field == u"QTDE")
            return c;
    return -1;
}

// m_filling is set around the fill so that the cells' setText calls never reach typeQuantity.
void TFrmListKits::fillKits()
{
    m_filling = true;
    m_kits->setRowCount(int(m_rules.kits().size()));
    for (int r = 0; r < m_rules.kits().size(); ++r)
        refreshKitRow(r);
    m_filling = false;
}

// Saves and restores m_filling instead of clearing it, so a call from fillKits leaves the flag set
// for the rows still to come. A row's items are created on the first call and reused after that.
void TFrmListKits::refreshKitRow(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    const Kit& kit = m_rules.kits()[row];
    for (int c = 0; c < m_kitColumns.size(); ++c) {
        const QString& field = m_kitColumns[c].field;
        auto* item = m_kits->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            m_kits->setItem(row, c, item);
        }
        item->setText(m_rules.kitText(kit, field));
        if (isName(field))
            item->setToolTip(item->text());
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (field == u"QTDE")
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (isNumeric(field))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A kit with a quantity above 0 gets the button colour; a kit at 0 goes back to the
        // default background.
        item->setBackground(kit.QTDE > 0 ? palette().button() : QBrush());
    }
    m_filling = filling;
}

// A row outside the list is ignored. setQuantity's result is not checked, because the row is
// redrawn from the stored kit either way: a refused quantity shows the previous value again.
void TFrmListKits::typeQuantity(int row, int quantity)
{
    if (row < 0 || row >= m_rules.kits().size())
        return;
    m_rules.setQuantity(row, quantity);
    refreshKitRow(row);
    // The product grid is redrawn only when this kit is under the cursor, because productText
    // takes the kit and so can show values based on its quantity.
    if (row == m_currentRow)
        showKit(row);
}

// The product grid and m_current are cleared before the load, so when the load does not assign
// m_current the grid shows no rows. The load runs inside platform::ui::guarded.
void TFrmListKits::showKit(int row)
{
    m_currentRow = row;
    m_products->setRowCount(0);
    m_current.clear();
    if (row < 0 || row >= m_rules.kits().size()) {
        m_lblDescKit->clear();
        return;
    }
    const Kit& kit = m_rules.kits()[row];
    m_lblDescKit->setText(kit.DESCRICAO);
    platform::ui::guarded([&] { m_current = m_rules.loadKitProducts(kit.CD_KIT); });
    m_products->setRowCount(int(m_current.size()));
    for (int r = 0; r < m_current.size(); ++r) {
        const KitProduct& p = m_current[r];
        for (int c = 0; c < m_productColumns.size(); ++c) {
            const QString& field = m_productColumns[c].field;
            auto* item = new QTableWidgetItem(m_rules.productText(kit, p, field));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Free products in blue.
            item->setForeground(p.BONIFICADO == 1 ? QBrush(Qt::blue) : QBrush(Qt::black));
            if (isName(field))
                item->setToolTip(item->text());
            if (field == u"BONIFICADO")
                item->setTextAlignment(Qt::AlignCenter);
            else if (isNumeric(field))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_products->setItem(r, c, item);
        }
    }
}

// Only key presses on the kit grid while the quantity column is current are checked.
bool TFrmListKits::eventFilter(QObject* watched, QEvent* event)
{
    // A blocked kit takes no key in its quantity cell: each one tells why.
    if (watched == m_kits && event->type() == QEvent::KeyPress && m_kits->currentColumn() == quantityColumn()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Esc lead elsewhere: no typing.
        const bool typing = (!key->text().isEmpty() && key->text()[0].isPrint()) || key->key() == Qt::Key_F2;
        // Returning true consumes the key before the editor opens. isKitAllowed is asked with
        // showMessage, so each refused key shows the message again.
        if (typing && !m_rules.isKitAllowed(m_kits->currentRow(), true))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The cancel panel takes half the dialog's width, and the left panel, with its stretch, takes the
// rest, so the two buttons meet at the middle.
void TFrmListKits::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The constructor calls resize(1039, 505) before this panel is created, so the pointer can
    // still be null here.
    if (m_panBtnCancel)
        m_panBtnCancel->setFixedWidth(width() / 2);
}

// Accepts only when KitPurchase::confirm says the dialog may close; otherwise it stays open with
// the typed quantities.
void TFrmListKits::confirmClicked()
{
    if (m_rules.confirm())
        accept();
}

void TFrmListKits::cancelClicked()
{
    if (m_rules.cancel())
        reject();
}

// QKeySequence::Cancel is Esc. Accepting the event and returning keeps QDialog's own Esc handling,
// a plain reject, from running.
void TFrmListKits::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves as "Sair\Cancelar" does: the purchase is dropped only once the user says so.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ignoring the event when cancel() refuses keeps the dialog open.
void TFrmListKits::closeEvent(QCloseEvent* event)
{
    if (!m_rules.cancel()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The dialog lives on the stack with the order window as parent. When there is an order window,
// the width becomes that window's width less 5 and the height stays the 505 set by the
// constructor. exec's return value is not used.
void ShowKitList(QWidget* orderWindow, KitPurchase& rules, const std::function<int(TFrmListKits&)>& exec)
{
    TFrmListKits dialog(rules, orderWindow);
    if (orderWindow)
        dialog.resize(orderWindow->width() - 5, dialog.height());
    if (exec)
        exec(dialog);
    else
        dialog.exec();
}

} // namespace orders::kits
