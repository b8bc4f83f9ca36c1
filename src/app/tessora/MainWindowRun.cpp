// The main window's run: the start's steps, the window with everything it opens wired to it,
// and the loop until it closes.

#include "app/tessora/MainWindowRun.h"

#include "core/mainwindow/TForm1.h"
#include "core/mainwindow/WindowColour.h"
#include "core/reportwindows/MainPages.h"
#include "core/reportwindows/MainWindowReports.h"
#include "core/routines/Routines.h"
#include "core/startsteps/CrashMarker.h"
#include "core/startsteps/MainCaption.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/startsteps/PendingArchives.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/config/ProgramPaths.h"
#include "exchange/config/ProgramSettings.h"
#include "exchange/config/TessoraIni.h"
#include "exchange/connect/AfterExchange.h"
#include "exchange/connect/ConnectWorkflow.h"
#include "exchange/loadage/LoadAge.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "exchange/otherprogram/DictionaryMenu.h"
#include "exchange/request/VersionFiles.h"
#include "exchange/windows/TFrmImportaFaltas.h"
#include "exchange/windows/TFrmPrograms.h"
#include "exchange/windows/Tfrmconfigini.h"
#include "exchange/windows/Tfrmesolhaconexao.h"
#include "exchange/windows/Tfrmresultimport.h"
#include "orders/managerui/OrderScreens.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace app {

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
    form.setMainColour(core::toQColor(core::colorFromText(creation.directives().COR_TELA_PRINCIPAL)));
    const QString version = core::MainCaption::dottedVersion();
    const auto updateCaption = [&form, &creation, version] {
        core::Database& d = creation.database();
        form.setWindowTitle(core::MainCaption::text(version, core::MainCaption::readUser(d.db(), d.Sessao())));
    };
    QObject::connect(&form, &core::TForm1::activated, &form, [updateCaption] {
        updateCaption();
        // A received endpoint is applied once, when the user comes back to the window.
        if (const platform::os::Status applied = exchange::TakeReceivedEndpoint(); !applied)
            platform::ui::error(applied.error());
    });
    QObject::connect(&form, &core::TForm1::closing, [] { core::CrashMarker::clear(); });

    // What the exchange keeps for the run: the installation's settings and the first-run check.
    exchange::TConfigCon config;
    bool firstRunCheck = false;
    exchange::LoadRoutineHooks loadHooks;
    loadHooks.setButtonsEnabled = [&form](bool enabled) { core::TForm1::EnableMainButtons(form.GridPanel2(), enabled); };
    loadHooks.askUserCode = &exchange::Tfrmconfigini::ask;
    loadHooks.directivesReloaded = [&form, &creation] {
        form.setMainColour(core::toQColor(core::colorFromText(creation.directives().COR_TELA_PRINCIPAL)));
    };
    core::Database& database = creation.database();
    // Reports and pages; their views go into the window now, before it shows.
    const auto userCode = [&config, &database] { return exchange::ConfigRow(database.db(), database.Sessao()).userCode(config); };
    core::MainWindowReports::Context reportsContext{database.db(), database.Sessao(),
                                                    [&creation]() -> const core::TDiretivas& { return creation.directives(); }, userCode, {}};
    reportsContext.promoArchiveUnpacked = &config.promoArchiveUnpacked;
    core::MainWindowReports reports(form, reportsContext);
    loadHooks.applyBannerStyle = [&reports] { reports.pages().applyStyle(); };
    exchange::LoadRoutine loadRoutine({database.db(), database.Sessao(), config, firstRunCheck, creation.directives(),
                                       creation.priceCipher() ? &*creation.priceCipher() : nullptr},
                                      loadHooks);
    QObject::connect(&form, &core::TForm1::loadRoutineDue, &form, [&loadRoutine] {
        core::beginStartStep("load routine");
        (void)loadRoutine.run();
    });
    reports.setBeforeTitles([&loadRoutine, &config, &database] {
        (void)loadRoutine.run();
        exchange::ConfigRow(database.db(), database.Sessao()).ReadConfigRow(config);
    });

    // The exchange with the server: the request dialog, Vandrel, and what arrived.
    exchange::PathConfig paths;
    QStringList consumedOrderFiles;
    exchange::ExchangeContext exchangeContext{database.db(),
                                              database.Sessao(),
                                              config,
                                              firstRunCheck,
                                              creation.directives(),
                                              creation.priceCipher() ? &*creation.priceCipher() : nullptr,
                                              creation.convertDll(),
                                              paths,
                                              consumedOrderFiles,
                                              &exchange::Tfrmconfigini::ask};
    const auto extractArchive = [](const QString& archive, const QString& target) {
        if (const platform::os::Status extracted = core::PendingArchives::ExtractZipFile(archive, target); !extracted)
            platform::ui::error(extracted.error());
    };
    exchange::AfterExchangeHooks afterHooks;
    afterHooks.setButtonsEnabled = loadHooks.setButtonsEnabled;
    afterHooks.runLoadRoutine = [&loadRoutine] { return loadRoutine.run(); };
    afterHooks.showReturnPage = [&form](const QString& page) {
        form.setPagesTimerRunning(false);
        form.bringReportViewerToFront();
        form.HTMLViewer1()->setSource(QUrl::fromLocalFile(page));
    };
    afterHooks.closeMainWindow = [&form] { QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection); };
    afterHooks.extractArchive = extractArchive;
    afterHooks.preparePromoImages = [&reports] { reports.pages().prepareImages(); };
    exchange::Tfrmesolhaconexao requestDialog(&form);
    exchange::ConnectHooks connectHooks;
    connectHooks.askRequest = [&requestDialog](int preselected) { return requestDialog.ask(preselected); };
    connectHooks.setPageTimer = [&form](bool running) { form.setPagesTimerRunning(running); };
    connectHooks.setButtonsEnabled = loadHooks.setButtonsEnabled;
    connectHooks.extractArchive = extractArchive;
    connectHooks.reloadBanner = [&reports] { reports.pages().btnVagoClick(); };
    connectHooks.afterClient = [&exchangeContext, &afterHooks] { exchange::jvExecVandrelTerminate(exchangeContext, afterHooks); };
    connectHooks.window = &form;
    // The order screens: the order entry window and the one order manager; an exchange closes
    // the manager.
    orders::OrderScreens* orderScreens = nullptr;
    connectHooks.orderManagerOpen = [&orderScreens] { return orderScreens && orderScreens->orderManagerOpen(); };
    connectHooks.closeOrderManager = [&orderScreens] {
        if (orderScreens)
            orderScreens->closeOrderManager();
    };
    exchange::ConnectWorkflow workflow(exchangeContext, connectHooks);
    orders::OrderScreens screens({database.db(), database.Sessao(), creation.directives(), config, paths, {},
                                  [&workflow](int previous) { workflow.RunConnectWorkflow(previous); },
                                  [&workflow] { workflow.setPreselectedItem(exchange::EnviarPedidos); },
                                  creation.priceCipher() ? &*creation.priceCipher() : nullptr,
                                  [&reports] { return reports.pages().settings().lastLogoAddress; }},
                                 &form);
    orderScreens = &screens;
    loadRoutine.setRequestFirstLoad([&workflow] { workflow.RunConnectWorkflow(-1); });
    exchange::ProgramSettings programSettings(database.db(), database.Sessao());
    form.wire(form.btnConfig(), [&] {
        (void)loadRoutine.run();
        exchange::ConfigRow(database.db(), database.Sessao()).ReadConfigRow(config);
        exchange::TFrmPrograms settingsWindow(
            programSettings, config.userCode, exchange::GetFileVersionDotted(platform::os::ProgramFolder::programFile()),
            exchange::GetFileVersionDotted(platform::os::Paths::resolve(platform::os::ProgramFiles::ConvertLibrary)), &form);
        settingsWindow.exec();
    });
    // The order screens open only on a load that is not too old; else the user is taken to the
    // request for a new one.
    const auto loadTooOld = [&workflow, &firstRunCheck, &creation] {
        if (!exchange::CheckStaleLoad(creation.directives().CARGA_ANTIGA))
            return false;
        workflow.setPreselectedItem(exchange::SolicitarCarga);
        workflow.RunConnectWorkflow(-1);
        firstRunCheck = true;
        return true;
    };
    form.wire(form.btnGerenciaPedidos(), [&] {
        if (loadTooOld())
            return;
        exchange::ConfigRow(database.db(), database.Sessao()).ReadConfigRow(config);
        screens.ShowOrderManager();
    });
    form.wire(form.btnConectar(), [&workflow, &firstRunCheck] {
        workflow.RunConnectWorkflow(-1);
        firstRunCheck = true;
    });
    // The utilities menu: the files for the other order program.
    exchange::DictionaryMenu dictionaryMenu(database.db(), database.Sessao());
    form.wire(form.menuItem(QStringLiteral("GerarDicionario1")), [&dictionaryMenu] { dictionaryMenu.GerarDicionario1Click(); });
    form.wire(form.menuItem(QStringLiteral("GerarDicionario2")), [&dictionaryMenu] { dictionaryMenu.GerarDicionario2Click(); });
    form.wire(form.menuItem(QStringLiteral("GerarDicionario3")), [&dictionaryMenu] { dictionaryMenu.GerarDicionario3Click(); });
    form.wire(form.menuItem(QStringLiteral("GerarDicionario4")), [&dictionaryMenu] { dictionaryMenu.GerarDicionario4Click(); });
    form.wire(form.menuItem(QStringLiteral("GerarInconsistencia1")), [&dictionaryMenu] { dictionaryMenu.GerarInconsistencia1Click(); });
    // The shortage import behind the reports button's own click; its two windows live as long as
    // the main window.
    exchange::Tfrmresultimport shortageResult(&form);
    exchange::TFrmImportaFaltas shortageOptions(
        [&database] { return exchange::ShortageImport::branchItems(database.db(), database.Sessao()); });
    exchange::ShortageImport shortageImport(
        database.db(), database.Sessao(), creation.directives(), creation.priceCipher() ? &*creation.priceCipher() : nullptr,
        {[&shortageOptions] { return shortageOptions.ask(); },
         [&shortageResult](const QVector<exchange::ImportedOrder>& orders) { shortageResult.showModal(orders); }});
    form.wire(form.btnRelatorios(), [&shortageImport] {
        shortageImport.ImportShortageOrders(platform::os::Paths::resolve(u"retornos\\retorno.xml"), QString());
    });
    QObject::connect(&instance, &core::SingleInstance::activationRequested, &form, &core::TForm1::HandleReactivateMessage);
    QObject::connect(&termination, &core::TerminationSignal::requested, &form, [&form] {
        form.close();
        // A window open at the time would keep the program waiting for a user who has gone:
        // every event loop ends.
        QCoreApplication::exit(0);
    });
    // Before the window first shows: the user parameters that came with the last exchange.
    exchange::ConfigRow(database.db(), database.Sessao()).ApplyUserParamsFile(platform::os::Paths::resolve(u"RECEBER\\PEDIDO\\paramusu.ini"));
    form.wire(form.btnCriarPedidos(), [&] {
        if (loadTooOld())
            return;
        screens.OpenOrderForm(-1);
    });
    form.startLoadTimer();
    splash.reset();
    // Without a window manager (a bare X server) maximizing does nothing: start at screen size.
    // The frame's corner goes to the screen's (a window manager then maximizes it with its
    // title bar, the user's caption, in view).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        form.move(screen->availableGeometry().topLeft());
        form.resize(screen->availableGeometry().size());
    }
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
    QTimer::singleShot(0, &form, [&reports] {
        core::beginStartStep("pages");
        reports.atFirstShow();
    });
    const int code = QApplication::exec();
    return code;
}


} // namespace app
