#pragma once

#include "core/startsteps/MainWindowCreation.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "core/config/ProgramSettings.h"
#include "exchange/connect/AfterExchange.h"
#include "exchange/connect/ConnectWorkflow.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "exchange/otherprogram/DictionaryMenu.h"
#include "exchange/shortageimport/ShortageImport.h"
#include "orders/managerui/OrderScreens.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace exchange {
class Tfrmesolhaconexao;
class Tfrmresultimport;
class TFrmImportaFaltas;
} // namespace exchange

namespace app {

// What Tessora's pieces ask of its main window and of the person at it. The program fills it from
// its own windows (`ProgramDialogs`, the main window and its pages); an end-to-end test fills
// what it must answer itself (the request dialog, the return page shown) and keeps the rest, so
// that everything it drives is put together as the program puts it.
struct WindowSide
{
    // The order screens' parent, kept disabled (still repainting) while Vandrel runs; none for
    // windows of their own.
    QWidget* window = nullptr;
    std::function<void(bool enabled)> setButtonsEnabled;
    std::function<void(bool running)> setPageTimer;
    std::function<void(const QString& page)> showReturnPage;
    std::function<void()> closeMainWindow;
    std::function<void()> directivesReloaded;
    // The main window's promotional and logo pages.
    std::function<void()> applyBannerStyle;
    std::function<void()> preparePromoImages;
    std::function<void()> reloadBanner;
    std::function<QUrl()> lastLogoAddress;
    // The dialogs: the access code, the request, the shortage import's options and its result.
    core::AskUserCode askUserCode;
    std::function<exchange::RequestChoice(int preselected)> askRequest;
    exchange::ShortageImportHooks shortageDialogs;

    // The names of the function members left empty. The wiring refuses a side with any: a part that has
    // nothing to do for one says so with a function that does nothing, so that a hook forgotten
    // in a new caller stops the start instead of silently doing nothing.
    QStringList missing() const;
};

// The program's own dialogs for a WindowSide, living as long as the main window.
class ProgramDialogs
{
public:
    ProgramDialogs(core::MainWindowCreation& creation, QWidget* window);
    ~ProgramDialogs();
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

    // `side` with the dialogs filled in.
    void fill(WindowSide& side);

private:
    std::unique_ptr<exchange::Tfrmesolhaconexao> m_request;
    std::unique_ptr<exchange::Tfrmresultimport> m_shortageResult;
    std::unique_ptr<exchange::TFrmImportaFaltas> m_shortageOptions;
};

// Tessora's work put together once, on the start's database, directives and cipher: the load
// routine, the request workflow with Vandrel and what follows it, the order screens that send
// through it, the shortage import and the utilities menu's files. `main` hangs it on the main
// window's buttons and menus; the end-to-end tests drive the same object.
class TessoraWiring
{
public:
    // Throws std::logic_error, naming them, when members of `side` are empty.
    TessoraWiring(core::MainWindowCreation& creation, WindowSide side);
    ~TessoraWiring();
    TessoraWiring(const TessoraWiring&) = delete;
    TessoraWiring& operator=(const TessoraWiring&) = delete;

    // The main window's buttons.
    void createOrder();
    void manageOrders();
    void runExchange() { m_workflow->runFromMainWindow(); }
    // The reports button's own click.
    void importShortages() { m_shortageImport->ImportReceivedShortages(); }
    // Before the titles report and the settings window: what arrived is loaded, the row read.
    void loadAndReadConfig();
    // When the main window becomes active: a received endpoint, applied once.
    void atActivation();
    // Before the main window first shows.
    void beforeFirstShow();
    // The start's load routine. After a run that ended during an exchange, which Vandrel may
    // have finished alone, what it received is processed first (the load routine with it) and
    // the user is told what is known of the orders.
    void atStartLoadRoutine();

    core::TConfigCon& config() { return m_config; }
    core::PathConfig& paths() { return m_paths; }
    core::ConfigRow configRow() const;
    // The user code as the installation's settings row holds it.
    QString userCode();
    exchange::LoadRoutine& loadRoutine() { return *m_loadRoutine; }
    exchange::ConnectWorkflow& workflow() { return *m_workflow; }
    orders::OrderScreens& orderScreens() { return *m_orderScreens; }
    exchange::ShortageImport& shortageImport() { return *m_shortageImport; }
    core::ProgramSettings& programSettings() { return m_programSettings; }
    exchange::DictionaryMenu& dictionaryMenu() { return m_dictionaryMenu; }

private:
    core::MainWindowCreation& m_creation;
    WindowSide m_side;
    core::TConfigCon m_config;
    bool m_firstRunCheck = false;
    core::PathConfig m_paths;
    QStringList m_consumedOrderFiles;
    std::unique_ptr<exchange::LoadRoutine> m_loadRoutine;
    std::unique_ptr<exchange::ExchangeContext> m_exchange;
    exchange::AfterExchangeHooks m_afterExchange;
    std::unique_ptr<exchange::ConnectWorkflow> m_workflow;
    std::unique_ptr<orders::OrderScreens> m_orderScreens;
    std::unique_ptr<exchange::ShortageImport> m_shortageImport;
    core::ProgramSettings m_programSettings;
    exchange::DictionaryMenu m_dictionaryMenu;
};

} // namespace app
