/*
 * Builds the main window in code: a top bar holding a 3×3 button grid, a side panel and a logo
 * area, above a stacked area for the report viewer and, later, a web view. Every button and menu
 * item starts disabled; wire and enableMenuButton switch one on and mark it with a property.
 * EnableMainButtons later turns the grid on or off while keeping unmarked buttons off. Two timers
 * feed loadRoutineDue and pagesRefreshDue, and resizing rescales the bar and reloads the glyphs.
 * Closing stops the timers, closes other visible windows and quits the application.
 */
#include "core/mainwindow/TForm1.h"

#include "core/mainwindow/GridButton.h"
#include "core/mainwindow/MainWindowLayout.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

namespace {

// Marks what has an action; EnableMainButtons leaves the others off.
constexpr char WiredProperty[] = "tessoraWired";

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tessora"));
    // The first resize event sizes the top bar from this width.
    resize(629, 446);
    setAutoFillBackground(true);

    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    // This is the designed height; resizeEvent replaces it with the scaled one.
    m_panel1->setFixedHeight(TopBarSizes::DesignedPanel1Height);

    m_gridPanel2 = new QWidget(m_panel1);
    m_gridPanel2->setObjectName(QStringLiteral("GridPanel2"));
    m_grid = new QGridLayout(m_gridPanel2);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(1);
    // Equal stretch makes the nine buttons share the grid panel evenly.
    for (int i = 0; i < 3; ++i) {
        m_grid->setRowStretch(i, 1);
        m_grid->setColumnStretch(i, 1);
    }

    m_panel2 = new QFrame(m_panel1);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_logoArea = new QWidget(m_panel1);
    m_logoArea->setObjectName(QStringLiteral("HTMLViewerLogo"));

    auto* top = new QHBoxLayout(m_panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_gridPanel2);
    top->addWidget(m_panel2);
    // The logo area takes whatever width the two fixed-width panels leave.
    top->addWidget(m_logoArea, 1);

    m_htmlViewer1 = new QTextBrowser(this);
    m_htmlViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    m_htmlViewer1->setFont(QFont(QStringLiteral("Verdana"), 10));
    m_htmlViewer1->document()->setDocumentMargin(2);

    // The report viewer and, once the page views are set, the promotional view share the area
    // below the buttons, one in front of the other.
    auto* reportArea = new QWidget(this);
    m_reportStack = new QStackedLayout(reportArea);
    // StackOne shows only the current widget of the stack.
    m_reportStack->setStackingMode(QStackedLayout::StackOne);
    m_reportStack->addWidget(m_htmlViewer1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_panel1);
    page->addWidget(reportArea, 1);

    // Captions keep their leading blanks and "&" mnemonics, and each button starts disabled.
    m_btnCriarPedidos = makeButton(QStringLiteral("btnCriarPedidos"), QStringLiteral("  &Criar Pedido"), 0, 0);
    m_btnConectar = makeButton(QStringLiteral("btnConectar"), QStringLiteral("  C&onectar"), 0, 1);
    m_btnConfig = makeButton(QStringLiteral("btnConfig"), QStringLiteral(" Co&nfiguração"), 0, 2);
    m_btnGerenciaPedidos = makeButton(QStringLiteral("btnGerenciaPedidos"), QStringLiteral(" &Gerenciar pedidos"), 1, 0);
    m_btnTitulos = makeButton(QStringLiteral("btnTitulos"), QStringLiteral(" &Titulos"), 1, 1);
    // Vago is never wired and EnableMainButtons skips it by name, so nothing shown here ever
    // enables it.
    m_btnVago = makeButton(QStringLiteral("btnVago"), QStringLiteral("Vago"), 1, 2);
    m_btnRelatorios = makeButton(QStringLiteral("btnRelatorios"), QStringLiteral("  &Relatórios"), 2, 0);
    m_btnUtilitarios = makeButton(QStringLiteral("btnUtilitarios"), QStringLiteral("  &Utilitarios"), 2, 1);
    m_btnSair = makeButton(QStringLiteral("btnSair"), QStringLiteral("  &Sair"), 2, 2);

