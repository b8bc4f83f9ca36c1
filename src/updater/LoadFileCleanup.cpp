/*
 * Tidies the received load files. MoveReceivedLoadFiles clears the XML files and moves the JSON
 * files from receber\pedido into receber\tudo, and NormalizeLoadFileNames renames the leftover
 * extensions in receber\tudo.
 */
#include "updater/LoadFileCleanup.h"

#include "platform/os/FileCopy.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace updater {

namespace {

using platform::os::Paths;

const QString pedido = QStringLiteral("receber\\pedido");
const QString tudo = QStringLiteral("receber\\tudo");

void deleteMatching(const QString& folder, const QString& mask)
{
    // A failed remove is ignored.
    for (const QString& path : Paths::listPaths(folder + QLatin1Char('\\') + mask))
        QFile::remove(path);
}

// The received name with its extension: `lowerName` with the part after its last "." replaced.
QString withExtension(const QString& lowerName, const QString& extension)
{
    const qsizetype dot = lowerName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot just gets the extension appended: "carga" with ".xml" gives
    // "carga.xml".
    return (dot < 0 ? lowerName : lowerName.left(dot)) + extension;
}

void normalize(const QString& folder, const QString& fromExtension, const QString& toExtension)
{
    for (const QString& name : Paths::list(folder, QLatin1Char('*') + fromExtension)) {
        // The check uses the name up to its first dot, while the rename replaces only the part
        // after the last dot. So "Carga.Dados.XMOLD" is skipped when "carga.xml" exists, and
        // otherwise becomes "carga.dados.xml".
        const QString base = name.left(name.indexOf(QLatin1Char('.'))).toLower();
        if (!Paths::findEntry(folder, base + toExtension).isEmpty())
            continue;
        QFile::rename(folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + withExtension(name.toLower(), toExtension));
    }
}

} // namespace

void MoveReceivedLoadFiles()
{
    QFile::remove(Paths::resolve(pedido + QStringLiteral("\\cargaJSON._zip")));
    for (const QString& folder : {pedido, tudo}) {
        deleteMatching(folder, QStringLiteral("*.xml"));
        deleteMatching(folder, QStringLiteral("*.XMOLD"));
    }
    const QString target = Paths::resolve(tudo);
    for (const QString& path : Paths::listPaths(pedido + QStringLiteral("\\*.json"))) {
        const QString name = QFileInfo(path).fileName();
        // When findEntry finds an existing file in receber\tudo, that file is replaced under its
        // own spelling. The move's result is ignored, so a failed move leaves the file in
        // receber\pedido.
        const QString existing = Paths::findEntry(target, name);
        (void)platform::os::moveFileReplacing(path, target + QLatin1Char('/') + (existing.isEmpty() ? name : existing));
    }
}

void NormalizeLoadFileNames()
{
    const QString folder = Paths::resolve(tudo);
    normalize(folder, QStringLiteral(".XMOLD"), QStringLiteral(".xml"));
    normalize(folder, QStringLiteral("._json"), QStringLiteral(".json"));
}

} // namespace updater
