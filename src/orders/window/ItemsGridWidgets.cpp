/*
 * Drives the items grid: a table model maps each configured column's field to the item list's
 * texts and makes only the quantity of a non-kit item editable, and a delegate sets the grid up
 * and owns the quantity line editor and its keys. The list pushes bulk changes through its
 * aboutToChange/changed callbacks, which reset the model and move the grid's current cell to the
 * list's current row; the grid's current cell in turn sets the list's current row. Typed
 * quantities reach the list on every edit and are written by post, from setData, Enter or closing
 * the editor; Delete removes the current item and Escape cancels the pending edit.
 */
#include "orders/window/ItemsGridWidgets.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QHash>
#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace orders {

namespace {

// The tax columns show only for a branch that uses ST (the titles then fixed); otherwise their
// titles are empty and their values not drawn.
bool taxColumn(const QString& field)
{
    // Both tax fields share the visibility and sizing rules below.
    return field == u"ST" || field == u"VRLIQST";
}

QString taxTitle(const QString& field)
{
    return field == u"ST" ? QStringLiteral("ST") : QStringLiteral("Vr.liq.+ST");
}

// The widths of the columns, in pixels (others keep the default).
int columnWidth(const QString& field)
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("CD_PROD"), 54},  {QStringLiteral("DESCRICAO"), 210}, {QStringLiteral("FORNECEDOR"), 110},
        {QStringLiteral("KIT"), 136},     {QStringLiteral("PRECO"), 53},      {QStringLiteral("BONIFICADO"), 33},
        {QStringLiteral("DESCONTO"), 62}, {QStringLiteral("ST"), 35},         {QStringLiteral("VRLIQST"), 62},
        {QStringLiteral("CDLINHA"), 50},  {QStringLiteral("SUBTOTAL"), 62},   {QStringLiteral("QTDE"), 10}};
    // 0 means no designed width; the constructor then sizes the column from its title alone.
    return widths.value(field, 0);
}

bool rightAligned(const QString& field)
{
    static const QStringList fields = {QStringLiteral("CD_PROD"), QStringLiteral("PRECO"),  QStringLiteral("DESCONTO"),
                                       QStringLiteral("VRLIQ"),   QStringLiteral("ST"),     QStringLiteral("VRLIQST"),
                                       QStringLiteral("SUBTOTAL"), QStringLiteral("QTDE")};
    // Also decides the money columns for sizing: all of these but CD_PROD, QTDE and DESCONTO.
    return fields.contains(field);
}

} // namespace

// --- model -------------------------------------------------------------------------------------------------

ItemsGridModel::ItemsGridModel(items::ItemList& list, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_columns(std::move(columns))
{
}

int ItemsGridModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_list.count();
}

int ItemsGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int ItemsGridModel::columnOf(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == field)
            return c;
    // -1 when the field is not configured; callers test for it before using the column.
    return -1;
}

