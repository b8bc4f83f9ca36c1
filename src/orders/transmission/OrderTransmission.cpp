/*
 * Exports the marked orders to the standard order program's file and offers to connect.
 * transmitMarked guards against an empty list and turns any exception into an error dialog.
 * transmit counts the sendable rows and confirms a selection of two or more. It checks each
 * order's minimum value where the window's directives ask, reads the order's items and builds the
 * JSON. writeFile switches the configured program to the standard one while it writes, and
 * ProgramRestore sets the previous one back. m_config.orderManagerExchange becomes true only when
 * the user accepts connecting, and is cleared on the failure paths and on refusal.
 */
#include "orders/transmission/OrderTransmission.h"

#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "core/routines/TStr.h"
#include "core/routines/WorkingFolders.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "orders/transmission/OrderJson.h"
#include "platform/db/Statement.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace orders {

using platform::db::Statement;
using platform::os::Paths;
using platform::ui::Answer;
using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::showOnTop;

namespace {

QString fmt(const QString& text, const QStringList& values)
{
    return core::TStr::formatTemplate(text, values);
}

struct MinimumFailed
{
};

// Sets the order program in use back to what it was, whatever happens after the switch.
class ProgramRestore
{
public:
    ProgramRestore(core::ConfigRow& row, int previous) : m_row(row), m_previous(previous) {}
    ~ProgramRestore()
    {
        // A destructor must not throw, so a failed restore is logged and swallowed. This keeps an
        // exception already propagating from ending in std::terminate.
        try {
            m_row.setPrograma(m_previous);
        } catch (const std::exception& e) {
            qWarning("Tessora: the order program could not be restored: %s", e.what());
        }
    }
    ProgramRestore(const ProgramRestore&) = delete;
    ProgramRestore& operator=(const ProgramRestore&) = delete;

private:
    core::ConfigRow& m_row;
    int m_previous;
};

QVector<OrderJsonItem> readItems(platform::db::Connection& db, platform::db::Transaction& sessao, const TransmitRow& row)
{
    QVector<OrderJsonItem> items;
    Statement item(db, sessao, QStringLiteral("SELECT * FROM SP_SEL_ITENS_PEDIDO(:P_PEDIDO, :P_PROMO, :T_ITENS)"));
    item.param(QStringLiteral("P_PEDIDO")).setString(row.ID.trimmed());
    item.param(QStringLiteral("P_PROMO")).setString(row.FATURAMENT);
    item.param(QStringLiteral("T_ITENS")).setString(QStringLiteral("T"));
    for (item.execute(); !item.eof(); item.next()) {
        const auto text = [&item](const char* column) { return item.fieldByName(QLatin1String(column)).asString(); };
        // Reading stops at the first row of another order. ID_PEDIDO is compared with the trimmed
        // key, as that is what the procedure was given.
        if (text("ID_PEDIDO") != row.ID.trimmed())
            break;
        items.push_back({text("CD_PROD"), text("ID_COND_ORIG"), text("QTDE"), text("PRECO"), text("CPRECO"), text("DESCONTO"),
                         text("CDESCONTO"), text("UNIDADE"), text("CDLINHA"), text("CD_KIT"), text("BONIFICADO"), text("ST")});
    }
    return items;
}

} // namespace

bool TransmitRow::isToSend() const
{
    // Only rows marked ENVIADO "1" that are not billed ("S" after trimming) are sent.
    return ENVIADO == u"1" && FATURADO.trimmed() != u"S";
}

