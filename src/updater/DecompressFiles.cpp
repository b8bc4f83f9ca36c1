/*
 * Unpacks a package into a folder through a PackageFolderSink subclass that filters entries, logs
 * each step, pauses before each output file and sets output modes. DecompressFiles opens the
 * package and reads it into the sink. With `kept`, the held files are placed only after the whole
 * read, and each old file is kept first. Errors are rethrown with the package path, and
 * StatusAtEnd shows the final status however the function leaves.
 */
#include "updater/DecompressFiles.h"

#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/StepHold.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/ReplacingFile.h"
#include "shared/FilePackageError.h"
#include "shared/FilePackageReader.h"
#include "shared/PackageEntryName.h"
#include "shared/PackageFolderSink.h"
#include "shared/ReceivedFiles.h"
#include "updater/KeptFiles.h"
#include "updater/UpdateLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace updater {

namespace {

using platform::os::Paths;
namespace ProgramFiles = platform::os::ProgramFiles;

// The mode Tessora's program file had: of the file itself, else of its backup, else a plain
// runnable file.
QFileDevice::Permissions programFileMode()
{
    // Symbolic links are skipped so that a link target's mode is never taken, and the first
    // regular file of the two wins.
    for (const QStringView name : {ProgramFiles::Tessora, ProgramFiles::TessoraBackup}) {
        const QFileInfo info(Paths::resolve(name));
        if (info.isFile() && !info.isSymLink())
            return info.permissions();
    }
    // The fallback is 0755: the owner may read, write and run; group and others may read and run.
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
}

class UpdaterPackageSink : public shared::PackageFolderSink
{
public:
    UpdaterPackageSink(const QString& destFolder, UpdateLog& log, bool* programFileReplaced, bool bareNamesOnly)
        : PackageFolderSink(destFolder, 0), m_log(log),
          m_programFile(QDir::cleanPath(Paths::resolve(ProgramFiles::Tessora))),
          m_intoProgramFolder(QDir::cleanPath(destFolder) == QDir::cleanPath(platform::os::ProgramFolder::path())),
          m_programFileReplaced(programFileReplaced), m_bareNamesOnly(bareNamesOnly)
    {
    }

    // A version package brings the programs, libraries, schema and mapping, never the
    // installation's settings, database or locks; a load brings the files of one folder.
    bool beginEntry(const QByteArray& rawName) override
    {
        // A name containing either "/" or "\" is read past when only bare names are allowed.
        if (m_bareNamesOnly && (rawName.contains('/') || rawName.contains('\\')))
            return false;
        if (m_intoProgramFolder) {
            // A name that packageEntryPath cannot split is passed on to the base class to judge.
            const std::optional<QStringList> parts = shared::packageEntryPath(rawName);
            if (parts && !shared::mayBring(shared::ReceivedArchive::VersionPackage, *parts)) {
                m_log.add(QStringLiteral("Arquivo \"%1\" ignorado: uma atualização não o substitui.")
                              .arg(platform::os::quotedPart(parts->join(QLatin1Char('\\')))));
                return false;
            }
        }
        return PackageFolderSink::beginEntry(rawName);
    }

protected:
    // Only the log line is written; the count itself is not used.
    void countRead(qint32) override { m_log.add(QStringLiteral("Entrando no loop de arquivos...")); }

    void creatingOutput(const QString& target) override
    {
        m_log.add(QStringLiteral("Variável S = \"%1\".").arg(target));
        m_log.add(QStringLiteral("Criando arquivo de saída \"%1\"...").arg(target));
        // Lets queued events, such as repaints of the status window, run before the pause.
        QCoreApplication::processEvents();
        platform::os::pause(700);
    }

    void outputCreated(const QString& target) override
    {
        if (isProgramFile(target)) {
            // Set once the output is open, from the old program file or its backup; a failure
            // throws with the target's name.
            shared::throwUnlessWritten(currentOutput().setPermissions(programFileMode()), target);
        } else {
            // Any other file keeps the mode of the regular file it replaces. A new file, or one
            // that replaces a symbolic link, keeps the mode it was created with.
            const QFileInfo replaced(target);
            if (replaced.isFile() && !replaced.isSymLink())
                shared::throwUnlessWritten(currentOutput().setPermissions(replaced.permissions()), target);
        }
        m_log.add(QStringLiteral("Arquivo de saída \"%1\" criado.").arg(target));
        m_log.add(QStringLiteral("Descompactando..."));
    }

    void outputDone(const QString& target) override
    {
        m_log.add(QStringLiteral("Descompactado."));
        // The flag is set as each program file finishes, before later entries are read, so it
        // stays true when a later entry throws.
        if (isProgramFile(target) && m_programFileReplaced)
            *m_programFileReplaced = true;
    }

private:
    bool isProgramFile(const QString& target) const { return QDir::cleanPath(target) == m_programFile; }

    UpdateLog& m_log;
    QString m_programFile;
    bool m_intoProgramFolder;
    bool* m_programFileReplaced;
    bool m_bareNamesOnly;
};

// The reading ends, well or not, with this status.
class StatusAtEnd
{
public:
    explicit StatusAtEnd(const UpdateLog& log) : m_log(log) {}
    // This runs in the destructor, so the status appears both on a normal return and when an
    // exception leaves DecompressFiles.
    ~StatusAtEnd() { m_log.status(QStringLiteral("Atualização concluída...")); }
    StatusAtEnd(const StatusAtEnd&) = delete;
    StatusAtEnd& operator=(const StatusAtEnd&) = delete;

private:
    const UpdateLog& m_log;
};

} // namespace

void DecompressFiles(const QString& package, const QString& destination, UpdateLog& log,
                     bool* programFileReplaced, KeptFiles* kept, bool bareNamesOnly)
{
    const StatusAtEnd statusAtEnd(log);
    QString folder = destination;
    // The trailing slash appears only in the logged destination. The sink gets the folder through
    // cleanPath, which drops the slash again.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    log.add(QStringLiteral("Variável destino = \"%1\".").arg(folder));
    log.add(QStringLiteral("Variável origem = \"%1\".").arg(package));
    log.add(QStringLiteral("Preparando pra descompactar..."));

    QFile file(package);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw shared::FilePackageError(
            QStringLiteral("Não foi possível abrir o pacote %1: %2").arg(package, file.errorString()));
    UpdaterPackageSink sink(QDir::cleanPath(folder), log, programFileReplaced, bareNamesOnly);
    if (kept)
        sink.holdUntilWhole();
    try {
        shared::readFilePackage(file, sink);
    } catch (const shared::FilePackageError& e) {
        // Rethrown with the package path so the message names the package that failed.
        throw shared::FilePackageError(QStringLiteral("Erro lendo o pacote %1: %2").arg(package, e.message()));
    }
    if (!kept)
        return;
    // The package is whole: its files go into place, each old one kept first.
    try {
        const QDir programFolder(platform::os::ProgramFolder::path());
        // Each target is kept before it is replaced. A keep failure throws out of placeHeld and
        // stops the placing, leaving what KeptFiles listed so far to be restored.
        sink.placeHeld([kept, &programFolder](const QString& target) {
            // Tests end the updater between two files going into place.
            platform::os::StepHold::at(QStringLiteral("update: placing ") + programFolder.relativeFilePath(target));
            if (const platform::os::Status keptFile = kept->keep(target); !keptFile)
                throw shared::FilePackageError(keptFile.error());
        });
    } catch (const shared::FilePackageError& e) {
        throw shared::FilePackageError(QStringLiteral("Erro instalando o pacote %1: %2").arg(package, e.message()));
    }
}

} // namespace updater