QString ItemsGridModel::fieldAt(int column) const
{
    // Out-of-range columns give an empty field, which matches none of the special cases in data,
    // flags or setData.
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

QVariant ItemsGridModel::data(const QModelIndex& index, int role) const
{
    // Rows past the list's count yield no data in any role.
    if (!index.isValid() || index.row() >= m_list.count())
        return {};
    const QString field = fieldAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Tax values are blanked, not removed, so column positions stay the same whether or not ST
        // applies.
        if (taxColumn(field) && !m_list.stApplies())
            return QString();
        return m_list.displayText(index.row(), field);
    case Qt::EditRole:
        // The editor reads the raw quantity number; every other column its display text.
        return field == u"QTDE" ? QVariant(m_list.row(index.row()).QTDE) : QVariant(m_list.displayText(index.row(), field));
    case Qt::ForegroundRole:
        return QBrush(m_list.row(index.row()).isKitItem() ? Qt::blue : QApplication::palette().color(QPalette::WindowText));
    case Qt::TextAlignmentRole:
        if (field == u"BONIFICADO")
            return int(Qt::AlignCenter);
        // BONIFICADO is centred, the rest right or left by rightAligned, all vertically centred.
        return int((rightAligned(field) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole:
        if (field == u"CDLINHA" || field == u"FORNECEDOR") {
            QFont font;
            font.setPointSize(8);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        return field == u"DESCRICAO" ? QVariant(m_list.displayText(index.row(), field)) : QVariant();
    default:
        return {};
    }
}

QVariant ItemsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString& field = m_columns[section].field;
    if (role == Qt::DisplayRole) {
        if (taxColumn(field))
            return m_list.stApplies() ? taxTitle(field) : QString();
        return m_columns[section].title;
    }
    if (role == Qt::TextAlignmentRole)
        return int((rightAligned(field) && field != u"QTDE" ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // UserRole exposes the column's field name through the header.
    if (role == Qt::UserRole)
        return m_columns[section].field;
    return {};
}

Qt::ItemFlags ItemsGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only QTDE of a non-kit item is editable, matching the kit refusal in the key handling.
    if (index.isValid() && index.row() < m_list.count() && fieldAt(index.column()) == u"QTDE"
        && !m_list.row(index.row()).isKitItem())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ItemsGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Any other role or column is refused and the list is left untouched.
    if (role != Qt::EditRole || !index.isValid() || fieldAt(index.column()) != u"QTDE")
        return false;
    bool done = false;
    // done becomes true only if post is reached and returns true.
    platform::ui::guarded([&] {
        m_list.setCurrent(index.row());
        const QString text = value.toString();
        // The text is retyped unless it already is this row's pending edit; e.g. row 2 being
        // edited with quantity 5 and text " 5" goes straight to post.
        if (!m_list.editing() || m_list.editingRow() != index.row()
            || QString::number(m_list.row(index.row()).QTDE) != text.trimmed())
            m_list.quantityTyped(text);
        done = m_list.post();
    });
    // A failed post redraws the row from the list's values.
    if (!done)
        rowChanged(index.row());
    return done;
}

void ItemsGridModel::rowChanged(int row)
{
    // Signals every column of the row, first to last.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- the grid ----------------------------------------------------------------------------------------------

ItemsGridWidgets::ItemsGridWidgets(items::ItemList& list, QTableView* grid, QList<GridColumn> columns, QObject* parent)
    : QStyledItemDelegate(parent), m_list(list), m_grid(grid), m_model(new ItemsGridModel(list, columns, this))
{
    // Bulk changes of the list become a model reset, so attached views re-read every row.
    m_list.aboutToChange = [this] { m_model->beginChange(); };
    m_list.changed = [this] {
        m_model->endChange();
        // After the reset the grid's current cell follows the list's current row, keeping the
        // current column, or column 0 when none was current.
        if (m_list.current() >= 0 && m_grid->currentIndex().row() != m_list.current()) {
            const int column = std::max(0, m_grid->currentIndex().column());
            m_grid->setCurrentIndex(m_model->index(m_list.current(), column));
        }
    };
    m_grid->setModel(m_model);
    for (int c = 0; c < columns.size(); ++c)
        m_grid->setColumnHidden(c, !columns[c].visible);
    const int quantity = m_model->columnOf(QStringLiteral("QTDE"));
    if (quantity >= 0)
        m_grid->setItemDelegateForColumn(quantity, this);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    m_grid->setFont(font);
    QFont titles(QStringLiteral("Tahoma"));
    titles.setPixelSize(13);
    m_grid->horizontalHeader()->setFont(titles);
    m_grid->horizontalHeader()->setFixedHeight(20);
    // The quantity, last, keeps its narrow width; the description takes what the others leave.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    // Each column at least as wide as its title in the title font (the designed widths were
    // measured for a narrower type and cut "%Desconto" and "Vr.liq.+ST"); a tax column by the
    // title it shows once the branch uses ST; a money column also as wide as a value of five
    // digits before the comma (a short title such as "ST" cut its values).
    const QFontMetrics titleMetrics(titles);
    // Width of "99.999,99" in the cell font plus 12 pixels of padding.
    const int moneyWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("99.999,99")) + 12;
    for (int c = 0; c < columns.size(); ++c) {
        const QString& field = columns[c].field;
        const QString title = taxColumn(field) ? taxTitle(field) : columns[c].title;
        const int designed = columnWidth(field);
        // Money columns are the right-aligned ones except product code, quantity and discount.
        const bool money = rightAligned(field) && field != u"CD_PROD" && field != u"QTDE" && field != u"DESCONTO";
        const int needed = std::max(titleMetrics.horizontalAdvance(title) + 12, money ? moneyWidth : 0);
        // A column with a designed width gets the larger of it and the needed width; one without
        // is widened only when it needs more than the default section size, e.g. PRECO (53) rises
        // to the money width if that is larger.
        if (designed || needed > m_grid->horizontalHeader()->defaultSectionSize())
            m_grid->setColumnWidth(c, std::max(designed, needed));
        // QTDE is set again to at least 40 pixels, overriding its designed 10.
        if (field == u"QTDE")
            m_grid->setColumnWidth(c, std::max(40, needed));
    }
    if (const int description = m_model->columnOf(QStringLiteral("DESCRICAO")); description >= 0)
        m_grid->horizontalHeader()->setSectionResizeMode(description, QHeaderView::Stretch);
    m_grid->setEnabled(true);
    // The delegate filters the grid's own keys, besides the editors the base delegate already
    // filters.
    m_grid->installEventFilter(this);
    // Focus is watched application-wide to catch the grid gaining focus from another widget.
    connect(qApp, &QApplication::focusChanged, this, &ItemsGridWidgets::focusChanged);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { m_list.setCurrent(now.row()); });
}

bool ItemsGridWidgets::isQuantityColumn(int column) const
{
    return m_model->fieldAt(column) == u"QTDE";
}

void ItemsGridWidgets::syncCurrent()
{
    // With no current cell the list's current row is left as it is.
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_list.setCurrent(current.row());
}

QWidget* ItemsGridWidgets::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("dbGridItensEditor"));
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Pasted text meets the same limits as typed keys: digits only, at most seven.
    editor->setMaxLength(items::ItemList::MaxQuantityDigits);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), editor));
    // The connection captures the row, the list and the model, not the delegate.
    const int row = index.row();
    items::ItemList& list = m_list;
    ItemsGridModel* model = m_model;
    // Every change of the text recomputes the item for it; nothing is written until it is posted.
    connect(editor, &QLineEdit::textEdited, editor, [&list, model, row](const QString& text) {
        platform::ui::guarded([&] {
            list.setCurrent(row);
            list.quantityTyped(text);
        });
        // Redraws the row the list is editing, or the captured row when no edit is pending.
        model->rowChanged(list.editing() ? list.editingRow() : row);
    });
    // Kept so the event filter and enterPressed recognise this editor; the QPointer clears itself
    // when the editor is destroyed.
    m_editor = editor;
    return editor;
}

