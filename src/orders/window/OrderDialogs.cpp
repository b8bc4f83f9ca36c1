/*
 * Provides the order window's small dialogs and overlays. TfrmMascaraTransp is a translucent child
 * that covers its window, and it filters that window's resize events so that it keeps covering the
 * window's whole area. Tfrmobservacao and TfrmAjuda are fixed forms: the first holds two line
 * edits closed by Gravar/Cancelar, and the second lists the shortcut keys and closes on Enter.
 * TFrmPesquisa fills its grid from CustomerSearch when shown and again on every key released in
 * its box, and it emits chosen() with the picked row's code before it accepts. The free functions
 * each build a dialog on the stack, run it modally and return what the user picked.
 */
#include "orders/window/OrderDialogs.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/WindowFit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orders {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps the caller's message and names literal, so that markup characters in them
    // are shown rather than interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// --- dimming mask --------------------------------------------------------------------------------------

TfrmMascaraTransp::TfrmMascaraTransp(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("frmMascaraTransp"));
    // Qt paints no background before paintEvent, so only the translucent fill below is drawn and
    // the window's controls stay visible through it.
    setAttribute(Qt::WA_NoSystemBackground);
    // The filter on the window lets eventFilter see the window's resizes, which would otherwise
    // leave the mask at its old size.
    window->installEventFilter(this);
    cover();
}

void TfrmMascaraTransp::cover()
{
    // The parent's rect starts at (0,0), so the mask spans the whole client area. raise puts it
    // above the siblings that exist now, and children created later stack above it until cover
    // runs again.
    setGeometry(parentWidget()->rect());
    raise();
}

void TfrmMascaraTransp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // darker(300) divides the colour's value by three, so a window colour of value 240 becomes 80.
    // Alpha 180 out of 255 makes it about 70% opaque.
    QColor colour = QApplication::palette().color(QPalette::Window).darker(300);
    colour.setAlpha(180);
    painter.fillRect(rect(), colour);
}

bool TfrmMascaraTransp::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent's Resize re-covers. The base result is returned, so the event still reaches
    // the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

// --- remarks -----------------------------------------------------------------------------------------

