/*
 * Runs the received-data routine on the main window's connection, transaction, settings and
 * directives, all held by reference in the context. `run` guards against re-entry with a flag
 * shared by every instance, turns the grid off, and calls `steps`. `steps` goes through the
 * configuration row and endpoint, the first-run check, unpacking the package, the import, and
 * decoding the price tables. Failures come back to `run` as a `Status`, which is shown once. The
 * `priceTablesDecoded` flag links `importData`, which clears it when files arrived, to
 * `decodePriceTables`, which sets it.
 */
#include "exchange/loadroutine/LoadRoutine.h"

#include "core/cipher/PriceCipher.h"
#include "core/database/Database.h"
#include "core/directives/ReadDirectives.h"
#include "core/directives/TDiretivas.h"
#include "core/config/TessoraIni.h"
#include "exchange/load/ImportWaitPanel.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitPanel.h"
#include "shared/LoadPackage.h"

#include <QElapsedTimer>

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace exchange {

using platform::os::Paths;
using platform::os::Status;

namespace {
// What the steps took ("tessora.load", information; off unless asked for).
Q_LOGGING_CATEGORY(lcLoadRoutine, "tessora.load", QtWarningMsg)
} // namespace

// Static, so a second `LoadRoutine` object is refused too while any one of them is running.
bool LoadRoutine::s_running = false;

LoadRoutine::LoadRoutine(LoadRoutineContext context, LoadRoutineHooks hooks)
    : m_context(context), m_hooks(std::move(hooks))
{
}

Status LoadRoutine::run()
{
    // A refused call returns an empty, successful `Status` and changes nothing.
    if (s_running)
        return {};
    s_running = true;
    if (m_hooks.setButtonsEnabled)
        m_hooks.setButtonsEnabled(false);
    Status done;
    // Any exception becomes a failure here, so the flag is cleared and the buttons come back.
    // Without this, `s_running` would stay true and every later call would return at once.
    try {
        done = steps();
    } catch (const std::exception& e) {
        done = Status::failure(QString::fromUtf8(e.what()));
    }
    // This is the only place a failure from `steps` is shown; the steps return failures and do not
    // show them.
    if (!done)
        platform::ui::error(done.error());
    if (m_hooks.setButtonsEnabled)
        m_hooks.setButtonsEnabled(true);
    s_running = false;
    return done;
}

Status LoadRoutine::steps()
{
    core::ConfigRow row(m_context.db, m_context.sessao);
    row.insertIfMissing();
    // Endpoint problems are shown but do not stop the routine; the later steps still run.
    if (Status endpoint = core::ApplyReceivedEndpoint(); !endpoint)
        platform::ui::error(endpoint.error());
    if (Status stored = row.storeEndpoint(); !stored)
        platform::ui::error(stored.error());
    // The row inserted above is committed before any later step can fail or roll back.
    core::StartTransactionIfNeeded(m_context.sessao);
    m_context.sessao.commitRetaining();

    // Set to true before the call so that only `EnsureConfigRow` can turn it false. A false value
    // afterwards triggers the first-load request.
    m_context.firstRunCheck = true;
    row.EnsureConfigRow(m_context.config, true, m_context.firstRunCheck, m_hooks.askUserCode);
    if (!m_context.firstRunCheck && m_hooks.requestFirstLoad)
        m_hooks.requestFirstLoad();

    // The package is unpacked before `importData` runs, and its failures are shown without ending
    // the routine.
    unpackLoadPackage();
    if (Status imported = importData(); !imported)
        return imported;
    // `importData` clears this flag whenever files arrived. Decoding therefore runs after each
    // such import and is skipped while the tables are already decoded.
    if (!m_context.config.priceTablesDecoded) {
        QElapsedTimer clock;
        clock.start();
        const Status decoded = decodePriceTables();
        // Logged at information level; the category defaults to warnings, so this line is hidden
        // unless the category is enabled.
        qCInfo(lcLoadRoutine).noquote() << QStringLiteral("decoding: %1 ms").arg(clock.elapsed());
        if (!decoded)
            return decoded;
    }
    if (m_hooks.applyBannerStyle)
        m_hooks.applyBannerStyle();
    return {};
}

// The updater sets a package it could not read aside (".bad") so that it is not handed over again;
// the user is told once, and the package goes.
void LoadRoutine::tellDiscardedPackages()
{
    struct Discarded
    {
        const char16_t* path;
        const char* message;
    };
    static const Discarded packages[] = {
        {u"receber\\pedido\\cargaJSON._zip.bad",
         "A carga recebida (cargaJSON._zip) estava danificada e foi descartada; a carga anterior foi mantida.\r"
         "Solicite a carga novamente."},
        {u"receber\\pedido\\versaoatu._zip.bad",
         "A atualização recebida (versaoatu._zip) estava danificada e foi descartada; o Tessora continua na versão atual."},
        {u"receber\\tudo\\versaoatu._zip.bad",
         "A atualização recebida (versaoatu._zip) estava danificada e foi descartada; o Tessora continua na versão atual."},
    };
    // The two `versaoatu` entries share one message. Each marker that exists gives its warning
    // once.
    for (const Discarded& package : packages) {
        const QString path = Paths::resolve(package.path);
        if (!QFileInfo::exists(path))
            continue;
        platform::ui::warning(QString::fromUtf8(package.message));
        // Removing the marker is what keeps the warning from coming back at the next run.
        QFile::remove(path);
    }
}

void LoadRoutine::unpackLoadPackage()
{
    tellDiscardedPackages();
    const QString folder = Paths::resolve(u"receber\\pedido");
    const QString name = Paths::findEntry(folder, QStringLiteral("cargaJSON._zip"));
    // No package in `receber\pedido` means there is nothing to unpack.
    if (name.isEmpty())
        return;
    try {
        const auto target = Paths::makeFolder(u"receber\\tudo");
        // If the target folder cannot be made, the package stays in place for the next run.
        if (!target) {
            platform::ui::error(target.error());
            return;
        }
        shared::UnpackLoadPackage(folder + u'/' + name, target.value());
    } catch (const std::exception& e) {
        // Nothing of it was placed. The package stays for the updater, which sets a damaged one aside.
        platform::ui::error(QStringLiteral("Não foi possível descompactar a carga recebida.\r%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // The package is deleted only after a successful unpack. Every failure path above returns
    // before this line.
    QFile::remove(folder + u'/' + name);
}

Status LoadRoutine::importData()
{
    JsonDataImport import(m_context.db, m_context.sessao, importProgressOn(platform::ui::WaitPanel::current()));
    import.setPriceCipher(m_context.priceCipher);
    import.setCompleteLoadsOnly(true);
    import.setStopRequested(m_hooks.stopRequested);
    const ImportReport report = import.run();
    // The session ends: the load stays whole for the next start, and nothing is to be said.
    if (report.stopped)
        return {};
    // A mapping error ends the import before anything else is looked at, including the directives.
    if (!report.mappingError.isEmpty())
        return Status::failure(report.mappingError);
    // A failure to write the database to disk is shown, but the routine goes on.
    if (!report.finishError.isEmpty())
        platform::ui::error(QStringLiteral("Não foi possível gravar em disco o banco de dados novo.\r%1").arg(report.finishError));
    // Whenever files arrived, the directives are read again; on a read failure the previous ones
    // stay. The query scratch table is then emptied and committed.
    if (report.filesPresent) {
        m_context.config.priceTablesDecoded = false;
        auto directives = core::readDirectives(m_context.db, m_context.sessao);
        if (directives)
            m_context.directives = std::move(directives).value();
        else
            platform::ui::warning(QStringLiteral("Não foi possível ler as diretivas.\r%1").arg(directives.error()));
        core::StartTransactionIfNeeded(m_context.sessao);
        platform::db::Statement clear(m_context.db, m_context.sessao, QStringLiteral("DELETE FROM TMP_CONSULTA_PROD"));
        clear.execute();
        m_context.sessao.commitRetaining();
        if (m_hooks.directivesReloaded)
            m_hooks.directivesReloaded();
    }
    // All failure messages are joined into one failure, with blank lines between them. At most one
    // advice line is added: missing files or a cut load get the first one. Otherwise, a table that
    // was neither imported nor undone and has no file error gets the second.
    if (report.hasFailures()) {
        QStringList messages;
        for (const QString& message : report.failureMessages())
            messages << message;
        // Nothing of a load that failed was kept: the tables hold the previous load whole. A load
        // that did not arrive whole is refused again at every try: only a new one will do.
        if (!report.missingFiles.isEmpty() || report.cutLoad)
            messages << QStringLiteral("A carga anterior foi mantida; solicite a carga novamente.");
        else if (std::any_of(report.tables.begin(), report.tables.end(), [](const TableImportOutcome& t) { return !t.imported && !t.undone && t.fileError.isEmpty(); }))
            messages << QStringLiteral("A carga anterior foi mantida; os arquivos recebidos ficam para a próxima tentativa.");
        return Status::failure(messages.join(QStringLiteral("\r\r")));
    }
    return {};
}

Status LoadRoutine::decodePriceTables()
{
    core::StartTransactionIfNeeded(m_context.sessao);
    // Runs before the cipher check, so this procedure runs even when the prices are not
    // enciphered. In that case the flag stays false and the procedure runs again after the next
    // run's import.
    platform::db::Statement load(m_context.db, m_context.sessao,
                                 QStringLiteral("EXECUTE PROCEDURE SP_CARREGA_TABS_CPT(-1,-1,-1,-1,NULL)"));
    load.execute();
    if (m_context.directives.pricesEnciphered()) {
        // The flag stays false here, so decoding is tried again at the next run.
        if (!m_context.priceCipher)
            return Status::failure(QStringLiteral("Os preços recebidos não podem ser decodificados: faltam as tabelas de "
                                                  "cifra em settings.conf."));
        // Set before decoding and put back to false if decoding fails. It therefore reads true
        // only after a successful decode.
        m_context.config.priceTablesDecoded = true;
        PriceColumnDecoder decoder(m_context.db, m_context.sessao, *m_context.priceCipher);
        if (Status decoded = decoder.decipherTmpPriceColumns(m_context.directives.CPT); !decoded) {
            m_context.config.priceTablesDecoded = false;
            return decoded;
        }
    }
    // Committed at once: a later roll-back of the shared transaction (a failed order save)
    // must not take the decoded prices with it while the flag says they are decoded.
    m_context.sessao.commitRetaining();
    return {};
}

} // namespace exchange