void ItemsGridWidgets::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    // A modified editor keeps the user's text when the view pushes data to it again, such as after
    // a row redraw.
    if (line->isModified())
        return;
    // The raw quantity is shown selected, so the first key typed replaces it.
    line->setText(QString::number(index.data(Qt::EditRole).toInt()));
    line->selectAll();
}

void ItemsGridWidgets::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    // Reset on each commit; a commit that is skipped counts as successful.
    m_lastPostOk = true;
    // An editor that was only opened and left changes nothing.
    if (!line->isModified() && !m_list.editing())
        return;
    m_lastPostOk = model->setData(index, line->text(), Qt::EditRole);
}

void ItemsGridWidgets::focusChanged(QWidget* old, QWidget* now)
{
    // A widget counts as in the grid if it is the grid or a descendant such as the cell editor;
    // typed quantities are committed only when focus comes from outside the grid within the same
    // window and the callback is set.
    auto inGrid = [this](QWidget* w) { return w && (w == m_grid || m_grid->isAncestorOf(w)); };
    // Whatever the product list still holds becomes items before the basket is worked on.
    if (inGrid(now) && old && !inGrid(old) && old->window() == m_grid->window() && commitTypedQuantities)
        commitTypedQuantities();
}

bool ItemsGridWidgets::eventFilter(QObject* watched, QEvent* event)
{
    // The grid itself is watched for its keys only. The delegate's own filter is for its editor:
    // given the grid, it took the grid for an editor and, at every focus loss or Esc, handed
    // the view a "commit" and a "close" of an editor that view never opened.
    if (watched == m_grid)
        return event->type() == QEvent::KeyPress
            && gridKey(static_cast<QKeyEvent*>(event)->key(), static_cast<QKeyEvent*>(event)->text());
    // Key presses in the cell editor are handled here; every other event, including the editor's
    // commit and close on focus loss, goes to the base delegate filter.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto* line = qobject_cast<QLineEdit*>(watched); line && line == m_editor) {
            // editorKey returning true swallows the key.
            if (editorKey(line, key->key(), key->text()))
                return true;
            // Escape cancels the list's pending edit and redraws the current row, then still
            // reaches the base filter, which closes the editor.
            if (key->key() == Qt::Key_Escape) {
                m_list.cancel();
                m_model->rowChanged(m_grid->currentIndex().row());
            }
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool ItemsGridWidgets::gridKey(int key, const QString& text)
{
    // The list's current row is brought to the grid's current cell before any key acts on it.
    syncCurrent();
    if (key == Qt::Key_Delete) {
        // Delete on an empty list is swallowed and does nothing.
        if (m_list.isEmpty())
            return true;
        // The key is consumed whether or not the removal succeeds.
        platform::ui::guarded([&] { m_list.removeCurrent(); });
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        return true;
    }
    // Backspace and printable characters count as typing; arrows, Tab and other keys go on to the
    // view.
    const bool typing = key == Qt::Key_Backspace || (!text.isEmpty() && text[0].isPrint());
    if (!typing)
        return false;
    const items::ItemKeyAction action =
        m_list.typingKey(isQuantityColumn(m_grid->currentIndex().column()), key, text, 0, 0);
    switch (action) {
    case items::ItemKeyAction::Drop:
        return true;
    case items::ItemKeyAction::KitRefused:
        // Typing into a kit item shows the list's refusal message and swallows the key.
        platform::ui::error(items::ItemList::kitEditMessage(), items::ItemList::kitEditCaption());
        return true;
    case items::ItemKeyAction::Pass:
    case items::ItemKeyAction::ClearThenPass:
        // Both let the key through to the view, which opens the editor with it.
        return false;
    }
    return false;
}

bool ItemsGridWidgets::editorKey(QLineEdit* editor, int key, const QString& text)
{
    syncCurrent();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        return true;
    }
    const bool typing = key == Qt::Key_Backspace || (!text.isEmpty() && text[0].isPrint());
    if (!typing)
        return false;
    const items::ItemKeyAction action =
        m_list.typingKey(true, key, text, int(editor->selectedText().size()), int(editor->text().size()));
    switch (action) {
    case items::ItemKeyAction::Drop:
        return true;
    case items::ItemKeyAction::KitRefused:
        platform::ui::error(items::ItemList::kitEditMessage(), items::ItemList::kitEditCaption());
        return true;
    case items::ItemKeyAction::ClearThenPass:
        // The editor is emptied before the key is inserted, so the key starts a new number.
        editor->clear();
        return false;
    case items::ItemKeyAction::Pass:
        return false;
    }
    return false;
}

