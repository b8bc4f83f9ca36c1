#include "shared/FilePackage.h"

#include "platform/os/Paths.h"
#include "shared/FilePackageReader.h"
#include "shared/PackageFolderSink.h"

#include <QFile>

namespace shared {

void UnpackFilePackage(const QString& sourceFolder, const QString& packageName, const QString& destFolder)
{
    const QString packagePath = platform::os::Paths::resolve(sourceFolder + QLatin1Char('/') + packageName);
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FilePackageError(QStringLiteral("Não foi possível abrir o pacote %1: %2").arg(packagePath, package.errorString()));
    // Each new output file gets a moment before its data goes in, as everywhere the programs
    // hand files between steps.
    PackageFolderSink sink(platform::os::Paths::resolve(destFolder), 200);
    try {
        readFilePackage(package, sink);
    } catch (const FilePackageError& e) {
        throw FilePackageError(QStringLiteral("Erro lendo o pacote %1: %2").arg(packagePath, e.message()));
    }
}

} // namespace shared