    m_pmrelatorios = new QMenu(this);
    m_pmrelatorios->setObjectName(QStringLiteral("pmrelatorios"));
    makeItem(m_pmrelatorios, QStringLiteral("Clientes1"), QStringLiteral("Clientes"));
    // The item is kept in the menu but hidden and disabled.
    makeItem(m_pmrelatorios, QStringLiteral("Produtos1"), QStringLiteral("Produtos"))->setVisible(false);
    m_btnRelatorios->setMenu(m_pmrelatorios);
    m_btnRelatorios->setPopupMode(QToolButton::MenuButtonPopup);

    m_pmutilitarios = new QMenu(this);
    m_pmutilitarios->setObjectName(QStringLiteral("pmutilitarios"));
    makeItem(m_pmutilitarios, QStringLiteral("GerarDicionario1"), QStringLiteral("Gerar dicionário padrão "));
    makeItem(m_pmutilitarios, QStringLiteral("GerarDicionario2"), QStringLiteral("Gerar dicionário 2"));
    makeItem(m_pmutilitarios, QStringLiteral("GerarDicionario3"), QStringLiteral("Gerar dicionário 3"))->setVisible(false);
    makeItem(m_pmutilitarios, QStringLiteral("GerarDicionario4"), QStringLiteral("Gerar dicionário 4"))->setVisible(false);
    makeItem(m_pmutilitarios, QStringLiteral("GerarInconsistencia1"), QStringLiteral("Gerar Inconsistência"));
    makeItem(m_pmutilitarios, QStringLiteral("Imprimir1"), QStringLiteral("Imprimir"));
    // Found by the object names given just above.
    menuItem(QStringLiteral("GerarDicionario1"))
        ->setToolTip(QStringLiteral("Layout do arquivo\nPosições: 01 à 13 = Código de barras\n14 à 26 = Código distribuidor"));
    menuItem(QStringLiteral("GerarDicionario2"))
        ->setToolTip(QStringLiteral("Layout do arquivo\nCódigo de barras;Código distribuidor;Ativo;Embalagem"));
    m_pmutilitarios->setToolTipsVisible(true);
    m_btnUtilitarios->setMenu(m_pmutilitarios);
    // InstantPopup opens the menu on any click, whereas the reports button uses MenuButtonPopup,
    // which opens its menu only from the arrow.
    m_btnUtilitarios->setPopupMode(QToolButton::InstantPopup);
    // The utilities button only opens its menu; its items are enabled one by one as they are wired.
    m_btnUtilitarios->setEnabled(true);
    // Marked by hand because it has no click action; without the mark EnableMainButtons would turn
    // it off.
    m_btnUtilitarios->setProperty(WiredProperty, true);

    // Sair is the only button wired in the constructor.
    wire(m_btnSair, [this] { close(); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot of 500 ms: each startLoadTimer call gives one loadRoutineDue.
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(500);
    connect(m_timer1, &QTimer::timeout, this, &TForm1::loadRoutineDue);

    m_tmrGetImagens = new QTimer(this);
    m_tmrGetImagens->setObjectName(QStringLiteral("tmrGetImagens"));
    // Repeats every 600000 ms, that is ten minutes, once showEvent or setPagesTimerRunning starts
    // it.
    m_tmrGetImagens->setInterval(600000);
    connect(m_tmrGetImagens, &QTimer::timeout, this, &TForm1::pagesRefreshDue);
}

QToolButton* TForm1::makeButton(const QString& name, const QString& caption, int row, int column)
{
    // Parented directly to the grid panel, which is what lets EnableMainButtons find it with a
    // direct-children search.
    auto* button = new GridButton(m_gridPanel2);
    button->setObjectName(name);
    button->setText(caption);
    button->setEnabled(false);
    m_grid->addWidget(button, row, column);
    return button;
}

QAction* TForm1::makeItem(QMenu* menu, const QString& name, const QString& caption)
{
    auto* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setEnabled(false);
    return item;
}

// The web view joins the stack behind the report viewer, which is brought back to the front, and
// the logo view fills the logo area.
void TForm1::setPageViews(QWidget* web, QWidget* logo)
{
    m_htmlViewerWeb = web;
    m_reportStack->addWidget(web);
    auto* logoLayout = new QVBoxLayout(m_logoArea);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(logo);
    bringReportViewerToFront();
}

void TForm1::bringReportViewerToFront()
{
    m_reportStack->setCurrentWidget(m_htmlViewer1);
}

void TForm1::bringWebViewToFront()
{
    // Does nothing while no web view is set.
    if (m_htmlViewerWeb)
        m_reportStack->setCurrentWidget(m_htmlViewerWeb);
}

QAction* TForm1::menuItem(const QString& name) const
{
    // Both menus are searched in order and the first item with the name is returned; nullptr is
    // returned when none matches.
    for (QMenu* menu : {m_pmrelatorios, m_pmutilitarios}) {
        for (QAction* item : menu->actions()) {
            if (item->objectName() == name)
                return item;
        }
    }
    return nullptr;
}

// Marks, enables and connects the button; each click runs the action through
// platform::ui::guarded.
void TForm1::wire(QToolButton* button, std::function<void()> action)
{
    button->setProperty(WiredProperty, true);
    button->setEnabled(true);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] { platform::ui::guarded(action); });
}

