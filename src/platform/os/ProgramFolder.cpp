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
    // Taken once. When the program file is replaced or deleted while we run (an update), the
    // kernel names it "<path> (deleted)"; the program and its folder are still where they were.
    static const QString file = [] {
        QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QLatin1String deleted(" (deleted)");
        if (target.endsWith(deleted) && !QFileInfo::exists(target))
            target.chop(deleted.size());
        return target;
    }();
    return file;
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
