#pragma once

#include "platform/os/Result.h"
#include "shared/LoadMark.h"
#include "updater/KeptFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace updater {

class UpdateLog;

// Sorvanel's whole run, below its window: the received load and version packages of the
// program folder are unpacked and installed, Tessora is started again when something was
// updated, and the log is saved.
//
// An update that goes wrong leaves a working Tessora on the old version: the new program file
// is only ever renamed over the old one, a copy of the old one is kept until the new one was
// started, and on a failure the copy is put back before anything is started. The other files
// of a version package go into place only once the whole package was read, each replaced file
// kept (`KeptFiles`) until the new version was started, and all of them come back with the
// program file: the program folder holds the old version or the new one, never a mix. What a
// killed run left (kept files, the backup) is settled at the next start. The package that
// failed is renamed aside (".bad"), so that Tessora, started again, does not hand it over once
// more.
class Updater
{
public:
    // Starts a program without waiting for it: program file, arguments, working folder; the
    // process id or why it could not be started.
    using Starter = std::function<platform::os::Result<qint64>(const QString&, const QStringList&, const QString&)>;

    // `ownProgram`: the updater's own program file; `tessoraProgram`: the program file Tessora
    // ran from, which is started again.
    Updater(QString ownProgram, QString tessoraProgram, UpdateLog& log, Starter starter);

    // The update from start to end, the log saved and the backup settled; never throws.
    void run();

private:
    void waitForTessoraToEnd() const;
    void update();
    void takeReceivedConnectionFile();
    void unpackLoadPackage(bool marksUpdate);
    void beginLoadPlacing();
    void finishLoadPlacing();
    void installVersionFromTudo();
    void installVersionFromPedido();
    void unpackVersion(const QString& package, const QString& workingCopy, const QStringList& copyingLines,
                       const QString& copiedLine);
    void finishVersion(const QString& package, const QString& workingCopy);
    void moveTemplates();
    void restartTessora();
    bool startTessora();
    bool restoreProgramFile();
    void restoreKeptFiles();
    void settleLeftovers();
    void recover(const QString& error);
    QString programFolder() const;

    QString m_ownProgram;
    QString m_tessoraProgram;
    UpdateLog& m_log;
    Starter m_starter;

    bool m_updated = false;
    // The working copy this run made, the packages being installed (a version package may bring
    // a load package) and whether the program file was replaced, for the way back after a failure.
    QString m_workingCopy;
    QStringList m_openPackages;
    bool m_programFileReplaced = false;
    bool m_restoreFailed = false;
    KeptFiles m_kept;
    std::optional<shared::LoadPlacing> m_loadPlacing;
    std::optional<shared::DataFileSnapshot> m_placedBefore;
    bool m_keptRestoreFailed = false;
};

} // namespace updater
