#include "exchange/connect/ConnectWorkflow.h"

#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "core/routines/TStr.h"
#include "core/config/ProgramPaths.h"
#include "core/config/TessoraIni.h"
#include "exchange/connect/ConvertedOrders.h"
#include "exchange/connect/WaitingOrders.h"
#include "exchange/loadage/LoadAge.h"
#include "core/routines/WorkingFolders.h"
#include "exchange/request/VersionFiles.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/Process.h"
#include "platform/os/ProgramFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputHold.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace exchange {

using platform::os::Paths;
using platform::os::Result;
using platform::os::Status;

namespace {

// Files of enviar that hold orders on their way to the server, or mark them.
bool isWaitingOrderFile(const QString& name)
{
    return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) || name.compare(QLatin1String("tessped.ped"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("pedido.xml"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("ped.ok"), Qt::CaseInsensitive) == 0;
}

} // namespace

Result<QStringList> clientArguments(const core::TConfigCon& config)
{
    if (!core::isValidUserCode(config.userCode))
        return Result<QStringList>::failure(
            QStringLiteral("O código de usuário \"%1\" não é válido: informe o código fornecido pela distribuidora.")
                .arg(config.userCode));
    return QStringList{QStringLiteral("-c"), config.userCode, QStringLiteral("-pw"), config.password,
                       QStringLiteral("-cg"), config.CARGATOTAL};
}

int CountOrdersToSend()
{
    const int count = waitingOrderCount();
    if (count > 1)
        platform::ui::information(core::TStr::formatTemplate(QStringLiteral("Serão enviados {0} Pedidos."),
                                                             {QString::number(count)}),
                                  QStringLiteral("Informação"));
    return count;
}

ConnectWorkflow::ConnectWorkflow(ExchangeContext& context, ConnectHooks hooks)
    : m_context(context), m_hooks(std::move(hooks))
{
}

void ConnectWorkflow::runFromMainWindow()
{
    RunConnectWorkflow(-1);
    m_context.firstRunCheck = true;
}

bool ConnectWorkflow::RequestLoadWhenStale()
{
    if (!CheckStaleLoad(m_context.directives.CARGA_ANTIGA))
        return false;
    setPreselectedItem(SolicitarCarga);
    runFromMainWindow();
    return true;
}

void ConnectWorkflow::RunConnectWorkflow(int programCode)
{
    // One exchange at a time: the files of the one under way are not touched by another.
    if (m_running) {
        qWarning("Tessora: an exchange was asked for while one is under way; it is not started");
        return;
    }
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    if (m_hooks.setPageTimer)
        m_hooks.setPageTimer(false);
    QCoreApplication::processEvents();
    bool reloadBanner = true;
    try {
        const RequestChoice choice = m_hooks.askRequest ? m_hooks.askRequest(m_preselected) : RequestChoice{};
        m_preselected = choice.item;
        if (choice.accepted && choice.item >= EnviarPedidos && choice.item <= SolicitarRetorno) {
            // The request and version files, as the dialog's OK writes them.
            core::ConfigRow(m_context.db, m_context.sessao).ReadConfigRow(m_context.config);
            const QString kind = choice.item == SolicitarCarga ? QStringLiteral("TUDO") : QStringLiteral("PARC");
            const QString date = choice.item == SolicitarRetorno ? choice.date.toString(QStringLiteral("yyyy-MM-dd"))
                                                                  : QString();
            if (Status written = WriteVersionFiles(m_context.db, m_context.sessao, m_context.convertDll,
                                                   {m_context.config.PROGRAMA, kind, date});
                !written)
                throw std::runtime_error(written.error().toStdString());

            // A new installation has none of them until the communication client has run.
            if (const QStringList failed = core::MakeWorkingFolders(); !failed.isEmpty())
                throw std::runtime_error(failed.join(u'\r').toStdString());
            core::CleanReceiveFolders();
            if (Status written = WriteDtCargaUsu(); !written)
                throw std::runtime_error(written.error().toStdString());
            reloadBanner = choice.item == SolicitarCarga;
            if (choice.item == EnviarPedidos) {
                sendPath(programCode);
            } else {
                m_context.config.orderManagerExchange = false;
                RunCommClient();
                if (m_hooks.orderManagerOpen && m_hooks.orderManagerOpen() && m_hooks.closeOrderManager)
                    m_hooks.closeOrderManager();
            }
        }
    } catch (const std::exception& e) {
        platform::ui::error(QString::fromUtf8(e.what()));
    }
    finish(reloadBanner);
}

void ConnectWorkflow::sendPath(int programCode)
{
    ConvertContext convert{m_context.db,         m_context.sessao, m_context.directives,        m_context.priceCipher,
                           m_context.convertDll, m_context.paths,  m_context.consumedOrderFiles};
    core::ConfigRow row(m_context.db, m_context.sessao);
    const ConvertOutcome converted = ConvertExternalOrders(convert);
    // A failed conversion has been told; nothing of it may go out.
    if (converted == ConvertOutcome::Failed)
        return;
    // Orders kept from an exchange the server did not answer go out even when nothing new was
    // converted: there is something to send.
    if (converted == ConvertOutcome::Converted || OutgoingOrders::inEnviar().package) {
        row.EnsureConfigRow(m_context.config, true, m_context.firstRunCheck, m_context.askUserCode);
        if (programCode != -1)
            row.setPrograma(programCode);
        if (m_hooks.setButtonsEnabled)
            m_hooks.setButtonsEnabled(false);
        if (!(m_hooks.orderManagerOpen && m_hooks.orderManagerOpen()))
            CountOrdersToSend();
        if (m_context.config.orderManagerExchange) {
            m_context.config.orderManagerExchange = false;
            if (const QString pending = m_context.paths.pendingOrderFile(); !pending.isEmpty() && QFileInfo(pending).isFile())
                QFile::remove(pending);
        }
        StartClientAndWait(true);
        return;
    }
    platform::ui::Message ask{QStringLiteral("Não foi gerado nenhum arquivo de pedido para envio.\rDeseja receber carga?"),
                              QStringLiteral("Confirmação!"), platform::ui::Icon::Question, platform::ui::Buttons::YesNo,
                              platform::ui::Answer::No};
    if (platform::ui::Dialogs::current().show(ask) != platform::ui::Answer::Yes)
        return;
    core::CleanReceiveFolders();
    row.EnsureConfigRow(m_context.config, true, m_context.firstRunCheck, m_context.askUserCode);
    if (m_hooks.setButtonsEnabled)
        m_hooks.setButtonsEnabled(false);
    StartClientAndWait(true);
}

void ConnectWorkflow::RunCommClient()
{
    core::CleanReceiveFolders();
    // The outgoing folder is emptied, but for the orders no server has confirmed yet: packages
    // Vandrel keeps while the server has not confirmed their upload, and converted orders it left
    // unpacked behind such a package (with their marker). This exchange sends them.
    const QStringList outgoing = Paths::listPaths(QStringLiteral("enviar\\*.*"));
    for (const QString& path : outgoing) {
        if (!isWaitingOrderFile(QFileInfo(path).fileName()))
            QFile::remove(path);
    }
    core::ConfigRow(m_context.db, m_context.sessao)
        .EnsureConfigRow(m_context.config, true, m_context.firstRunCheck, m_context.askUserCode);
    if (m_hooks.setButtonsEnabled)
        m_hooks.setButtonsEnabled(false);
    StartClientAndWait(false);
}

void ConnectWorkflow::StartClientAndWait(bool closeOrderManager)
{
    m_lastEnding = shared::ExchangeEnding();
    const auto arguments = clientArguments(m_context.config);
    if (!arguments) {
        if (m_hooks.setButtonsEnabled)
            m_hooks.setButtonsEnabled(true);
        platform::ui::error(arguments.error());
        return;
    }
    const QString program = Paths::resolve(platform::os::ProgramFiles::Vandrel);
    const OutgoingOrders before = OutgoingOrders::inEnviar();
    platform::os::ProcessEnd end;
    {
        // Vandrel works on the exchange's files meanwhile: no window of the program starts
        // anything (another transmission, another exchange) or closes under it.
        const platform::ui::InputHold hold;
        markExchangeStarted(before);
        // An ending found afterwards is this exchange's.
        shared::ExchangeEnding::clear();
        end = platform::os::runProcessToEnd(program, arguments.value(), m_hooks.window, Paths::resolve(u""));
        m_lastEnding = end.kind == platform::os::ProcessEnd::Kind::Exited ? shared::ExchangeEnding::read(end.exitCode)
                                                                          : shared::ExchangeEnding::readFile();
    }
    const auto closeManager = [this, closeOrderManager] {
        // Whatever came of the orders, the manager does not keep them ticked for another send.
        if (closeOrderManager && m_hooks.orderManagerOpen && m_hooks.orderManagerOpen() && m_hooks.closeOrderManager)
            m_hooks.closeOrderManager();
    };
    if (end.kind != platform::os::ProcessEnd::Kind::Exited) {
        // Nothing arrived to process: the buttons come back here.
        if (m_hooks.setButtonsEnabled)
            m_hooks.setButtonsEnabled(true);
        clearExchangeMark();
        if (end.kind == platform::os::ProcessEnd::Kind::NotStarted) {
            platform::ui::error(QStringLiteral("Não foi possível executar o Vandrel.\r%1").arg(end.error));
            return;
        }
        tellOrderFate(before, VandrelEnd::Abnormal);
        closeManager();
        return;
    }
    platform::os::pause(500);
    QCoreApplication::processEvents();
    if (m_hooks.afterClient)
        m_hooks.afterClient();
    clearExchangeMark();
    // An exchange that failed says why, and what to do, as Vandrel told it; then what became of
    // the orders.
    if (const QString cause = m_lastEnding.cause(); !cause.isEmpty())
        platform::ui::warning(cause);
    const bool unconfirmed = m_lastEnding.kind == shared::ExchangeEnding::Kind::UploadNotConfirmed
                             || m_lastEnding.orders() == shared::ExchangeEnding::Orders::NotConfirmed;
    tellOrderFate(before, unconfirmed ? VandrelEnd::UploadNotConfirmed : VandrelEnd::Finished);
    closeManager();
}

void ConnectWorkflow::tellOrderFate(const OutgoingOrders& before, VandrelEnd end)
{
    const OutgoingOrders after = OutgoingOrders::inEnviar();
    if (end == VandrelEnd::Abnormal) {
        platform::ui::error(abnormalEndMessage(before, after));
        return;
    }
    if (const QString fate = orderFateMessage(before, after, end); !fate.isEmpty())
        platform::ui::warning(fate);
}

void ConnectWorkflow::finish(bool reloadBanner)
{
    if (m_hooks.extractArchive) {
        m_hooks.extractArchive(QStringLiteral("Receber\\tudo\\filesauxatu._zip"), QString());
        m_hooks.extractArchive(QStringLiteral("ATUVERSAO.zip"), QString());
    }
    if (reloadBanner) {
        if (m_hooks.reloadBanner)
            m_hooks.reloadBanner();
        if (m_hooks.setPageTimer)
            m_hooks.setPageTimer(true);
    }
}

} // namespace exchange
