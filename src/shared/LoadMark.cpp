#include "shared/LoadMark.h"

#include "platform/os/Paths.h"
#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFile>

namespace shared {

namespace {

const QString markName = QStringLiteral("carga.lst");

QString markPath(const QString& folder)
{
    const QString found = platform::os::Paths::findEntry(folder, markName);
    return QDir(folder).filePath(found.isEmpty() ? markName : found);
}

} // namespace

platform::os::Status WriteLoadMark(const QString& folder, const QStringList& dataFiles)
{
    return platform::os::ReplacingFile::writeWhole(markPath(folder), dataFiles.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

std::optional<QStringList> ReadLoadMark(const QString& folder)
{
    QFile file(markPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const QString name = QString::fromUtf8(line.trimmed()); !name.isEmpty())
            names << name;
    return names;
}

void RemoveLoadMark(const QString& folder)
{
    QFile::remove(markPath(folder));
}

} // namespace shared