bool CheckExportMinimum(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& orderKey)
{
    try {
        core::StartTransactionIfNeeded(sessao);
        Statement minimum(db, sessao, QStringLiteral("SELECT * FROM SP_VALIDA_MINIMO(:ID_PEDIDO)"));
        minimum.param(QStringLiteral("ID_PEDIDO")).setString(orderKey);
        minimum.execute();
        // No row, or EH_MINIMO_MAIOR other than "S", lets the order through.
        if (minimum.eof())
            return true;
        if (minimum.fieldByName(QStringLiteral("EH_MINIMO_MAIOR")).asString() != u"S")
            return true;
        // {0} is the order key and {1} the minimum formatted with the pattern. When the minimum
        // belongs to a product line, that line's name is appended.
        QString text = fmt(QStringLiteral("Pedido nº {0} não poderá ser exportado,\rporque não atingiu o valor mínimo de R${1}"),
                           {orderKey, platform::os::Formats::formatFloat(
                                          u"###,###,##0.00", minimum.fieldByName(QStringLiteral("VALOR_MINIMO")).asMoney())});
        if (minimum.fieldByName(QStringLiteral("EH_MINIMO_LINHA")).asString() == u"S")
            text += QStringLiteral(",\rPara a linha \"") + minimum.fieldByName(QStringLiteral("NOME_LINHA")).asString() + u'"';
        showOnTop(text, QStringLiteral("Valor mínimo maior!"), Icon::Error);
        return false;
    } catch (const std::exception& e) {
        // Any failure, including one from StartTransactionIfNeeded, is rethrown as runtime_error
        // carrying the original text.
        throw std::runtime_error(fmt(QStringLiteral("Algo inseperado na validação do mínimo: \rDescrição:{0}"),
                                     {QString::fromUtf8(e.what())})
                                     .toStdString());
    }
}

OrderTransmission::OrderTransmission(platform::db::Connection& db, platform::db::Transaction& sessao,
                                     const core::TDiretivas& windowDirectives, const core::TDiretivas& directives,
                                     core::TConfigCon& config, core::PathConfig& paths, TransmissionHooks hooks)
    : m_db(db), m_sessao(sessao), m_windowDirectives(windowDirectives), m_directives(directives), m_config(config),
      m_paths(paths), m_hooks(std::move(hooks))
{
}

void OrderTransmission::transmitMarked(const QVector<TransmitRow>& list)
{
    if (list.isEmpty()) {
        showOnTop(QStringLiteral("Não existem pedidos para transmissão!"), QStringLiteral("Exportação!"), Icon::Error);
        return;
    }
    try {
        transmit(list);
    } catch (const std::exception& e) {
        // An exception anywhere in transmit clears the exchange flag and is shown as a message.
        // Nothing is rethrown to the caller.
        m_config.orderManagerExchange = false;
        showOnTop(QStringLiteral("Erro:\r") + QString::fromUtf8(e.what()), QString(), Icon::None);
    }
}

void OrderTransmission::transmit(const QVector<TransmitRow>& list)
{
    // The hook runs first, even when the selection is declined afterwards.
    if (m_hooks.preselectSend)
        m_hooks.preselectSend();
    int counted = 0;
    for (const TransmitRow& row : list)
        counted += row.isToSend() ? 1 : 0;
    // Only two or more sendable rows need confirmation. A single order goes straight on.
    if (counted >= 2) {
        const QString question = fmt(QStringLiteral("Confirmar a seleção de ({0}) pedidos para transmissão?"), {QString::number(counted)});
        if (showOnTop(question, QStringLiteral("Confirmação!"), Icon::Question, Buttons::YesNo) != Answer::Yes) {
            // On refusal, the paths are reloaded and any pending order file is removed, so no
            // order file is left waiting to be sent.
            core::LoadProgramPaths(m_db, m_sessao, m_paths);
            if (const QString pending = m_paths.pendingOrderFile(); !pending.isEmpty())
                QFile::remove(pending);
            return;
        }
    }

    QVector<OrderJsonOrder> written;
    bool stoppedByMinimum = false;
    for (const TransmitRow& row : list) {
        if (!row.isToSend())
            continue;
        // The minimum is checked only when the window's directives block orders below it. With
        // fewer than two sendable orders the loop stops at once. With two or more, the user either
        // skips this order or aborts, and aborting writes nothing.
        if (m_windowDirectives.BLK_PED_INF_MIN == u"S" && !CheckExportMinimum(m_db, m_sessao, row.ID)) {
            stoppedByMinimum = true;
            if (counted < 2)
                break;
            if (showOnTop(QStringLiteral("Continuar envio dos outros pedidos selecionados?"), QStringLiteral("Pedido bloqueado"),
                     Icon::Question, Buttons::YesNo)
                != Answer::Yes)
                return;
            continue;
        }
        OrderJsonOrder order{row.ID, row.CLIENTE, row.CODDESTINO, row.FATURAMENT, row.PRAZO, row.PRAZO2, row.OBSNFE,
                             row.DTCRIACAO, readItems(m_db, m_sessao, row)};
        // An order that gets no item rows is left out without a message.
        if (order.items.isEmpty())
            continue;
        written.push_back(std::move(order));
    }
    // The selection message is skipped when a minimum check already explained why nothing was
    // written.
    if (written.isEmpty()) {
        m_config.orderManagerExchange = false;
        if (!stoppedByMinimum)
            showOnTop(QStringLiteral("Pedido(s) deve(m) ser selecionado(s) para transmissão!"), QStringLiteral("Erro de Exportação!"),
                 Icon::Error);
        return;
    }
    // The file uses m_directives, while the minimum check used m_windowDirectives. `counted`, not
    // written.size(), picks the singular or plural question.
    writeFile(buildOrderJson(written, m_directives), counted);
}

