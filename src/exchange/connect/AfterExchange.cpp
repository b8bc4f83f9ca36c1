/*
 * Processes what the communication client received once it has ended. jvExecVandrelTerminate()
 * removes consumed order files, archives the return page through archiveReturn(), applies the user
 * parameters and the received endpoint, warns of a program update, and installs the logo and style
 * archives. archiveReturn() in turn hands the return file to the conversion library through
 * DistributeReturnFile() and applies the order returns. The window is reached only through the
 * optional hooks. The program paths are read from the database again at several points, so each
 * later step reads them fresh.
 */
#include "exchange/connect/AfterExchange.h"

#include "platform/os/Clock.h"
#include "core/convertdll/ConvertDll.h"
#include "core/config/ProgramPaths.h"
#include "core/config/TessoraIni.h"
#include "exchange/connect/ConnectWorkflow.h"
#include "exchange/connect/ConvertedOrders.h"
#include "exchange/connect/OrderReturns.h"
#include "platform/db/Statement.h"
#include "platform/os/FileCopy.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

using platform::os::Paths;
using platform::os::Status;

namespace {

// True only for a regular file; a folder at the path counts as missing.
bool isFile(QStringView path)
{
    return QFileInfo(Paths::resolve(path)).isFile();
}

Status copyOver(const QString& from, const QString& to)
{
    return platform::os::copyFileReplacing(from, to);
}

// `DistributeReturnFile`.
Status DistributeReturnFile(ExchangeContext& c)
{
    // The return's file names come from the program paths, read fresh from the database here.
    core::LoadProgramPaths(c.db, c.sessao, c.paths);
    core::ConvertDll::ReturnFiles files;
    files.dllFunc = c.paths.DLLFUNC;
    files.arqRetornado = c.paths.ARQRETORNADO;
    files.retorno = Paths::resolve(QString(c.paths.DIRRETORNO + c.paths.ARQRETORNO));
    files.arqNfe = c.paths.ARQNFE;
    files.receberPedido = Paths::resolve(u"receber\\pedido") + u'/';
    files.dirPedido = Paths::resolve(c.paths.DIRPEDIDO);
    const auto handed = c.convertDll.distribuiRetorno(files, BuildCustomerArray(c.db, c.sessao), BuildBranchArray(c.db, c.sessao), c.consumedOrderFiles);
    if (!handed)
        return Status::failure(handed.error());
    // A true value means the return was taken: the consumed order files are forgotten, and a
    // returned file named without a folder is removed from receber\pedido. A false value changes
    // nothing and still returns success.
    if (handed.value()) {
        c.consumedOrderFiles.clear();
        if (Paths::isBareName(c.paths.ARQRETORNADO))
            QFile::remove(Paths::resolve(QString(QStringLiteral("receber\\pedido\\") + c.paths.ARQRETORNADO)));
    }
    return {};
}

void archiveReturn(ExchangeContext& c, const AfterExchangeHooks& hooks, const QString& stamp)
{
    const QString page = Paths::resolve(u"Receber\\pedido\\RETORNO.HTM");
    const auto folder = Paths::makeFolder(u"RETORNOS");
    // Without the RETORNOS folder nothing is archived, handed over or applied, and the page stays
    // where it is.
    if (!folder)
        return;
    // Each failed copy ends the archiving at that point, before the hand-over, the applying of
    // returns and the page's removal.
    if (!copyOver(page, *folder + QStringLiteral("/RETORNO.HTM")))
        return;
    const QString archived = *folder + QStringLiteral("/R") + stamp + QStringLiteral(".HTM");
    (void)c.convertDll.corrigeHtml(page, archived);
    if (!copyOver(page, archived))
        return;
    if (isFile(u"Receber\\pedido\\faltas.txt")) {
        const QString shortages = Paths::resolve(u"Receber\\pedido\\faltas.txt");
        if (!copyOver(shortages, *folder + QStringLiteral("/F") + stamp + QStringLiteral(".txt")))
            return;
        // The shortages also go to the other program's return folder as FALTAOVU.txt, with the old
        // file removed first; a failure there does not stop the archiving.
        if (!c.paths.DIRRETORNO.isEmpty()) {
            const QString other = Paths::resolve(QString(c.paths.DIRRETORNO + QStringLiteral("FALTAOVU.txt")));
            QFile::remove(other);
            (void)copyOver(shortages, other);
        }
    }
    platform::os::pause(1000);
    if (QFileInfo(archived).isFile() && hooks.showReturnPage)
        hooks.showReturnPage(archived);
    platform::os::pause(300);
    if (Status handed = DistributeReturnFile(c); !handed)
        platform::ui::error(QStringLiteral("O retorno não pôde ser entregue ao programa de pedidos.\r%1").arg(handed.error()));
    platform::os::pause(300);
    // The returns are applied by the archived file's name alone, such as R followed by the stamp
    // and .HTM, not by its full path.
    if (Status applied = ApplyOrderReturns(c.db, c.sessao, QFileInfo(archived).fileName()); !applied)
        platform::ui::error(applied.error());
    QFile::remove(page);
}

void replaceLogo(const AfterExchangeHooks& hooks, QStringView archive)
{
    // IMG is left untouched unless the archive is there; when it is, everything Paths::list finds
    // in IMG is removed before extraction, so the logo replaces the old files instead of adding to
    // them.
    if (!isFile(archive))
        return;
    const QString img = Paths::resolve(u"IMG");
    for (const QString& name : Paths::list(img, u"*"))
        QFile::remove(QDir(img).filePath(name));
    if (hooks.extractArchive)
        hooks.extractArchive(archive.toString(), QStringLiteral("IMG"));
}

} // namespace