Tfrmobservacao::Tfrmobservacao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmobservacao"));
    setWindowTitle(QStringLiteral("Observações"));
    setWindowFlag(Qt::Tool);
    resize(479, 102);
    auto* layout = new QVBoxLayout(this);
    auto* lbl1 = new QLabel(QStringLiteral("Observação Nota fiscal:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    m_edtOBSNFE = new QLineEdit(this);
    m_edtOBSNFE->setObjectName(QStringLiteral("edtOBSNFE"));
    lbl1->setBuddy(m_edtOBSNFE);
    auto* lbl2 = new QLabel(QStringLiteral("Observação romaneio:"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    m_edtONSENT = new QLineEdit(this);
    m_edtONSENT->setObjectName(QStringLiteral("edtONSENT"));
    auto* buttons = new QHBoxLayout;
    auto* btn1 = new QPushButton(QStringLiteral("Gravar"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // As the default button, Gravar is triggered by Enter pressed in either line edit, which
    // accepts the dialog.
    btn1->setDefault(true);
    auto* btn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addWidget(lbl1);
    layout->addWidget(m_edtOBSNFE);
    layout->addWidget(lbl2);
    layout->addWidget(m_edtONSENT);
    layout->addLayout(buttons);
    // Accept and reject only set exec's result. Callers read the edits through the accessors after
    // an Accepted result.
    connect(btn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

// --- help --------------------------------------------------------------------------------------------

TfrmAjuda::TfrmAjuda(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAjuda"));
    setWindowTitle(QStringLiteral("Ajuda"));
    setWindowFlag(Qt::Tool);
    resize(384, 128);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Funções de Atalho"), this);
    title->setObjectName(QStringLiteral("lblFunc4"));
    QFont big = title->font();
    // The title is 1.4 times the default size, so a 9 pt font gives 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // Each pair gives a label its object name and its text.
    const std::pair<const char*, QString> lines[] = {
        {"lblFuncao4", QStringLiteral("F4: Pesquisa os itens pela iniciais informada em qualquer parte da descrição.")},
        {"lblfunc5", QStringLiteral("F5: Pesquisa os itens pelo princípio ativo do produto selecionado.")},
        {"lblfunc6", QStringLiteral("F6: Pesquisa os itens pelo produto referência selecionado.")},
        {"lblfunc8", QStringLiteral("F8: Insere observações.")},
    };
    for (const auto& [name, text] : lines) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        layout->addWidget(label);
    }
}

void TfrmAjuda::keyPressEvent(QKeyEvent* event)
{
    // Enter closes it, as does its close box; every other key, Escape included, does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // The event is accepted here without calling QDialog::keyPressEvent, so Escape never reaches
    // the base handler that would reject the dialog.
    event->accept();
}

// --- customer search ---------------------------------------------------------------------------------

TFrmPesquisa::TFrmPesquisa(CustomerSearch& search, QWidget* parent) : QDialog(parent), m_search(search)
{
    setObjectName(QStringLiteral("frmPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa Clientes"));
    resize(503, 336);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Tipo pesquisa"), this);
    auto* kinds = new QHBoxLayout(group);
    m_rbtTp1 = new QRadioButton(QStringLiteral("CPF\\CNPJ"), group);
    m_rbtTp1->setObjectName(QStringLiteral("rbtTp1"));
    m_rbtTp2 = new QRadioButton(QStringLiteral("Código\\Razão"), group);
    m_rbtTp2->setObjectName(QStringLiteral("rbtTp2"));
    // Tp1 starts checked, so kind() starts as TaxNumber. The two radios share the group box and
    // exclude each other.
    m_rbtTp1->setChecked(true);
    kinds->addWidget(m_rbtTp1);
    kinds->addWidget(m_rbtTp2);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("Digite a pesquisa:"), this));
    m_edtPesq = new QLineEdit(this);
    m_edtPesq->setObjectName(QStringLiteral("edtPesq"));
    layout->addWidget(m_edtPesq);
    // There are three columns, and column 0 holds the code that choose() reads back.
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("dbgListaPesq"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Razão"), QStringLiteral("CPF\\CNPJ")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(1, 291);
    m_grid->setColumnWidth(2, 123);
    // Codes and tax numbers whole; the name takes the rest of the field's width.
    platform::ui::keepColumnsFitted(m_grid, 1, 120);
    layout->addWidget(m_grid, 1);
    for (QRadioButton* radio : {m_rbtTp1, m_rbtTp2})
        connect(radio, &QRadioButton::clicked, this, [this] {
            m_edtPesq->clear();
            m_edtPesq->setFocus();
        });
    // Both filters route the box's and the grid's keys through eventFilter below.
    m_edtPesq->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
}

CustomerSearch::Kind TFrmPesquisa::kind() const
{
    return m_rbtTp1->isChecked() ? CustomerSearch::Kind::TaxNumber : CustomerSearch::Kind::CodeOrName;
}

void TFrmPesquisa::placeUnder(QWidget* field)
{
    // The point sits one pixel below the field's bottom edge, mapped to screen coordinates because
    // a top-level dialog's move uses them. A field at global (100,200) with height 22 puts the
    // dialog at (100,223).
    const QPoint bottomLeft = field->mapToGlobal(QPoint(0, field->height() + 1));
    move(bottomLeft);
    // Only the width follows the field; the height stays at whatever the dialog already has.
    resize(field->width(), height());
}

void TFrmPesquisa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every showing starts with an empty box and the full list from all().
    m_edtPesq->clear();
    platform::ui::guarded([this] { fill(m_search.all()); });
    m_edtPesq->setFocus();
}

void TFrmPesquisa::fill(const QList<CustomerSearch::Row>& rows)
{
    // setRowCount trims or grows the grid, and setItem replaces the previous items. An empty list
    // leaves zero rows and no selection.
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* code = new QTableWidgetItem(QString::number(rows[r].code));
        // The code is also stored as an int in UserRole, so choose() reads it without parsing the
        // cell text.
        code->setData(Qt::UserRole, rows[r].code);
        m_grid->setItem(r, 0, code);
        m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].name));
        m_grid->setItem(r, 2, new QTableWidgetItem(rows[r].taxNumber));
    }
    // Selecting the first row lets Enter in the grid pick it without the user moving first.
    if (!rows.isEmpty())
        m_grid->selectRow(0);
}

