#include "shared/FilePackage.h"

#include "shared/FilePackageReader.h"
#include "shared/PackageEntryName.h"
#include "shared/ReplacingFile.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>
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
// first); `name` itself when nothing matches.
QString existingName(const QString& folder, const QString& name)
{
    if (kindOf(folder + QLatin1Char('/') + name) != Kind::Missing)
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

QString cannotCreate(const QString& path)
{
    return QStringLiteral("Não foi possível criar %1").arg(path);
}

// Writes each accepted entry into the destination folder or one of its existing sub-folders.
class FolderSink : public FilePackageSink
{
public:
    explicit FolderSink(QString destFolder) : m_destFolder(std::move(destFolder)) {}

    bool beginEntry(const QByteArray& rawName) override
    {
        const std::optional<QStringList> parts = packageEntryPath(rawName);
        if (!parts)
            return false;
        const std::optional<QString> target = resolve(*parts);
        if (!target)
            return false;
        m_current = std::make_unique<ReplacingFile>(*target);
        return true;
    }

    void writeEntryData(const char* data, qsizetype length) override { m_current->write(data, length); }

    void endEntry() override
    {
        m_current->commit();
        m_current.reset();
    }

private:
    // The output path for an entry's name parts; nothing when a part is a symbolic link (it
    // could lead outside). Folders are not created: a missing one is an error.
    std::optional<QString> resolve(const QStringList& parts) const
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
                throw FilePackageError(cannotCreate(folder + QLatin1Char('/') + parts.join(QLatin1Char('/'))));
            }
        }
        const QString target = folder + QLatin1Char('/') + existingName(folder, parts.last());
        if (kindOf(target) == Kind::Folder)
            throw FilePackageError(cannotCreate(target));
        return target;
    }

    QString m_destFolder;
    std::unique_ptr<ReplacingFile> m_current;
};

} // namespace

void UnpackFilePackage(const QString& sourceFolder, const QString& packageName, const QString& destFolder)
{
    const QString source = QDir(sourceFolder).absolutePath();
    const QString packagePath = source + QLatin1Char('/') + existingName(source, packageName);
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FilePackageError(QStringLiteral("Não foi possível abrir o pacote %1: %2").arg(packagePath, package.errorString()));
    FolderSink sink(QDir(destFolder).absolutePath());
    try {
        readFilePackage(package, sink);
    } catch (const FilePackageError& e) {
        throw FilePackageError(QStringLiteral("Erro lendo o pacote %1: %2").arg(packagePath, e.message()));
    }
}

} // namespace shared
