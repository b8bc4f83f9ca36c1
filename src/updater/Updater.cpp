#include "updater/Updater.h"

#include "platform/os/FileCopy.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/StepHold.h"
#include "shared/LoadMark.h"
#include "shared/LoadPackage.h"
#include "shared/ProcessTerminator.h"
#include "updater/DecompressFiles.h"
#include "updater/LoadFileCleanup.h"
#include "updater/ProgramFileBackup.h"
#include "updater/UpdateLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace updater {

namespace {

using platform::os::Paths;
using platform::os::pause;
namespace ProgramFiles = platform::os::ProgramFiles;

// Raised inside the update for a step that failed; the way back handles it like a damaged package.
class UpdateError : public std::runtime_error
{
public:
    explicit UpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

void letMessagesRun()
{
    QCoreApplication::processEvents();
}

// A step of the update is over: held there when a test names it (platform::os::StepHold), to
// end the updater at that very point.
void stepDone(const QString& step)
{
    platform::os::StepHold::at(QStringLiteral("update: ") + step);
}

} // namespace

Updater::Updater(QString ownProgram, QString tessoraProgram, UpdateLog& log, Starter starter)
    : m_ownProgram(std::move(ownProgram)), m_tessoraProgram(std::move(tessoraProgram)), m_log(log),
      m_starter(std::move(starter))
{
}

QString Updater::programFolder() const
{
    return platform::os::ProgramFolder::path() + QLatin1Char('/');
}

void Updater::run()
{
    pause(700);
    letMessagesRun();
    waitForTessoraToEnd();
    shared::TerminateProcessesByPath(programFolder() + ProgramFiles::ForeignProgram.toString());
    letMessagesRun();
    settleLeftovers();
    try {
        update();
    } catch (const std::exception& e) {
        recover(QString::fromStdString(e.what()));
    }
    // Also when nothing was started: a failure is no cut, every file placed is whole.
    finishLoadPlacing();
    // The log is a courtesy: a log that cannot be written must not stop the updater ending in order.
    (void)m_log.save(Paths::resolve(u"log_Sorvanel.log"));
    stepDone(QStringLiteral("log saved"));
    // A backup that could not be put back over a new program file is the only old one left.
    if (!m_restoreFailed)
        ProgramFileBackup::finish();
    stepDone(QStringLiteral("backup settled"));
    // Old files that could not all be put back stay for the next start, which tries again.
    if (!m_keptRestoreFailed)
        m_kept.discard();
}

// A run ended by a kill may have left the old version's files, and the backup of the program
// file: a version it was still putting in place is undone, program file included; a version it
// had put in place whole stays, and what was kept of the one before goes.
void Updater::settleLeftovers()
{
    if (KeptFiles::settleLeftovers()) {
        m_log.add(QStringLiteral("Atualização interrompida desfeita: versão anterior restaurada."));
        if (ProgramFileBackup::exists())
            restoreProgramFile();
    }
    ProgramFileBackup::finish();
}

void Updater::restoreKeptFiles()
{
    if (m_kept.isEmpty())
        return;
    const platform::os::Status restored = m_kept.restore();
    m_log.add(restored ? QStringLiteral("Arquivos da versão anterior restaurados.") : restored.error());
    m_keptRestoreFailed = !restored;
}

bool Updater::restoreProgramFile()
{
    const platform::os::Status restored = ProgramFileBackup::restore();
    m_log.add(restored ? QStringLiteral("Arquivo \"_tessora\" restaurado como \"tessora\".") : restored.error());
    if (restored)
        m_programFileReplaced = false;
    else
        m_restoreFailed = true;
    return restored.ok();
}

// Tessora halts right after it started the updater; a Tessora still running when the new one
// starts would turn the new one away as a second copy.
void Updater::waitForTessoraToEnd() const
{
    const QDeadlineTimer deadline(10000);
    while (!shared::ProcessesByPath(m_tessoraProgram).empty() && !deadline.hasExpired()) {
        letMessagesRun();
        QThread::msleep(20);
    }
}

void Updater::update()
{
    takeReceivedConnectionFile();
    beginLoadPlacing();
    unpackLoadPackage(true);
    MoveReceivedLoadFiles();
    pause(300);
    NormalizeLoadFileNames();
    pause(100);
    stepDone(QStringLiteral("load files placed"));
    m_log.add(QStringLiteral("Rotina de descompressão OK."));
    m_log.add(QStringLiteral("Paramstr(0) = \"%1\"; Paramstr(1) = \"%2\" ").arg(m_ownProgram, m_tessoraProgram));

    m_log.add(QStringLiteral("Verificando o arquivo versaoatu._zip no diretório \"\\receber\\tudo\""));
    if (Paths::exists(u"receber\\tudo\\versaoatu._zip")) {
        installVersionFromTudo();
    } else {
        m_log.add(QStringLiteral("Verificando o arquivo versaoatu._zip no diretório \"\\receber\\pedido\""));
        if (Paths::exists(u"receber\\pedido\\versaoatu._zip"))
            installVersionFromPedido();
    }

    moveTemplates();

    letMessagesRun();
    pause(500);
    m_log.add(QStringLiteral("Verificando se houve atualização..."));
    if (m_updated) {
        restartTessora();
        stepDone(QStringLiteral("tessora restarted"));
    }
}

// A received connection file makes the waiting load worthless: it and the received data files go.
void Updater::takeReceivedConnectionFile()
{
    if (Paths::exists(u"Receber\\pedido\\paramconex.ini"))
        (void)platform::os::moveFileReplacing(Paths::resolve(u"Receber\\pedido\\paramconex.ini"),
                                              Paths::resolve(u"Receber\\tudo\\paramconex.ini"));
    if (!Paths::exists(u"Receber\\tudo\\paramconex.ini"))
        return;
    QFile::remove(Paths::resolve(u"receber\\pedido\\cargaJSON._zip"));
    QFile::remove(Paths::resolve(u"receber\\tudo\\cargaJSON._zip"));
    shared::RemoveLoadMark(Paths::resolve(u"receber\\tudo"));
    for (const QStringView mask : {u"*.xml", u"*.XMOLD", u"*.json", u"*._json"}) {
        for (const QString& path : Paths::listPaths(QStringLiteral("Receber\\tudo\\") + mask.toString()))
            QFile::remove(path);
    }
}

void Updater::unpackLoadPackage(bool marksUpdate)
{
    m_log.add(QStringLiteral("Verificando se existe o arquivo \"cargaJSON._zip\" no diretório: \"\\receber\\pedido\";"));
    if (!Paths::exists(u"receber\\pedido\\cargaJSON._zip")) {
        if (marksUpdate)
            m_updated = false;
        return;
    }
    m_log.status(QStringLiteral("Descomp. carga versão..."));
    m_log.add(QStringLiteral("Encontrou o arquivo \"cargaJSON._zip\" no diretório: \"\\receber\\pedido\";"));
    m_log.add(QStringLiteral("Descompactando o arquivo \"cargaJSON._zip\";"));
    m_openPackages << Paths::resolve(u"receber\\pedido\\cargaJSON._zip");
    // Nothing of a package that does not read whole reaches the received files.
    shared::LoadPackageSteps steps;
    steps.unpack = [this](const QString& package, const QString& staging) { DecompressFiles(package, staging, m_log, nullptr, nullptr, true); };
    steps.writeMark = false; // the run marks every load file it placed, once it is over
    shared::UnpackLoadPackage(m_openPackages.last(), Paths::resolve(u"receber\\tudo"), steps);
    m_openPackages.removeLast();
    // Placed whole: a run of the load routine cut while it moved this package in is made good.
    if (m_loadPlacing)
        m_loadPlacing->redone(QStringLiteral("cargaJSON._zip"));
    m_log.add(QStringLiteral("Arquivo \"cargaJSON._zip\" descompactado com sucesso;"));
    pause(300);
    if (marksUpdate)
        m_updated = true;
}

// The package is copied to a working copy beside it, the program file backed up, and the
// working copy read into the program folder.
void Updater::unpackVersion(const QString& package, const QString& workingCopy, const QStringList& copyingLines,
                            const QString& copiedLine)
{
    m_log.status(QStringLiteral("Verificando versão..."));
    for (const QString& line : copyingLines)
        m_log.add(line);
    m_openPackages << package;
    if (const platform::os::Status copied = platform::os::copyFileReplacing(package, workingCopy); !copied)
        throw UpdateError(copied.error());
    m_workingCopy = workingCopy;
    stepDone(QStringLiteral("working copy made"));
    m_log.add(copiedLine);
    m_log.add(QStringLiteral("Chamando a procedure \"DecompressFiles\"..."));
    m_log.add(QStringLiteral("Parametros passados para a procedure: \"%1\"; \"%2\"").arg(workingCopy, programFolder()));
    if (const platform::os::Status backedUp = ProgramFileBackup::make(); !backedUp)
        throw UpdateError(backedUp.error());
    stepDone(QStringLiteral("program file kept"));
    DecompressFiles(workingCopy, programFolder(), m_log, &m_programFileReplaced, &m_kept);
    stepDone(QStringLiteral("version in place"));
}

// The version counts as installed once it is marked whole, and only then do its working copy and
// the package go: a run ended at any point leaves either a package to install again or a whole
// version to keep, never a finished version without its mark, which the next run would undo.
void Updater::finishVersion(const QString& package, const QString& workingCopy)
{
    if (const platform::os::Status marked = m_kept.markWhole(); !marked)
        throw UpdateError(marked.error());
    stepDone(QStringLiteral("version whole"));
    if (!QFile::remove(workingCopy))
        return;
    m_workingCopy.clear();
    m_log.add(QStringLiteral("Deletou o arquivo \"versaoatu1._zip\"."));
    m_log.add(QStringLiteral("Preparando para deletar o arquivo de origem \"versaoatu._zip\"..."));
    stepDone(QStringLiteral("working copy deleted"));
    QFile::remove(package);
    m_openPackages.removeLast();
    m_log.add(QStringLiteral("Arquivo \"versaoatu._zip\" deletado."));
    stepDone(QStringLiteral("package deleted"));
    m_updated = true;
}

void Updater::installVersionFromTudo()
{
    const QString package = Paths::resolve(u"receber\\tudo\\versaoatu._zip");
    const QString workingCopy = Paths::resolve(u"receber\\tudo\\versaoatu1._zip");
    unpackVersion(package, workingCopy,
                  {QStringLiteral("encontrou o arquivo versaoatu._zip no diretório \"\\receber\\tudo\""),
                   QStringLiteral("Copiando arquivo \"versaoatu._zip\" com o nome \"versaoatu1._zip\" no dri. \"\\receber\\tudo\\\"...")},
                  QStringLiteral("Arquivo foi copiado no dri. \"\\receber\\tudo\\\" com o nome \"versaoatu1._zip\""));
    NormalizeLoadFileNames();
    m_log.add(QStringLiteral("Rotina de descompressão OK."));
    m_log.add(QStringLiteral("Vrificando a existencia do arquivo \"versaoatu1._zip\" para deletar..."));
    finishVersion(package, workingCopy);
}

void Updater::installVersionFromPedido()
{
    const QString package = Paths::resolve(u"receber\\pedido\\versaoatu._zip");
    const QString workingCopy = Paths::resolve(u"receber\\pedido\\versaoatu1._zip");
    unpackVersion(package, workingCopy,
                  {QStringLiteral("encontrou o arquivo versaoatu._zip no diretório \"\\receber\\pedido\""),
                   QStringLiteral("Copiando arquivo \"versaoatu._zip\" com o nome \"versaoatu1._zip\" no dri. \"\\receber\\pedido\\\"")},
                  QStringLiteral("Arquivo foi copiado no dir.(\"\\receber\\pedido\\\") com o nome \"versaoatu1._zip\""));
    pause(300);
    // The version package may bring a load of its own.
    unpackLoadPackage(false);
    MoveReceivedLoadFiles();
    pause(300);
    NormalizeLoadFileNames();
    pause(100);
    m_log.add(QStringLiteral("Rotina de descompressão OK."));
    m_log.add(QStringLiteral("Verificando a existencia do arquivo \"versaoatu1._zip\" para deletar..."));
    finishVersion(package, workingCopy);
}

// The report templates go into TEMPLATES, never over ones already there.
void Updater::moveTemplates()
{
    const QString folder = Paths::resolve(u"TEMPLATES");
    const QStringList names{QStringLiteral("TITULOC.XHTML"), QStringLiteral("TITULOM.XHTML")};
    for (const QString& name : names) {
        if (!Paths::exists(name))
            return;
    }
    for (const QString& name : names) {
        if (Paths::findEntry(folder, name).isEmpty())
            QFile::rename(Paths::resolve(name), folder + QLatin1Char('/') + name);
    }
}

// The received data files this run places (a load package, the files of receber\pedido, the
// imported files turned back into data files) are one route into receber\tudo: from its first file
// on the load's mark says "in progress", and only once the run is over does it name them. A run
// killed half-way leaves the set refused.
void Updater::beginLoadPlacing()
{
    const bool places = Paths::exists(u"receber\\pedido\\cargaJSON._zip") || !Paths::listPaths(u"receber\\pedido\\*.json").isEmpty()
        || !Paths::listPaths(u"receber\\tudo\\*._json").isEmpty() || Paths::exists(u"receber\\tudo\\versaoatu._zip")
        || Paths::exists(u"receber\\pedido\\versaoatu._zip");
    if (!places)
        return;
    const auto tudo = Paths::makeFolder(u"receber\\tudo");
    if (!tudo)
        throw UpdateError(tudo.error());
    m_loadPlacing.emplace(*tudo, QStringLiteral("Sorvanel"));
    m_placedBefore.emplace(*tudo);
    if (const platform::os::Status begun = m_loadPlacing->begin(); !begun)
        throw UpdateError(begun.error());
}

// Before Tessora starts again: it finds the load's mark saying what this run placed.
void Updater::finishLoadPlacing()
{
    if (!m_loadPlacing)
        return;
    if (const platform::os::Status marked = m_loadPlacing->finish(m_placedBefore->placedSince()); !marked)
        m_log.add(marked.error());
    m_loadPlacing.reset();
    m_placedBefore.reset();
}

void Updater::restartTessora()
{
    finishLoadPlacing();
    m_log.add(QStringLiteral("Houve atualização."));
    m_log.add(QStringLiteral("Preparando pra inicilaizar o \"Tessora\" passando o ParamStr(1)..."));
    if (!startTessora() && m_programFileReplaced && ProgramFileBackup::exists()) {
        // The new program file does not start: the old version does.
        restoreKeptFiles();
        if (restoreProgramFile()) {
            m_log.add(QStringLiteral("Reinicializando o \"Tessora\" na versão anterior..."));
            startTessora();
        }
    }
    m_log.status(QStringLiteral("Finalizando..."));
}

bool Updater::startTessora()
{
    const platform::os::Result<qint64> started = m_starter(m_tessoraProgram, {}, platform::os::ProgramFolder::path());
    if (!started) {
        m_log.add(QStringLiteral("Não foi possível inicializar o \"Tessora\": \"%1\".").arg(started.error()));
        return false;
    }
    m_log.add(QStringLiteral("Tessora inicializado."));
    return true;
}

// After a failure: the working copy this run made goes, the old program file comes back before
// anything starts, and the package that failed is put aside so that it is not handed over again.
void Updater::recover(const QString& error)
{
    if (!m_workingCopy.isEmpty())
        QFile::remove(m_workingCopy);
    m_log.add(QStringLiteral("Ocorreu o seguinte erro: \"%1\".").arg(error));
    restoreKeptFiles();
    if (m_programFileReplaced)
        restoreProgramFile();
    for (const QString& package : std::as_const(m_openPackages)) {
        if (!QFileInfo::exists(package))
            continue;
        const QString aside = package + QStringLiteral(".bad");
        const platform::os::Status moved = platform::os::moveFileReplacing(package, aside);
        if (!moved) {
            m_log.add(moved.error());
            m_log.add(QStringLiteral("O \"Tessora\" não foi reinicializado: o pacote \"%1\" continua no lugar.").arg(package));
            return;
        }
        m_log.add(QStringLiteral("Arquivo \"%1\" renomeado para \"%2\".").arg(package, aside));
    }
    finishLoadPlacing();
    m_log.add(QStringLiteral("Reinicializando o \"Tessora\" na versão anterior..."));
    startTessora();
    m_log.status(QStringLiteral("Finalizando..."));
}

} // namespace updater
