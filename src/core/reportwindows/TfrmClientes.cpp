/*
 * A modal dialog for choosing all customers, or some of the customers that have titles, together
 * with an overdue-only flag. Choosing Selecionar loads the grid from the database once per dialog.
 * Rows are added to a ClientSelection, which refuses duplicates, and the list widget is rebuilt
 * from that selection after each change. Keys typed in the grid build a prefix search for the
 * current column, which moves the cursor and is echoed in the label. Enter in the grid adds the
 * current row, and Enter in the list removes the current entry. Each show clears the selection,
 * the searches and every choice.
 */
#include "core/reportwindows/TfrmClientes.h"

#include "core/database/Database.h"
#include "platform/db/Statement.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace core {

namespace {

// Lists each customer that has at least one title, once. The code is cast to text and ordered as
// text, so "10" sorts before "9", and the grid's prefix search compares codes as strings.
const QString PegaClientes = QStringLiteral("SELECT distinct cast(C.cod_cli as varchar(1000)) as codigo, C.razao as clientes\n"
                                            "  FROM titulos t, CLIENTE C  \n"
                                            "WHERE T.cod_cli = C.cod_cli\n"
                                            "  ORDER BY 1");

} // namespace

TfrmClientes::TfrmClientes(platform::db::Connection& db, platform::db::Transaction& sessao, const QColor& colour, bool lightFonts,
                           QWidget* parent)
    : QDialog(parent), m_db(db), m_sessao(sessao)
{
    setObjectName(QStringLiteral("frmClientes"));
    setWindowTitle(QStringLiteral("Escolher Cliente"));
    resize(640, 480);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    // Without auto-fill the dialog would not paint its Window colour as background.
    setAutoFillBackground(true);

    m_chkSelect = new QRadioButton(QStringLiteral("Selecionar"), this);
    m_chkSelect->setObjectName(QStringLiteral("chkSelect"));
    m_chkTodos = new QRadioButton(QStringLiteral("Todos"), this);
    m_chkTodos->setObjectName(QStringLiteral("chkTodos"));
    m_chkVencidos = new QCheckBox(QStringLiteral("Somente títulos vencidos"), this);
    m_chkVencidos->setObjectName(QStringLiteral("chkVencidos"));
    m_btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    m_btnGerar->setObjectName(QStringLiteral("btnGerar"));
    m_btnGerar->setAutoFillBackground(true);
    m_btnGerar->setPalette(QPalette());
    auto* group = new QGroupBox(QStringLiteral("Clientes"), this);
    m_dbgClientes = new QTableWidget(0, 2, group);
    m_dbgClientes->setObjectName(QStringLiteral("dbgClientes"));
    m_dbgClientes->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    m_dbgClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With single selection, Adicionar and Enter each act on the current row only.
    m_dbgClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgClientes->horizontalHeader()->setStretchLastSection(true);
    m_dbgClientes->verticalHeader()->hide();
    // The filter receives the grid's key presses for the typed search and for Enter, which adds
    // the row.
    m_dbgClientes->installEventFilter(this);
    m_lblProcura = new QLabel(QStringLiteral("Procurar por: "), group);
    m_lblProcura->setObjectName(QStringLiteral("lblProcura"));
    m_btnAdd = new QPushButton(QStringLiteral("Adicionar"), group);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnRem = new QPushButton(QStringLiteral("Remover"), group);
    m_btnRem->setObjectName(QStringLiteral("btnRem"));
    m_btnLim = new QPushButton(QStringLiteral("Limpar"), group);
    m_btnLim->setObjectName(QStringLiteral("btnLim"));
    m_lstClientes = new QListWidget(group);
    m_lstClientes->setObjectName(QStringLiteral("lstClientes"));
    // The filter makes Enter in the chosen list remove the current entry.
    m_lstClientes->installEventFilter(this);
    // Only the captions on the coloured background turn white; the grid, the list and the buttons
    // keep their colours.
    if (lightFonts) {
        for (QWidget* w : std::initializer_list<QWidget*>{group, m_lblProcura, m_chkSelect, m_chkTodos, m_chkVencidos}) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, Qt::white);
            w->setPalette(p);
        }
    }

    auto* inner = new QGridLayout(group);
    inner->addWidget(m_lblProcura, 0, 0, 1, 3);
    inner->addWidget(m_dbgClientes, 1, 0, 1, 3);
    inner->addWidget(m_btnAdd, 2, 0);
    inner->addWidget(m_btnRem, 2, 1);
    inner->addWidget(m_btnLim, 2, 2);
    inner->addWidget(m_lstClientes, 3, 0, 1, 3);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_chkSelect, 0, 0);
    layout->addWidget(m_chkTodos, 0, 1);
    layout->addWidget(m_chkVencidos, 0, 2);
    layout->addWidget(group, 1, 0, 1, 3);
    layout->addWidget(m_btnGerar, 2, 2);

    connect(m_chkTodos, &QRadioButton::clicked, this, [this] { SetPickerControlsEnabled(false); });
    // Selecionar enables picking, unchecks and disables the overdue box, then loads the grid
    // inside platform::ui::guarded.
    connect(m_chkSelect, &QRadioButton::clicked, this, [this] {
        SetPickerControlsEnabled(true);
        platform::ui::guarded([this] { pegaClientes(); });
    });
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmClientes::btnAddClick);
    connect(m_dbgClientes, &QTableWidget::cellDoubleClicked, this, &TfrmClientes::btnAddClick);
    connect(m_btnRem, &QPushButton::clicked, this, &TfrmClientes::btnRemClick);
    connect(m_lstClientes, &QListWidget::itemDoubleClicked, this, &TfrmClientes::btnRemClick);
    connect(m_btnLim, &QPushButton::clicked, this, &TfrmClientes::btnLimClick);
    connect(m_btnGerar, &QPushButton::clicked, this, &TfrmClientes::btnGerarClick);
    // The typed search is reset only when the column changes. The search itself moves the cursor
    // within the same column, so it keeps its text.
    connect(m_dbgClientes, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int previousColumn) {
        if (column == previousColumn)
            return;
        m_nameSearch.clear();
        m_codeSearch.clear();
        m_lblProcura->setText(column == 0 ? QStringLiteral("Procurar código: ") : QStringLiteral("Procurar nome: "));
    });
}