void jvExecVandrelTerminate(ExchangeContext& c, const AfterExchangeHooks& hooks)
{
    if (isFile(u"promo.zip"))
        c.config.promoArchiveUnpacked = false;
    if (hooks.setButtonsEnabled)
        hooks.setButtonsEnabled(true);
    // A failed load routine ends the processing here: the paths are not reloaded, and nothing
    // received is archived or applied.
    if (hooks.runLoadRoutine) {
        if (Status loaded = hooks.runLoadRoutine(); !loaded)
            return;
    }
    platform::os::pause(200);
    QCoreApplication::processEvents();
    core::LoadProgramPaths(c.db, c.sessao, c.paths);

    if (isFile(u"receber\\PEDIDO\\INDICE.htm"))
        (void)copyOver(Paths::resolve(u"receber\\PEDIDO\\INDICE.htm"), Paths::resolve(u"INDICE.htm"));
    // The consumed order files of a program that wants them gone, and Tessora's own order file
    // where it is still there (in enviar, when Vandrel packed only the converted orders): its
    // orders went with the converted file and would be converted again by the next send.
    const bool removeConsumed = c.paths.DLLFUNC.toUpper() == u"GOBRIX";
    for (const QString& file : std::as_const(c.consumedOrderFiles)) {
        const QFileInfo consumed(file.trimmed());
        // Entries are trimmed first; only absolute paths of existing files are removed, and a
        // relative entry is skipped.
        if (consumed.isAbsolute() && consumed.isFile() && (removeConsumed || isOwnOrderFile(consumed.filePath())))
            QFile::remove(consumed.filePath());
    }
    // The stamp is twelve digits, two each for day, month, year, hour, minute and second; it names
    // the archived files.
    const QString stamp = platform::os::Formats::formatDateTime(u"ddmmyyhhnnss", platform::os::Clock::now());
    if (isFile(u"Receber\\pedido\\RETORNO.HTM"))
        archiveReturn(c, hooks, stamp);

    core::ConfigRow row(c.db, c.sessao);
    row.ApplyUserParamsFile(Paths::resolve(u"Receber\\pedido\\paramusu.ini"));
    row.ApplyUserParamsFile(Paths::resolve(u"Receber\\tudo\\paramusu.ini"));
    if (Status endpoint = core::ApplyReceivedEndpoint(); !endpoint)
        platform::ui::error(endpoint.error());
    // The paths are read again after the user parameters, so the LUNDAK2 check reads the current
    // DLLFUNC.
    core::LoadProgramPaths(c.db, c.sessao, c.paths);
    if (c.paths.DLLFUNC == u"LUNDAK2")
        DeleteReturnedOrderFiles(c.paths.DIRPEDIDO);

    // A versaoatu._zip in either folder triggers the notice; the hook closes the window, but the
    // steps below still run in this call.
    if (isFile(u"Receber\\pedido\\versaoatu._zip") || isFile(u"Receber\\tudo\\versaoatu._zip")) {
        platform::ui::Dialogs::current().show(platform::ui::Message{
            QStringLiteral("O Tessora baixou novas atualizações,\re precisará ser fechado. \rReinicie a aplicação!"),
            QStringLiteral("Atenção!"), platform::ui::Icon::Information, platform::ui::Buttons::Ok,
            platform::ui::Answer::None, true});
        if (hooks.closeMainWindow)
            hooks.closeMainWindow();
    }
    // The tudo archive is extracted before the pedido one, and the second wipes IMG again, so when
    // both exist only the pedido logo remains.
    replaceLogo(hooks, u"Receber\\tudo\\logo.zip");
    replaceLogo(hooks, u"Receber\\pedido\\logo.zip");
    platform::os::pause(200);
    QCoreApplication::processEvents();
    // Estilo.zip is looked for at the top of the program folder, not in the receive folders.
    if (isFile(u"Estilo.zip") && hooks.extractArchive)
        hooks.extractArchive(QStringLiteral("Estilo.zip"), QStringLiteral("TEMPLATES\\CSS"));
    if (hooks.preparePromoImages)
        hooks.preparePromoImages();
    platform::os::pause(200);
}

} // namespace exchange