bool OrderTransmission::writeFile(const QByteArray& document, int counted)
{
    core::ConfigRow row(m_db, m_sessao);
    const int previous = row.programa();
    // The current program is saved to CurrentLayout.txt before the switch. A failed save throws
    // before the configuration is changed.
    if (platform::os::Status saved = platform::os::LineFile::write(Paths::resolve(u"CurrentLayout.txt"), {QString::number(previous)});
        !saved)
        throw std::runtime_error(saved.error().toStdString());
    // The guard is made right after the switch, so every return and throw inside the block
    // restores the previous program.
    row.setPrograma(1);
    {
        ProgramRestore restore(row, previous);
        // The standard program's folder is the program's own `enviar`, made here on a new
        // folder where the communication client has not run yet; a folder of another path
        // must be there already.
        (void)core::MakeWorkingFolders();
        core::LoadProgramPaths(m_db, m_sessao, m_paths);
        // The loaded paths must be those of the standard program (1). Otherwise the export stops
        // with a configuration hint, and the guard restores the program.
        if (m_paths.PROGRAMA != 1) {
            showOnTop(QStringLiteral("Para transmitir, é necessário ir em configurações e configurar para programa padrão!"),
                      QStringLiteral("Informação!"), Icon::Information);
            m_config.orderManagerExchange = false;
            return false;
        }
        const QString target = m_paths.orderFiles();
        // A blank DIRPEDIDO, a DIRPEDIDO that is not a folder, or an empty target name stops the
        // export.
        if (m_paths.DIRPEDIDO.isEmpty() || !Paths::isFolder(m_paths.DIRPEDIDO) || target.isEmpty()) {
            m_config.orderManagerExchange = false;
            showOnTop(fmt(QStringLiteral("Diretório parametrizado \"{0}\", não existe!"), {m_paths.DIRPEDIDO}),
                 QStringLiteral("Diretório inválido!"), Icon::Error);
            return false;
        }
        // The whole document replaces the target file. A failed write throws, and the guard
        // restores the program on the way out.
        if (platform::os::Status saved = platform::os::ReplacingFile::writeWhole(target, document); !saved)
            throw std::runtime_error(saved.error().toStdString());
    }
    // By this point the previous program is already restored, and the question's wording follows
    // `counted`.
    const QString question = counted >= 2 ? QStringLiteral("Pedidos prontos para transmissão!\rDeseja conectar?")
                                              : QStringLiteral("Pedido pronto para transmissão!\rDeseja conectar?");
    if (showOnTop(question, QStringLiteral("Confirmação!"), Icon::Question, Buttons::YesNo) == Answer::Yes) {
        platform::os::pause(100);
        m_config.orderManagerExchange = true;
        // processEvents lets pending window events be handled before the exchange starts.
        QCoreApplication::processEvents();
        if (m_hooks.runConnectWorkflow) {
            // The exchange converts the orders of the program in use: the standard one again, so
            // that it finds the file written here. The exchange sets the user's program back once
            // it has converted; so does this, however the exchange ends.
            row.setPrograma(1);
            // A second guard for this switch: the previous program comes back whether the hook
            // returns or throws.
            ProgramRestore restore(row, previous);
            m_hooks.runConnectWorkflow(previous);
        }
        return true;
    }
    // Declining to connect clears the flag and removes the pending order file if one exists. The
    // result stays true because the file was written.
    m_config.orderManagerExchange = false;
    if (const QString pending = m_paths.pendingOrderFile(); !pending.isEmpty() && QFileInfo(pending).isFile())
        QFile::remove(pending);
    return true;
}

} // namespace orders
