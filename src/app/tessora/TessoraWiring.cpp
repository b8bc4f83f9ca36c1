/*
 * Builds Tessora's work objects once from the start's database, directives and cipher, and a
 * WindowSide whose hooks are checked before anything else is built. ProgramDialogs fills the
 * side's dialog hooks. The constructor hands those hooks on to the load routine, the exchange
 * context with its after-exchange hooks, the connect workflow, the order screens and the shortage
 * import. These objects reach each other through lambdas that capture `this`, so a call can come
 * before its target exists: the constructor's order, and a few null checks, cover that. The main
 * window's buttons then call the public methods.
 */
#include "app/tessora/TessoraWiring.h"

#include "core/startup/TerminationSignal.h"
#include "core/startsteps/PendingArchives.h"
#include "core/config/TessoraIni.h"
#include "exchange/windows/TFrmImportaFaltas.h"
#include "exchange/windows/Tfrmconfigini.h"
#include "exchange/windows/Tfrmesolhaconexao.h"
#include "exchange/windows/Tfrmresultimport.h"
#include "platform/os/Paths.h"
#include "platform/os/ProcessList.h"
#include "platform/os/ProgramFiles.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

#include <QMetaObject>

namespace app {

namespace {

// A Vandrel of this program folder at work.
bool vandrelRunning()
{
    // A Vandrel file that does not exist gives an empty canonical path, so no process matches and
    // the answer is false.
    const QString program = QFileInfo(platform::os::Paths::resolve(platform::os::ProgramFiles::Vandrel)).canonicalFilePath();
    for (const platform::os::RunningProcess& process : platform::os::listProcesses()) {
        if (!program.isEmpty() && process.programFile == program)
            return true;
    }
    return false;
}

} // namespace

// The options dialog reads the branch items from the database each time it asks, through
// `creation`, which must outlive this object.
ProgramDialogs::ProgramDialogs(core::MainWindowCreation& creation, QWidget* window)
    : m_request(std::make_unique<exchange::Tfrmesolhaconexao>(window)),
      m_shortageResult(std::make_unique<exchange::Tfrmresultimport>(window)),
      m_shortageOptions(std::make_unique<exchange::TFrmImportaFaltas>([&creation] {
          core::Database& d = creation.database();
          return exchange::ShortageImport::branchItems(d.db(), d.Sessao());
      }))
{
}

ProgramDialogs::~ProgramDialogs() = default;

void ProgramDialogs::fill(WindowSide& side)
{
    side.askUserCode = &exchange::Tfrmconfigini::ask;
    // These lambdas capture `this`, so the side's users must not outlive the ProgramDialogs that
    // filled it.
    side.askRequest = [this](int preselected) { return m_request->ask(preselected); };
    side.shortageDialogs = {[this] { return m_shortageOptions->ask(); },
                            [this](const QVector<exchange::ImportedOrder>& orders) { m_shortageResult->showModal(orders); }};
}

// Only the function members are checked; `window` may stay null. Names come in declaration order.
QStringList WindowSide::missing() const
{
    QStringList names;
    const auto check = [&names](bool set, const char* name) {
        if (!set)
            names << QString::fromLatin1(name);
    };
    check(bool(setButtonsEnabled), "setButtonsEnabled");
    check(bool(setPageTimer), "setPageTimer");
    check(bool(showReturnPage), "showReturnPage");
    check(bool(closeMainWindow), "closeMainWindow");
    check(bool(directivesReloaded), "directivesReloaded");
    check(bool(applyBannerStyle), "applyBannerStyle");
    check(bool(preparePromoImages), "preparePromoImages");
    check(bool(reloadBanner), "reloadBanner");
    check(bool(lastLogoAddress), "lastLogoAddress");
    check(bool(askUserCode), "askUserCode");
    check(bool(askRequest), "askRequest");
    check(bool(shortageDialogs.askOptions), "shortageDialogs.askOptions");
    check(bool(shortageDialogs.showResult), "shortageDialogs.showResult");
    return names;
}

namespace {

WindowSide complete(WindowSide side)
{
    // For example, a side whose only empty member is askRequest throws "TessoraWiring: the window
    // side leaves empty: askRequest".
    if (const QStringList missing = side.missing(); !missing.isEmpty())
        throw std::logic_error("TessoraWiring: the window side leaves empty: " + missing.join(QStringLiteral(", ")).toStdString());
    return side;
}

} // namespace

// m_side is completed in the initializer list, so an incomplete side throws before any hook is
// copied or any work object is built.
TessoraWiring::TessoraWiring(core::MainWindowCreation& creation, WindowSide side)
    : m_creation(creation), m_side(complete(std::move(side))), m_programSettings(creation.database().db(), creation.database().Sessao()),
      m_dictionaryMenu(creation.database().db(), creation.database().Sessao())
{
    core::Database& d = creation.database();
    // Null when the start has no price cipher; otherwise it points into `creation`, which must
    // outlive the wiring.
    const core::PriceCipher* cipher = creation.priceCipher() ? &*creation.priceCipher() : nullptr;
    // A failed extraction is shown to the user in an error dialog and is not passed on to the
    // caller.
    const auto extractArchive = [](const QString& archive, const QString& target) {
        if (const platform::os::Status extracted = core::PendingArchives::ExtractZipFile(archive, target); !extracted)
            platform::ui::error(extracted.error());
    };

    exchange::LoadRoutineHooks loadHooks;
    loadHooks.setButtonsEnabled = m_side.setButtonsEnabled;
    loadHooks.askUserCode = m_side.askUserCode;
    loadHooks.directivesReloaded = m_side.directivesReloaded;
    loadHooks.applyBannerStyle = m_side.applyBannerStyle;
    loadHooks.stopRequested = &core::TerminationSignal::wasRequested;
    m_loadRoutine = std::make_unique<exchange::LoadRoutine>(
        exchange::LoadRoutineContext{d.db(), d.Sessao(), m_config, m_firstRunCheck, creation.directives(), cipher}, loadHooks);

    // The exchange with the server: the request dialog, Vandrel, and what arrived.
    m_exchange = std::make_unique<exchange::ExchangeContext>(exchange::ExchangeContext{
        d.db(), d.Sessao(), m_config, m_firstRunCheck, creation.directives(), cipher, creation.convertDll(), m_paths,
        m_consumedOrderFiles, m_side.askUserCode});
    m_afterExchange.setButtonsEnabled = m_side.setButtonsEnabled;
    // m_loadRoutine is built just above, so an exchange that finishes can always run it.
    m_afterExchange.runLoadRoutine = [this] { return m_loadRoutine->run(); };
    m_afterExchange.showReturnPage = m_side.showReturnPage;
    m_afterExchange.closeMainWindow = m_side.closeMainWindow;
    m_afterExchange.extractArchive = extractArchive;
    m_afterExchange.preparePromoImages = m_side.preparePromoImages;
    exchange::ConnectHooks connectHooks;
    connectHooks.askRequest = m_side.askRequest;
    connectHooks.setPageTimer = m_side.setPageTimer;
    connectHooks.setButtonsEnabled = m_side.setButtonsEnabled;
    connectHooks.extractArchive = extractArchive;
    connectHooks.reloadBanner = m_side.reloadBanner;
    // m_exchange and m_afterExchange are both set before the workflow can call this hook.
    connectHooks.afterClient = [this] { exchange::jvExecVandrelTerminate(*m_exchange, m_afterExchange); };
    connectHooks.window = m_side.window;
    // An exchange closes the order manager.
    connectHooks.orderManagerOpen = [this] { return m_orderScreens && m_orderScreens->orderManagerOpen(); };
    connectHooks.closeOrderManager = [this] {
        if (m_orderScreens)
            m_orderScreens->closeOrderManager();
    };
    m_workflow = std::make_unique<exchange::ConnectWorkflow>(*m_exchange, connectHooks);
    // Set only here, because the load routine is built before the workflow it asks for the first
    // load.
    m_loadRoutine->setRequestFirstLoad([this] { m_workflow->RunConnectWorkflow(-1); });

    // The order screens, which send through the workflow.
    m_orderScreens = std::make_unique<orders::OrderScreens>(
        orders::OrderManagerContext{d.db(), d.Sessao(), creation.directives(), m_config, m_paths, {},
                                    [this](int previous) { m_workflow->RunConnectWorkflow(previous); },
                                    [this] { m_workflow->setPreselectedItem(exchange::EnviarPedidos); }, cipher,
                                    m_side.lastLogoAddress},
        m_side.window);

    m_shortageImport = std::make_unique<exchange::ShortageImport>(d.db(), d.Sessao(), creation.directives(), cipher,
                                                                  m_side.shortageDialogs);
}

TessoraWiring::~TessoraWiring() = default;

core::ConfigRow TessoraWiring::configRow() const
{
    core::Database& d = m_creation.database();
    return core::ConfigRow(d.db(), d.Sessao());
}

QString TessoraWiring::userCode()
{
    return configRow().userCode(m_config);
}

void TessoraWiring::createOrder()
{
    // When the data is stale, the workflow deals with it and the order form is not opened on this
    // click.
    if (m_workflow->RequestLoadWhenStale())
        return;
    m_orderScreens->OpenOrderForm(-1);
}

void TessoraWiring::manageOrders()
{
    if (m_workflow->RequestLoadWhenStale())
        return;
    // The settings row is read again so that the manager works with current settings.
    configRow().ReadConfigRow(m_config);
    m_orderScreens->ShowOrderManager();
}

void TessoraWiring::loadAndReadConfig()
{
    (void)m_loadRoutine->run();
    configRow().ReadConfigRow(m_config);
}

void TessoraWiring::atActivation()
{
    if (const platform::os::Status applied = core::TakeReceivedEndpoint(); !applied)
        platform::ui::error(applied.error());
}

void TessoraWiring::atStartLoadRoutine()
{
    const std::optional<exchange::OutgoingOrders> interrupted = exchange::interruptedExchange();
    // With no interrupted exchange, or with Vandrel still running, this start only runs the load
    // routine and leaves the exchange mark in place.
    if (!interrupted || vandrelRunning()) {
        // A Vandrel still at work leaves its exchange to be dealt with at a later start.
        (void)m_loadRoutine->run();
        return;
    }
    // Processes what Vandrel received; the after-exchange hooks run the load routine as part of
    // it.
    exchange::jvExecVandrelTerminate(*m_exchange, m_afterExchange);
    // The mark is cleared only after what arrived has been processed.
    exchange::clearExchangeMark();
    platform::ui::warning(exchange::interruptedExchangeMessage(*interrupted, exchange::OutgoingOrders::inEnviar()));
}

void TessoraWiring::beforeFirstShow()
{
    // The user parameters that came with the last exchange are applied from the settings row.
    configRow().ApplyReceivedUserParams();
}

} // namespace app
