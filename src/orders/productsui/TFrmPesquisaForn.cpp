/*
 * Supplier search dialog: SupplierListModel shows the dialog's SupplierList as a code column and a
 * description column, and it is reset wholesale after each load, filter or sort. The dialog fills
 * the list through LoadSuppliers or setRows, narrows it as the box is edited and sorts it on title
 * clicks, and each of these puts the cursor on the first row's description. The event filter moves
 * between the box and the grid. Enter or a double click on a row stores that row's description and
 * accepts the dialog. ShowSupplierSearch runs one modal dialog and returns the stored name only
 * when the dialog was accepted.
 */
#include "orders/productsui/TFrmPesquisaForn.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace orders {

QVariant SupplierListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows give an empty value, and only the display role carries data.
    if (!index.isValid() || index.row() >= m_list.count())
        return {};
    const SupplierRow& row = m_list.row(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QVariant(row.COD_FORN) : QVariant(row.DESCRICAO);
    return {};
}

QVariant SupplierListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Código") : QStringLiteral("Descrição");
    return QAbstractTableModel::headerData(section, orientation, role);
}

TFrmPesquisaForn::TFrmPesquisaForn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPesquisaForn"));
    setWindowTitle(QStringLiteral("Pesquisa Fornecedores"));
    resize(600, 400);
    m_label = new QLabel(QStringLiteral("Pesquisa:"), this);
    m_label->setObjectName(QStringLiteral("lblDescricao"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edConsulta"));
    QFont big = m_edit->font();
    big.setPointSize(14);
    big.setBold(true);
    m_edit->setFont(big);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgForn"));
    m_grid->setModel(&m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // The code keeps its width and the description takes the rest of the grid's width, whatever
    // that is: with a list longer than the grid, the vertical scroll bar narrows the grid below
    // the two columns' designed 80 + 490 pixels, and a description fixed at 490 pixels (a
    // stretched last section does not shrink below the size it was given) had the grid scrolled
    // sideways to show the current description, hiding the codes.
    m_grid->horizontalHeader()->setMinimumSectionSize(20);
    m_grid->setColumnWidth(0, 80);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_grid);

    // The text as it stands after any change (typed, pasted or deleted) narrows the list.
    connect(m_edit, &QLineEdit::textEdited, this, &TFrmPesquisaForn::FilterSuppliers);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmPesquisaForn::titleClicked);
    m_edit->installEventFilter(this);
    m_grid->installEventFilter(this);
}

void TFrmPesquisaForn::LoadSuppliers(platform::db::Connection& db, platform::db::Transaction& sessao, int customer,
                                     int branch, int condition, int term)
{
    m_list.load(db, sessao, customer, branch, condition, term);
    // The reset makes the view drop its old rows before the cursor is set.
    m_model.refresh();
    if (!m_list.isEmpty())
        m_grid->setCurrentIndex(m_model.index(0, 1));
}

void TFrmPesquisaForn::setRows(std::vector<SupplierRow> rows)
{
    m_list.setRows(std::move(rows));
    m_model.refresh();
    if (!m_list.isEmpty())
        m_grid->setCurrentIndex(m_model.index(0, 1));
}

void TFrmPesquisaForn::setLightCaption(bool light)
{
    // false leaves the label as it is and does not clear an earlier white style.
    if (light)
        m_label->setStyleSheet(QStringLiteral("color: white"));
}

void TFrmPesquisaForn::FilterSuppliers(const QString& text)
{
    // With nothing loaded, typing leaves the list and the grid untouched.
    if (m_list.totalCount() == 0)
        return;
    m_list.filter(text);
    m_model.refresh();
    if (!m_list.isEmpty())
        m_grid->setCurrentIndex(m_model.index(0, 1));
}

void TFrmPesquisaForn::choose()
{
    const QModelIndex current = m_grid->currentIndex();
    // Without a current row nothing is chosen, and the dialog stays open.
    if (m_list.isEmpty() || !current.isValid())
        return;
    // The name (DESCRICAO) is handed back, not the code.
    m_chosen = m_list.row(current.row()).DESCRICAO;
    accept();
}

void TFrmPesquisaForn::titleClicked(int column)
{
    if (m_list.isEmpty())
        return;
    // Each click flips the order whatever the column: the first click sorts descending, the next
    // ascending, even if it lands on the other column.
    m_descending = !m_descending;
    m_list.sortBy(column == 0 ? QStringLiteral("COD_FORN") : QStringLiteral("DESCRICAO"), m_descending);
    m_grid->horizontalHeader()->setSortIndicator(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_model.refresh();
    // After a sort the cursor returns to the first row.
    m_grid->setCurrentIndex(m_model.index(0, 1));
}

bool TFrmPesquisaForn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_edit) {
        // Down or Enter moves into the grid and keeps the current row, with no current row (-1)
        // clamped to row 0.
        if ((key == Qt::Key_Down || enter) && !m_list.isEmpty()) {
            m_grid->setFocus();
            m_grid->setCurrentIndex(m_model.index(std::max(0, m_grid->currentIndex().row()), 1));
            return true;
        }
        return enter; // Enter never ends the dialog from the edit
    }
    if (watched == m_grid && !m_list.isEmpty()) {
        const int row = m_grid->currentIndex().row();
        if (enter) {
            choose();
            return true;
        }
        // Up on the first row, or with no current row, returns to the box.
        if (key == Qt::Key_Up && row <= 0) {
            m_edit->setFocus();
            return true;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // Left and Right jump to the first and last row instead of changing columns.
            m_grid->setCurrentIndex(m_model.index(key == Qt::Key_Left ? 0 : m_list.count() - 1, 1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> ShowSupplierSearch(QWidget* parent, platform::db::Connection& db, platform::db::Transaction& sessao,
                                          int customer, int branch, int condition, int term, bool lightCaption)
{
    TFrmPesquisaForn dialog(parent);
    // The dialog takes the parent's palette, so the light caption is meant for the parent's
    // colours.
    if (parent)
        dialog.setPalette(parent->palette());
    dialog.setLightCaption(lightCaption);
    dialog.LoadSuppliers(db, sessao, customer, branch, condition, term);
    // Any end other than accept (Esc, closing the window) gives an empty result.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace orders