void TFrmPesquisa::choose()
{
    // With an empty grid the user is asked, defaulting to No. Yes closes the dialog without
    // emitting chosen, and No keeps the dialog open.
    if (m_grid->rowCount() == 0) {
        const auto answer = platform::ui::ask(QStringLiteral("Nenhum cliente foi filtrado!\rDeseja fechar a tela de pesquisa?"),
                                              QStringLiteral("Pesquisa clientes"), platform::ui::Buttons::YesNo,
                                              platform::ui::Answer::No);
        if (answer == platform::ui::Answer::Yes)
            reject();
        return;
    }
    // currentRow is -1 when no row is current, and the clamp turns that into row 0.
    const int row = std::max(0, m_grid->currentRow());
    // chosen is emitted before accept, so the receiver handles the code while exec is still
    // running.
    emit chosen(m_grid->item(row, 0)->data(Qt::UserRole).toInt());
    accept();
}

bool TFrmPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtPesq && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_grid->setFocus();
            return true;
        }
        const QString text = key->text();
        // Only printable characters are checked, so Backspace (a control character) and arrows
        // (empty text) pass untouched. A refused character is swallowed after the message, and
        // nothing is inserted.
        if (!text.isEmpty() && text.at(0).isPrint() && !CustomerSearch::acceptsKey(kind(), text.at(0))) {
            platform::ui::information(CustomerSearch::refusedKeyMessage(), QStringLiteral("Pesquisa clientes"));
            return true;
        }
        // A lower-case letter is inserted upper-cased at the cursor and the original key is
        // swallowed, so typing 'a' gives 'A'. Upper-case letters and digits fall through to normal
        // handling.
        if (!text.isEmpty() && text.at(0).isLetter() && text != text.toUpper()) {
            m_edtPesq->insert(text.toUpper());
            return true;
        }
    }
    // The search runs on release, after the line edit has applied the press, so it sees the
    // updated text. The text is captured by value.
    if (watched == m_edtPesq && event->type() == QEvent::KeyRelease) {
        // Every key released runs the search again.
        const QString typed = m_edtPesq->text();
        platform::ui::guarded([this, typed] { fill(m_search.search(kind(), typed)); });
    }
    // Enter in the grid picks the current row; every other key keeps the grid's own navigation.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- result, instalments and documents dialogs --------------------------------------------------------

