#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace platform::os {

namespace {
QString& overridePath()
{
    static QString value;
    return value;
}
} // namespace

QString ProgramFolder::programFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QFileInfo(programFile()).absolutePath();
}

void ProgramFolder::setOverride(const QString& folder)
{
    overridePath() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace platform::os
