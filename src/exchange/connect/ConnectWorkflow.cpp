#include "exchange/connect/ConnectWorkflow.h"

#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "core/routines/TStr.h"
#include "exchange/config/ProgramPaths.h"
#include "exchange/config/TessoraIni.h"
#include "exchange/connect/ConvertedOrders.h"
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

// After an exchange: orders still in enviar did not reach the server this time.
bool ordersWait()
{
    for (const QString& path : Paths::listPaths(QStringLiteral("enviar\\*.*"))) {
        const QString name = QFileInfo(path).fileName();
        if (isWaitingOrderFile(name) && name.compare(QLatin1String("ped.ok"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("versao.zip"), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

} // namespace

Result<QStringList> clientArguments(const TConfigCon& config)
{
    if (!isValidUserCode(config.userCode))
        return Result<QStringList>::failure(
            QStringLiteral("O código de usuário \"%1\" não é válido: informe o código fornecido pela distribuidora.")
                .arg(config.userCode));
    return QStringList{QStringLiteral("-c"), config.userCode, QStringLiteral("-pw"), config.password,
                       QStringLiteral("-cg"), config.CARGATOTAL};
}

int CountOrdersToSend()
{
    const QString path = Paths::resolve(u"enviar\\tessped.ped");
    if (!QFileInfo(path).isFile())
        return 0;
    const auto lines = platform::os::LineFile::read(path);
    if (!lines)
        return 0;
    int count = 0;
    for (const QString& line : lines.value())
        count += line.startsWith(u'1') ? 1 : 0;
    if (count > 1)
        platform::ui::information(core::TStr::formatTemplate(QStringLiteral("Serão enviados {0} Pedidos."),
                                                             {QString::number(count)}),
                                  QStringLiteral("Informação"));
    return count;
}

OutgoingOrders OutgoingOrders::inEnviar()
{
    const auto exists = [](const char16_t* path) { return QFileInfo(Paths::resolve(path)).isFile(); };
    return {exists(u"enviar\\PEDIDO.ZIP"), exists(u"enviar\\tessped.ped") || exists(u"enviar\\pedido.xml")};
}

QString abnormalEndMessage(const OutgoingOrders& before, const OutgoingOrders& after)
{
    QString known;
    if (!before.any()) {
        known = QStringLiteral("Nenhum pedido estava sendo enviado. Conecte novamente para receber o que foi solicitado.");
    } else if (after.package) {
        // Vandrel keeps its package until the server answers the upload: the upload may have
        // arrived whole and only the answer been lost.
        known = QStringLiteral("O servidor não chegou a confirmar o recebimento dos pedidos, mas eles podem já ter "
                               "chegado à distribuidora. Eles continuam guardados e irão de novo na próxima conexão: "
                               "antes de conectar, confirme com a distribuidora se já os recebeu.");
    } else if (before.package || !after.files) {
        known = QStringLiteral("Antes disso o servidor confirmou o recebimento dos pedidos: eles já chegaram à "
                               "distribuidora e não devem ser enviados de novo.");
    } else {
        known = QStringLiteral("Os pedidos não chegaram a ser enviados.");
    }
    return QStringLiteral("O Vandrel terminou de forma anormal durante a troca de dados.\r") + known;
}

ConnectWorkflow::ConnectWorkflow(ExchangeContext& context, ConnectHooks hooks)
    : m_context(context), m_hooks(std::move(hooks))
{
}

void ConnectWorkflow::btnConectarClick()
{
    RunConnectWorkflow(-1);
    m_context.firstRunCheck = true;
}

bool ConnectWorkflow::RequestLoadWhenStale()
{
    if (!CheckStaleLoad(m_context.directives.CARGA_ANTIGA))
        return false;
    setPreselectedItem(SolicitarCarga);
    btnConectarClick();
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
            ConfigRow(m_context.db, m_context.sessao).ReadConfigRow(m_context.config);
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
    ConfigRow row(m_context.db, m_context.sessao);
    const ConvertOutcome converted = ConvertExternalOrders(convert);
    // A failed conversion has been told; nothing of it may go out.
    if (converted == ConvertOutcome::Failed)
        return;
    if (converted == ConvertOutcome::Converted) {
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
    ConfigRow(m_context.db, m_context.sessao)
        .EnsureConfigRow(m_context.config, true, m_context.firstRunCheck, m_context.askUserCode);
    if (m_hooks.setButtonsEnabled)
        m_hooks.setButtonsEnabled(false);
    StartClientAndWait(false);
}

void ConnectWorkflow::StartClientAndWait(bool closeOrderManager)
{
    m_lastEnding = shared::ExchangeEnding();
    const auto arguments = clientArguments(m_context.config);
    Status ran;
    if (!arguments) {
        ran = Status::failure(arguments.error());
    } else {
        const QString program = Paths::resolve(platform::os::ProgramFiles::Vandrel);
        // Vandrel works on the exchange's files meanwhile: no window of the program starts
        // anything (another transmission, another exchange) or closes under it.
        const platform::ui::InputHold hold;
        const OutgoingOrders before = OutgoingOrders::inEnviar();
        // An ending found afterwards is this exchange's.
        shared::ExchangeEnding::clear();
        const platform::os::ProcessEnd end =
            platform::os::runProcessToEnd(program, arguments.value(), m_hooks.window, Paths::resolve(u""));
        if (end.kind == platform::os::ProcessEnd::Kind::NotStarted)
            ran = Status::failure(QStringLiteral("Não foi possível executar o Vandrel.\r%1").arg(end.error));
        else if (end.kind == platform::os::ProcessEnd::Kind::Crashed)
            ran = Status::failure(abnormalEndMessage(before, OutgoingOrders::inEnviar()));
        m_lastEnding = end.kind == platform::os::ProcessEnd::Kind::Exited ? shared::ExchangeEnding::read(end.exitCode)
                                                                          : shared::ExchangeEnding::readFile();
    }
    if (!ran) {
        // Nothing arrived to process: the buttons come back here.
        if (m_hooks.setButtonsEnabled)
            m_hooks.setButtonsEnabled(true);
        platform::ui::error(ran.error());
        return;
    }
    platform::os::pause(500);
    QCoreApplication::processEvents();
    if (m_hooks.afterClient)
        m_hooks.afterClient();
    // An exchange that failed says why, and what to do, as Vandrel told it.
    if (const QString cause = m_lastEnding.cause(); !cause.isEmpty())
        platform::ui::warning(cause);
    if (ordersWait())
        platform::ui::warning(QStringLiteral("Há pedidos que ainda não chegaram ao servidor.\rEles serão enviados na próxima conexão."));
    if (closeOrderManager && m_hooks.orderManagerOpen && m_hooks.orderManagerOpen() && m_hooks.closeOrderManager)
        m_hooks.closeOrderManager();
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
