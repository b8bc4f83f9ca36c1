// The main window's run: the start's steps, the window with the program's wiring hung on its
// buttons, menus and pages, and the loop until it closes.

#include "app/tessora/MainWindowRun.h"

#include "app/tessora/TessoraWiring.h"
#include "core/mainwindow/TForm1.h"
#include "core/mainwindow/WindowColour.h"
#include "core/reportwindows/MainPages.h"
#include "core/reportwindows/MainWindowReports.h"
#include "core/routines/Routines.h"
#include "core/startsteps/CrashMarker.h"
#include "core/startsteps/MainCaption.h"
#include "core/startsteps/MainWindowCreation.h"
#include "exchange/request/VersionFiles.h"
#include "exchange/windows/TFrmPrograms.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"

#include <QApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace app {

namespace {

// Runs an action once the window has painted itself for the first time and the loop is idle
// again: what comes after the window (the pages and their web engine) does not hold it back.
// A window that is never painted (covered as it came up) has it run all the same a moment later.
// A window closed before then (the program ends) has it not run at all.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget& window, std::function<void()> action) : QObject(&window), m_window(window), m_action(std::move(action))
    {
        window.installEventFilter(this);
        QTimer::singleShot(UnpaintedMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int UnpaintedMs = 2000;

    void run()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_window.isVisible())
            m_action();
    }

    QWidget& m_window;
    std::function<void()> m_action;
    bool m_queued = false;
    bool m_done = false;
};

} // namespace

int runMainWindow(core::SingleInstance& instance, core::TerminationSignal& termination,
                  std::unique_ptr<core::Tfrmsplash> splash)
{
    if (core::TerminationSignal::wasRequested())
        return 0;
    core::MainWindowCreation creation;
    // The session may end during the start: the creation stops at its next step.
    creation.setStopRequested(&core::TerminationSignal::wasRequested);
    if (!creation.run()) {
        // The database is closed in order (or was never opened): its files are as they should be.
        core::CrashMarker::clear();
        if (!creation.stopped())
            return 1;
        qCInfo(core::lcStartSteps, "start stopped: the session ends");
        return 0;
    }
    core::TForm1 form;
    const auto paintMainColour = [&form, &creation] {
        form.setMainColour(core::toQColor(core::colorFromText(creation.directives().COR_TELA_PRINCIPAL)));
    };
    paintMainColour();
    const QString version = core::MainCaption::dottedVersion();
    const auto updateCaption = [&form, &creation, version] {
        core::Database& d = creation.database();
        form.setWindowTitle(core::MainCaption::text(version, core::MainCaption::readUser(d.db(), d.Sessao())));
    };

    // The pages go into the window with the reports; what the work asks of them waits for them.
    std::unique_ptr<core::MainWindowReports> reports;
    ProgramDialogs dialogs(creation, &form);
    WindowSide side;
    dialogs.fill(side);
    side.window = &form;
    side.setButtonsEnabled = [&form](bool enabled) { core::TForm1::EnableMainButtons(form.GridPanel2(), enabled); };
    side.setPageTimer = [&form](bool running) { form.setPagesTimerRunning(running); };
    side.showReturnPage = [&form](const QString& page) {
        form.setPagesTimerRunning(false);
        form.bringReportViewerToFront();
        form.HTMLViewer1()->setSource(QUrl::fromLocalFile(page));
    };
    side.closeMainWindow = [&form] { QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection); };
    side.directivesReloaded = paintMainColour;
    side.applyBannerStyle = [&reports] { reports->pages().applyStyle(); };
    side.preparePromoImages = [&reports] { reports->pages().prepareImages(); };
    side.reloadBanner = [&reports] { reports->pages().btnVagoClick(); };
    side.lastLogoAddress = [&reports] { return reports->pages().settings().lastLogoAddress; };
    TessoraWiring wiring(creation, std::move(side));

    core::Database& database = creation.database();
    core::MainWindowReports::Context reportsContext{database.db(), database.Sessao(),
                                                    [&creation]() -> const core::TDiretivas& { return creation.directives(); },
                                                    [&wiring] { return wiring.userCode(); }, {}};
    reportsContext.promoArchiveUnpacked = &wiring.config().promoArchiveUnpacked;
    reports = std::make_unique<core::MainWindowReports>(form, reportsContext);
    reports->setBeforeTitles([&wiring] { wiring.loadAndReadConfig(); });

    QObject::connect(&form, &core::TForm1::activated, &form, [updateCaption, &wiring] {
        updateCaption();
        wiring.atActivation();
    });
    QObject::connect(&form, &core::TForm1::closing, [] { core::CrashMarker::clear(); });
    QObject::connect(&form, &core::TForm1::loadRoutineDue, &form, [&wiring, &form] {
        // Due as the window was closed (its close came in the same turn of the loop): not begun.
        if (!form.isVisible())
            return;
        core::beginStartStep("load routine");
        wiring.atStartLoadRoutine();
    });
    form.wire(form.btnCriarPedidos(), [&wiring] { wiring.createOrder(); });
    form.wire(form.btnGerenciaPedidos(), [&wiring] { wiring.manageOrders(); });
    form.wire(form.btnConectar(), [&wiring] { wiring.runExchange(); });
    form.wire(form.btnRelatorios(), [&wiring] { wiring.importShortages(); });
    form.wire(form.btnConfig(), [&wiring, &form] {
        wiring.loadAndReadConfig();
        exchange::TFrmPrograms settingsWindow(
            wiring.programSettings(), wiring.config().userCode, exchange::GetFileVersionDotted(platform::os::ProgramFolder::programFile()),
            exchange::GetFileVersionDotted(platform::os::Paths::resolve(platform::os::ProgramFiles::ConvertLibrary)), &form);
        settingsWindow.exec();
    });
    for (const exchange::DictionaryMenu::MenuAction& action : exchange::DictionaryMenu::menuActions())
        form.wire(form.menuItem(action.menuItem), [&wiring, click = action.click] { (wiring.dictionaryMenu().*click)(); });
    QObject::connect(&instance, &core::SingleInstance::activationRequested, &form, &core::TForm1::HandleReactivateMessage);
    QObject::connect(&termination, &core::TerminationSignal::requested, &form, [&form] {
        form.close();
        // A window open at the time would keep the program waiting for a user who has gone:
        // every event loop ends.
        QCoreApplication::exit(0);
    });
    // Before the window first shows: the user parameters that came with the last exchange.
    wiring.beforeFirstShow();
    form.startLoadTimer();
    splash.reset();
    // Without a window manager (a bare X server) maximizing does nothing: start at screen size.
    // The frame's corner goes to the screen's (a window manager then maximizes it with its
    // title bar, the user's caption, in view).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        form.move(screen->availableGeometry().topLeft());
        form.resize(screen->availableGeometry().size());
    }
    // The pages once the window is up (FormShow's page load, after the window's own paint).
    new AfterFirstPaint(form, [&reports] {
        core::beginStartStep("pages");
        reports->atFirstShow();
    });
    form.showMaximized();
    // The window takes the focus as it comes up, also where no window manager hands it over.
    form.activateWindow();
    core::beginStartStep("main window");
    // A session signal that came while the window was made (the views keep events flowing) found
    // no window to close yet.
    if (core::TerminationSignal::wasRequested()) {
        form.close();
        return 0;
    }
    // The page views may take the activation from the window as it comes up.
    if (!form.isActiveWindow())
        updateCaption();
    const int code = QApplication::exec();
    return code;
}

} // namespace app