void ItemsGridWidgets::enterPressed()
{
    // Re-entry is blocked while one Enter is being handled, and an empty list ignores Enter.
    if (m_inEnter || m_list.isEmpty())
        return;
    m_inEnter = true;
    bool posted = true;
    // Three cases: an open editor is closed and its text posted; a pending edit without an editor
    // is posted; otherwise only the list's quantity rules are checked.
    if (QLineEdit* editor = m_editor; editor && editor->isVisible()) {
        // The cell closes first, then its text is posted (which reads the list again).
        const QString text = editor->text();
        // Text, modified flag and index are read before closeEditor, which may destroy the editor.
        const bool modified = editor->isModified();
        const QModelIndex index = m_grid->currentIndex();
        // The closed cell commits nothing more when it loses the focus.
        editor->removeEventFilter(this);
        // NoHint: the close moves to no other cell and commits nothing by itself.
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Same rule as setModelData: an unmodified editor with no pending edit posts nothing and
        // counts as posted.
        if (modified || m_list.editing())
            posted = m_model->setData(index, text, Qt::EditRole);
        // A failed post discards the pending edit.
        if (!posted)
            m_list.cancel();
    } else if (m_list.editing()) {
        platform::ui::guarded([&] { posted = m_list.post(); });
    } else {
        platform::ui::guarded([&] { posted = m_list.checkQuantityRules(); });
    }
    m_inEnter = false;
    // enterDone runs only after a successful post or quantity check.
    if (posted && enterDone)
        enterDone();
}

} // namespace orders
