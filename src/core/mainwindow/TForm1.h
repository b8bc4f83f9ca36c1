#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QGridLayout;
class QMenu;
class QStackedLayout;
class QTextBrowser;
class QTimer;
class QToolButton;

namespace core {

// Tessora's main window: the 3 x 3 buttons over the page views. It holds no rules of its own:
// the start-up work runs in MainWindowCreation before it is built, and each button's action is
// wired in by the part of the program that owns it (wire()); a button nobody has wired stays
// disabled.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QToolButton* btnCriarPedidos() const { return m_btnCriarPedidos; }
    QToolButton* btnConectar() const { return m_btnConectar; }
    QToolButton* btnConfig() const { return m_btnConfig; }
    QToolButton* btnGerenciaPedidos() const { return m_btnGerenciaPedidos; }
    QToolButton* btnTitulos() const { return m_btnTitulos; }
    QToolButton* btnVago() const { return m_btnVago; }
    QToolButton* btnRelatorios() const { return m_btnRelatorios; }
    QToolButton* btnUtilitarios() const { return m_btnUtilitarios; }
    QToolButton* btnSair() const { return m_btnSair; }
    QWidget* GridPanel2() const { return m_gridPanel2; }
    QTextBrowser* HTMLViewer1() const { return m_htmlViewer1; }
    // The places where the page views go (logo beside the buttons, promotional page below).
    QWidget* logoArea() const { return m_logoArea; }
    // Puts the promotional view (HTMLViewerWeb) behind the report viewer, in the same place, and
    // the logo view (HTMLViewerLogo) beside the buttons.
    void setPageViews(QWidget* web, QWidget* logo);
    void bringReportViewerToFront();
    void bringWebViewToFront();
    // tmrGetImagens: every 10 minutes from the first show on (pagesRefreshDue).
    QTimer* tmrGetImagens() const { return m_tmrGetImagens; }
    // Menu items by name ("Clientes1", "GerarDicionario1", "Imprimir1", ...).
    QAction* menuItem(const QString& name) const;

    // Connects a button or menu item to its action and enables it. An error the action throws is
    // shown in a message box and the program goes on.
    void wire(QToolButton* button, std::function<void()> action);
    void wire(QAction* item, std::function<void()> action);

    // A drop-down button whose menu has items to offer before its own click has an action.
    void enableMenuButton(QToolButton* button);

    // Locks or unlocks the buttons of a grid while the communication client runs. The spare
    // button ("Vago" in its name) keeps its state, and a button that has no action yet stays off.
    static void EnableMainButtons(QWidget* gridPanel, bool enabled);

    // The window's colour, from the directive COR_TELA_PRINCIPAL.
    void setMainColour(const QColor& colour);

    // Stops or starts the 10-minute refresh of the promotional and logo pages (an exchange stops
    // it so that a return page it shows stays in view).
    void setPagesTimerRunning(bool running);

    // Starts Timer1: once, 500 ms after the event loop runs, the load routine is due.
    void startLoadTimer();
    // A later copy of the program asked this one to come to the front.
    void HandleReactivateMessage();

signals:
    void loadRoutineDue();
    // Every 10 minutes from the first show on: the promotional and logo pages are refreshed.
    void pagesRefreshDue();
    // The window is becoming active: the caption and the user's parameters are read again.
    void activated();
    // The window closes in order (the program ends after it).
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* makeButton(const QString& name, const QString& caption, int row, int column);
    QAction* makeItem(QMenu* menu, const QString& name, const QString& caption);
    void loadGlyphs();

    QFrame* m_panel1 = nullptr;
    QWidget* m_gridPanel2 = nullptr;
    QGridLayout* m_grid = nullptr;
    QFrame* m_panel2 = nullptr;
    QWidget* m_logoArea = nullptr;
    QTextBrowser* m_htmlViewer1 = nullptr;
    QStackedLayout* m_reportStack = nullptr;
    QWidget* m_htmlViewerWeb = nullptr;
    QToolButton* m_btnCriarPedidos = nullptr;
    QToolButton* m_btnConectar = nullptr;
    QToolButton* m_btnConfig = nullptr;
    QToolButton* m_btnGerenciaPedidos = nullptr;
    QToolButton* m_btnTitulos = nullptr;
    QToolButton* m_btnVago = nullptr;
    QToolButton* m_btnRelatorios = nullptr;
    QToolButton* m_btnUtilitarios = nullptr;
    QToolButton* m_btnSair = nullptr;
    QMenu* m_pmrelatorios = nullptr;
    QMenu* m_pmutilitarios = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_tmrGetImagens = nullptr;
    bool m_shown = false;
};

} // namespace core
