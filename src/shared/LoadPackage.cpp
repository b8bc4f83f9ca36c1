#include "shared/LoadPackage.h"

#include "platform/os/Paths.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/StepHold.h"
#include "shared/FilePackageError.h"
#include "shared/FilePackageReader.h"
#include "shared/LoadMark.h"
#include "shared/PackageFolderSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace shared {

namespace {

const QString stagingPrefix = QStringLiteral(".carga-");

void unpackBare(const QString& packagePath, const QString& staging, int pauseMilliseconds)
{
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FilePackageError(QStringLiteral("Não foi possível abrir o pacote %1: %2").arg(packagePath, package.errorString()));
    BareNameFolderSink sink(staging, pauseMilliseconds);
    try {
        readFilePackage(package, sink);
    } catch (const FilePackageError& e) {
        throw FilePackageError(QStringLiteral("Erro lendo o pacote %1: %2").arg(packagePath, e.message()));
    }
}

// What a killed unpack left: staging folders nobody will finish.
void removeOldStaging(const QString& destFolder)
{
    const QDir dest(destFolder);
    for (const QString& name : dest.entryList({stagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dest.filePath(name)).removeRecursively();
}

} // namespace

QStringList UnpackLoadPackage(const QString& packagePath, const QString& destFolder, const LoadPackageSteps& steps)
{
    removeOldStaging(destFolder);
    QTemporaryDir staging(QDir(destFolder).filePath(stagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        throw FilePackageError(QStringLiteral("Não foi possível criar a pasta temporária em %1: %2").arg(destFolder, staging.errorString()));
    if (steps.unpack)
        steps.unpack(packagePath, staging.path());
    else
        unpackBare(packagePath, staging.path(), steps.pauseMilliseconds);

    // From the first file moved in to the last the set is half one load, half another: the mark
    // says so until every file is in.
    std::optional<LoadPlacing> placing;
    if (steps.writeMark) {
        placing.emplace(destFolder, QFileInfo(packagePath).fileName());
        if (const platform::os::Status begun = placing->begin(); !begun)
            throw FilePackageError(QStringLiteral("Não foi possível gravar a marca da carga em %1: %2").arg(destFolder, begun.error()));
    }
    if (steps.beforeMovingIn)
        steps.beforeMovingIn();
    QStringList moved;
    const QDir from(staging.path());
    for (const QString& name : from.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.endsWith(platform::os::ReplacingFile::temporarySuffix()))
            continue;
        // The file of that name in another letter case is replaced, not doubled.
        const QString existing = platform::os::Paths::findEntry(destFolder, name);
        const QString target = QDir(destFolder).filePath(existing.isEmpty() ? name : existing);
        if (std::rename(QFile::encodeName(from.filePath(name)).constData(), QFile::encodeName(target).constData()) != 0)
            throw FilePackageError(QStringLiteral("Não foi possível gravar %1").arg(target));
        moved << (existing.isEmpty() ? name : existing);
        platform::os::StepHold::at(QStringLiteral("load package: moved in ") + moved.last());
    }
    // The package read whole is the load's own word that these data files make it, beside those
    // a mark already names (the download that brought the package, a load not yet imported).
    if (placing) {
        if (const platform::os::Status marked = placing->finish(moved); !marked)
            throw FilePackageError(QStringLiteral("Não foi possível gravar a marca da carga em %1: %2").arg(destFolder, marked.error()));
    }
    return moved;
}

} // namespace shared