bool TfrmClientes::onlyOverdue() const
{
    return m_chkVencidos->isChecked();
}

void TfrmClientes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_selection.clear();
    m_nameSearch.clear();
    m_codeSearch.clear();
    // Shows the list as empty, since the selection was just cleared.
    refreshList();
    // No choice made yet: both radio buttons off.
    for (QRadioButton* b : {m_chkSelect, m_chkTodos}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    m_chkVencidos->setChecked(false);
    m_lblProcura->setText(QStringLiteral("Procurar por: "));
    SetPickerControlsEnabled(false);
    // This must follow SetPickerControlsEnabled, which enables Gerar. Gerar stays off until a
    // radio button is chosen.
    m_btnGerar->setEnabled(false);
    m_chkVencidos->setEnabled(true);
    m_chkSelect->setEnabled(true);
    m_chkTodos->setEnabled(true);
}

// Both modes enable Gerar. Selecting unchecks and disables the overdue box, so that flag applies
// only to all customers.
void TfrmClientes::SetPickerControlsEnabled(bool selecting)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_dbgClientes, m_btnAdd, m_btnRem, m_btnLim, m_lstClientes, m_lblProcura})
        w->setEnabled(selecting);
    m_btnGerar->setEnabled(true);
    if (selecting)
        m_chkVencidos->setChecked(false);
    m_chkVencidos->setEnabled(!selecting);
}

void TfrmClientes::pegaClientes()
{
    // m_loaded is never cleared, so the grid is filled once per dialog, however often Selecionar
    // is clicked.
    if (m_loaded)
        return;
    StartTransactionIfNeeded(m_sessao);
    platform::db::Statement query(m_db, m_sessao, PegaClientes);
    int row = 0;
    for (query.execute(); !query.eof(); query.next(), ++row) {
        m_dbgClientes->insertRow(row);
        m_dbgClientes->setItem(row, 0, new QTableWidgetItem(query.field(0).asString()));
        m_dbgClientes->setItem(row, 1, new QTableWidgetItem(query.field(1).asString()));
    }
    m_loaded = true;
    // Puts the cursor on the first code only when some row came back; an empty result leaves no
    // current row.
    if (row > 0)
        m_dbgClientes->setCurrentCell(0, 0);
}