int ShowResultDialog(QWidget* parent, const QString& message, const QString& caption, bool warning, bool withChoices)
{
    // Every widget is parented to the stack dialog and is deleted with it when the function
    // returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* panMsg = new QWidget(&dialog);
    panMsg->setObjectName(QStringLiteral("panMsg"));
    auto* top = new QHBoxLayout(panMsg);
    auto* icon = new QLabel(panMsg);
    icon->setPixmap(dialog.style()
                        ->standardIcon(warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
                        .pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(plainLabel(platform::ui::Dialogs::displayText(message), panMsg), 1);
    layout->addWidget(panMsg);
    // The value stays -1 when there are no choices.
    int choice = -1;
    // The group only maps the radios to ids 0..2, their index in items.
    QButtonGroup group;
    if (withChoices) {
        auto* box = new QGroupBox(QStringLiteral("O que deseja fazer?"), &dialog);
        box->setObjectName(QStringLiteral("rgRadioOpcoes"));
        auto* options = new QVBoxLayout(box);
        const QStringList items = {QStringLiteral("Finalizar"), QStringLiteral("Mostrar na pasta"), QStringLiteral("Abrir arquivo")};
        for (int i = 0; i < items.size(); ++i) {
            auto* radio = new QRadioButton(items[i], box);
            group.addButton(radio, i);
            options->addWidget(radio);
        }
        group.button(0)->setChecked(true);
        // setChecked does not emit idClicked, so choice is set to 0 by hand to match the checked
        // Finalizar.
        choice = 0;
        // Each click stores its button's id, so the last pick before the dialog closes is
        // returned; clicking "Abrir arquivo" gives 2.
        QObject::connect(&group, &QButtonGroup::idClicked, &dialog, [&choice](int id) { choice = id; });
        layout->addWidget(box);
        // The extra height makes room for the group box.
        dialog.resize(dialog.width(), 220);
    }
    auto* panButton = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    panButton->setObjectName(QStringLiteral("panButton"));
    QObject::connect(panButton, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(panButton);
    // The result of exec is not read, so closing through the title bar returns the current pick as
    // OK would.
    dialog.exec();
    return choice;
}

void ShowLineInstallmentsDialog(QWidget* parent, const QList<LineInstallments>& lines)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Parcelas de prazos por linha"));
    dialog.resize(550, 300);
    auto* layout = new QVBoxLayout(&dialog);
    auto* panels = new QHBoxLayout;
    // Only the first two lines get a panel; later ones are not shown, and an empty list shows
    // none.
    for (qsizetype i = 0; i < lines.size() && i < 2; ++i) {
        auto* panel = new QVBoxLayout;
        // The colon is appended to the name, so a line named "A" is titled "A:".
        QLabel* title = plainLabel(lines[i].name + u':', &dialog);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        panel->addWidget(title);
        auto* list = new QListWidget(&dialog);
        // The names run lstParc1 and lstParc2, from i + 1.
        list->setObjectName(QStringLiteral("lstParc%1").arg(i + 1));
        // Consolas is fixed-pitch, so every character takes the same width and lines of equal
        // length align.
        list->setFont(QFont(QStringLiteral("Consolas")));
        list->addItems(lines[i].lines);
        panel->addWidget(list);
        panels->addLayout(panel);
    }
    layout->addLayout(panels, 1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addSpacing(30);
    layout->addLayout(bottom);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

bool ShowDocumentsAlert(QWidget* parent, const QString& message, const QList<OrderSession::AlertRow>& rows, bool lightFont)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Alerta documentação!"));
    dialog.resize(680, 300);
    auto* layout = new QVBoxLayout(&dialog);
    QLabel* text = plainLabel(platform::ui::Dialogs::displayText(message), &dialog);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text);
    // The row count is set up front, so each row below only receives its items.
    auto* grid = new QTableWidget(int(rows.size()), 4, &dialog);
    grid->setObjectName(QStringLiteral("dbGridAlvara"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Dt. Venc."),
                                     QStringLiteral("Status")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    QFont small = grid->font();
    // At 7 pt the rows stay compact; the column widths below add up to 570 of the dialog's 680.
    small.setPointSize(7);
    grid->setFont(small);
    const int widths[] = {280, 120, 70, 100};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    for (int r = 0; r < rows.size(); ++r) {
        auto* customer = new QTableWidgetItem(rows[r].customer);
        // The tooltip shows the full customer name when the 280-pixel column cuts it.
        customer->setToolTip(rows[r].customer);
        grid->setItem(r, 0, customer);
        grid->setItem(r, 1, new QTableWidgetItem(rows[r].document));
        auto* due = new QTableWidgetItem(rows[r].dueDate);
        due->setTextAlignment(Qt::AlignCenter);
        // Due red, soon due orange, anything else yellow.
        due->setBackground(rows[r].situation == u"VD"   ? QColor(Qt::red)
                           : rows[r].situation == u"VH" ? QColor(255, 165, 0)
                                                         : QColor(Qt::yellow));
        grid->setItem(r, 2, due);
        grid->setItem(r, 3, new QTableWidgetItem(rows[r].status));
    }
    layout->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    auto* off = new QCheckBox(QStringLiteral("Desabilitar alerta nesta sessão"), &dialog);
    QFont bold = off->font();
    bold.setBold(true);
    off->setFont(bold);
    Q_UNUSED(lightFont);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    bottom->addWidget(off);
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
    // The box is read after exec, whichever way the dialog closed. true means the user ticked it,
    // and the caller then disables the alert.
    return off->isChecked();
}

} // namespace orders
