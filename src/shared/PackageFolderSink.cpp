#include "shared/PackageFolderSink.h"

#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "shared/FilePackageError.h"
#include "shared/PackageEntryName.h"
#include "shared/ReplacingFile.h"

#include <QFile>

#include <sys/stat.h>

namespace shared {

namespace {

enum class Kind { Missing, Folder, File, SymLink };

Kind kindOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::SymLink;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

// The name under which `name` exists in `folder`, letter case ignored (the exact spelling
// first); `name` itself when nothing matches. Links are found, not followed.
QString existingName(const QString& folder, const QString& name)
{
    const QString found = platform::os::Paths::findEntry(folder, name);
    return found.isEmpty() ? name : found;
}

QString cannotCreate(const QString& path)
{
    return QStringLiteral("Não foi possível criar %1").arg(path);
}

} // namespace

PackageFolderSink::PackageFolderSink(QString destFolder, int pauseMilliseconds)
    : m_destFolder(std::move(destFolder)), m_pauseMilliseconds(pauseMilliseconds)
{
}

PackageFolderSink::~PackageFolderSink() = default;

bool PackageFolderSink::beginEntry(const QByteArray& rawName)
{
    const std::optional<QStringList> parts = packageEntryPath(rawName);
    if (!parts)
        return false;
    const std::optional<QString> target = outputPath(*parts);
    if (!target)
        return false;
    m_currentTarget = *target;
    creatingOutput(m_currentTarget);
    m_current = std::make_unique<ReplacingFile>(*target);
    outputCreated(m_currentTarget);
    return true;
}

void PackageFolderSink::writeEntryData(const char* data, qsizetype length)
{
    m_current->write(data, length);
}

void PackageFolderSink::endEntry()
{
    m_current->commit();
    m_current.reset();
    outputDone(m_currentTarget);
}

void PackageFolderSink::creatingOutput(const QString&)
{
}

void PackageFolderSink::outputCreated(const QString&)
{
    platform::os::pause(m_pauseMilliseconds);
}

void PackageFolderSink::outputDone(const QString&)
{
}

std::optional<QString> PackageFolderSink::outputPath(const QStringList& parts) const
{
    QString folder = m_destFolder;
    for (qsizetype i = 0; i < parts.size() - 1; ++i) {
        const QString path = folder + QLatin1Char('/') + existingName(folder, parts[i]);
        switch (kindOf(path)) {
        case Kind::SymLink:
            return std::nullopt;
        case Kind::Folder:
            folder = path;
            break;
        case Kind::Missing:
        case Kind::File:
            throw FilePackageError(cannotCreate(m_destFolder + QLatin1Char('/') + parts.join(QLatin1Char('/'))));
        }
    }
    const QString target = folder + QLatin1Char('/') + existingName(folder, parts.last());
    if (kindOf(target) == Kind::Folder)
        throw FilePackageError(cannotCreate(target));
    return target;
}

} // namespace shared