void TfrmClientes::refreshList()
{
    m_lstClientes->clear();
    m_lstClientes->addItems(m_selection.entries());
}

void TfrmClientes::btnAddClick()
{
    const int row = m_dbgClientes->currentRow();
    // With no current row there is nothing to add.
    if (row < 0)
        return;
    const QString code = m_dbgClientes->item(row, 0)->text();
    const QString name = m_dbgClientes->item(row, 1)->text();
    // add returns false for a customer already chosen; that case shows a message and leaves the
    // list unchanged.
    if (!m_selection.add(code, name)) {
        platform::ui::information(ClientSelection::alreadyChosenMessage(code, name), QStringLiteral("Seleção clientes"));
        return;
    }
    refreshList();
}

void TfrmClientes::btnRemClick()
{
    const QListWidgetItem* item = m_lstClientes->currentItem();
    if (!item)
        return;
    // The list's items come from m_selection.entries(), so the item text is the entry to remove.
    m_selection.removeEntry(item->text());
    refreshList();
}

void TfrmClientes::btnLimClick()
{
    // With nothing chosen there is no question. Otherwise the question defaults to No, and only
    // Yes clears.
    if (m_selection.isEmpty())
        return;
    if (platform::ui::ask(QStringLiteral("Deseja remover todos clientes selecionados?"), QStringLiteral("Remover itens?"),
                          platform::ui::Buttons::YesNo, platform::ui::Answer::No) != platform::ui::Answer::Yes)
        return;
    m_selection.clear();
    refreshList();
}

void TfrmClientes::btnGerarClick()
{
    if (m_chkTodos->isChecked()) {
        m_selection.clear();
        accept();
        return;
    }
    // With Selecionar, at least one chosen customer is required before the dialog accepts.
    if (m_selection.isEmpty()) {
        platform::ui::information(QStringLiteral("Selecione ao menos um cliente ou a opção todos para visualizar o relatório."),
                                  QStringLiteral("Informação!"));
        return;
    }
    accept();
}

// Moves to the first row whose cell in the column starts with the text, ignoring case; when
// nothing matches, the cursor stays. Typing "1" then "2" in the code column lands on the first
// code beginning "12". An empty text matches row 0.
void TfrmClientes::search(const QString& text, int column)
{
    for (int row = 0; row < m_dbgClientes->rowCount(); ++row) {
        if (m_dbgClientes->item(row, column)->text().startsWith(text, Qt::CaseInsensitive)) {
            m_dbgClientes->setCurrentCell(row, column);
            return;
        }
    }
}

bool TfrmClientes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the chosen list removes the current entry instead of reaching the dialog's default
    // handling.
    if (watched == m_lstClientes && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        btnRemClick();
        return true;
    }
    if (watched != m_dbgClientes)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter clears both searches, so the next typed key starts a new prefix.
        m_nameSearch.clear();
        m_codeSearch.clear();
        btnAddClick();
        return true;
    }
    // currentColumn is -1 when there is no current cell, and that case searches codes.
    const int column = std::max(0, m_dbgClientes->currentColumn());
    QString& search = column == 0 ? m_codeSearch : m_nameSearch;
    const QString text = key->text().toUpper();
    const QChar c = text.isEmpty() ? QChar() : text.front();
    // Backspace shortens the search. Only digits extend the code search, and only letters, space,
    // hyphen and dot extend the name search. Any other key, arrows included, goes to normal
    // handling, so navigation still works.
    if (key->key() == Qt::Key_Backspace)
        search.chop(1);
    else if (column == 0 && c.isDigit())
        search += c;
    else if (column != 0 && (c.isLetter() || c == u' ' || c == u'-' || c == u'.'))
        search += c;
    else
        return QDialog::eventFilter(watched, event);
    // Typing A then N in the name column shows "Procurar nome: AN" and moves to the first name
    // starting with "an" in any case.
    m_lblProcura->setText((column == 0 ? QStringLiteral("Procurar código: ") : QStringLiteral("Procurar nome: ")) + search);
    this->search(search, column);
    return true;
}

} // namespace core