// For buttons that only open a menu: they are marked and enabled, with no click action.
void TForm1::enableMenuButton(QToolButton* button)
{
    button->setProperty(WiredProperty, true);
    button->setEnabled(true);
}

// Menu items get no mark, and EnableMainButtons never touches them.
void TForm1::wire(QAction* item, std::function<void()> action)
{
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [action = std::move(action)] { platform::ui::guarded(action); });
}

void TForm1::EnableMainButtons(QWidget* gridPanel, bool enabled)
{
    // Only direct children of the panel are changed; buttons nested deeper are left as they are.
    for (QToolButton* button : gridPanel->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // The name is matched in upper case, so any spelling that contains "vago" is skipped.
        if (button->objectName().toUpper().contains(QStringLiteral("VAGO")))
            continue;
        // With enabled true, marked buttons come on and unmarked ones go off; with false, all go
        // off.
        button->setEnabled(enabled && button->property(WiredProperty).toBool());
    }
}

// The Window colour shows because the constructor turned on background auto-fill.
void TForm1::setMainColour(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void TForm1::setPagesTimerRunning(bool running)
{
    if (running)
        m_tmrGetImagens->start();
    else
        m_tmrGetImagens->stop();
}

void TForm1::startLoadTimer()
{
    m_timer1->start();
}

void TForm1::HandleReactivateMessage()
{
    // Only the minimised flag is cleared and the others are kept, so a maximised window comes back
    // maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The image timer starts on the first show only; showing the window again after hiding it does
    // not restart the timer.
    if (!m_shown) {
        m_shown = true;
        m_tmrGetImagens->start();
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const TopBarSizes sizes = TopBarSizes::forWidth(TopBarSizes::DesignedPanel1Height, width());
    m_panel1->setFixedHeight(sizes.panel1Height);
    m_gridPanel2->setFixedWidth(sizes.gridPanel2Width);
    m_panel2->setFixedWidth(sizes.panel2Width);
    // Glyphs are read from disk again on every resize, so a file added while running shows after
    // the next resize.
    loadGlyphs();
}

void TForm1::loadGlyphs()
{
    for (const ButtonGlyph& glyph : ButtonGlyph::all()) {
        const QString path = ButtonGlyph::pathOf(glyph.file);
        // A missing file keeps whatever icon the button already had.
        if (path.isEmpty())
            continue;
        if (auto* button = m_gridPanel2->findChild<QToolButton*>(glyph.button))
            button->setIcon(QIcon(path));
    }
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Emitted each time the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Emitted before anything is stopped or closed, so listeners see the timers and other windows
    // as they were.
    emit closing();
    event->accept();
    // Nothing of the start that is still due (the first load routine, the pages' refresh) begins
    // once the window is closed: the program ends as promptly whichever way it was closed.
    m_timer1->stop();
    m_tmrGetImagens->stop();
    // The program ends with its main window: no other window (the order manager, the order
    // window, a print preview) keeps it running with its database open.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    // The application quits whether or not the other windows accepted their close.
    QCoreApplication::quit();
}

} // namespace core
