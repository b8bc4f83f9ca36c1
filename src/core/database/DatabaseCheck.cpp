#include "core/database/DatabaseCheck.h"

#include "platform/db/DbError.h"
#include "platform/db/Validation.h"
#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

Q_LOGGING_CATEGORY(lcCheck, "tessora.database.check")

// The state of a file as the system tells it: what changes whenever anything is written to it,
// or another file takes its place.
QString fileState(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1 %2.%3 %4:%5")
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'))
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino));
}

QString canonical(const QString& path)
{
    const QString found = QFileInfo(path).canonicalFilePath();
    return found.isEmpty() ? QFileInfo(path).absoluteFilePath() : found;
}

// Files judged whole in this run, with their state then.
QHash<QString, QString>& judgedWhole()
{
    static QHash<QString, QString> files;
    return files;
}

qint64 available(const QString& folder)
{
    QStorageInfo disk(folder);
    disk.refresh();
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

// A private folder for the copy, where it fits: the system's temporary folder, else beside the
// file. Nothing when neither disk has room for it.
std::unique_ptr<QTemporaryDir> copyFolder(const QString& databaseFile, qint64 size)
{
    const qint64 needed = size + DatabaseCheck::MinimumFreeBytes;
    for (const QString& base : {QDir::tempPath(), QFileInfo(databaseFile).absolutePath()}) {
        if (available(base) < needed)
            continue;
        auto folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral(".tessora-verificacao-XXXXXX")));
        if (folder->isValid())
            return folder;
    }
    return nullptr;
}

DatabaseJudgement damaged(const QString& databaseFile, const QString& report)
{
    qCWarning(lcCheck).noquote() << databaseFile << "is damaged:" << report;
    return {DatabaseFault::Damaged, damagedDatabaseMessage(databaseFile)};
}

} // namespace

std::optional<QString> DatabaseCheck::diskSpaceShortage(const QStringList& folders, qint64 needed)
{
    for (const QString& folder : folders) {
        const qint64 free = available(folder);
        // A disk the system cannot tell about is left to the engine.
        if (free >= 0 && free < needed)
            return diskFullMessage(folder, needed);
    }
    return std::nullopt;
}

QString DatabaseCheck::closedMarkerPath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".closed");
}

DatabaseJudgement DatabaseCheck::judge(const QString& databaseFile, const platform::db::ConnectionParams& login)
{
    const QString state = fileState(databaseFile);
    if (state.isEmpty())
        return {};
    const QString key = canonical(databaseFile);
    if (judgedWhole().value(key) == state)
        return {};
    QFile marker(closedMarkerPath(databaseFile));
    if (marker.open(QIODevice::ReadOnly) && QString::fromLatin1(marker.readAll().trimmed()) == state) {
        judgedWhole().insert(key, state);
        return {};
    }
    marker.close();

    const qint64 size = QFileInfo(databaseFile).size();
    const auto folder = copyFolder(databaseFile, size);
    if (!folder)
        return {DatabaseFault::DiskFull, diskFullMessage(QFileInfo(databaseFile).absolutePath(), size + MinimumFreeBytes)};
    const QString copy = folder->filePath(QFileInfo(databaseFile).fileName());
    if (!QFile::copy(databaseFile, copy)) {
        // The copy could not be made (a file the system cannot read): the engine tells why.
        qCWarning(lcCheck).noquote() << databaseFile << "could not be copied for its check";
        return {};
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    platform::db::ConnectionParams params = login;
    params.database = copy;
    try {
        const platform::db::ValidationResult result = platform::db::validateDatabase(params);
        if (!result.whole)
            return damaged(databaseFile, result.report);
    } catch (const platform::db::DbError& error) {
        switch (databaseFault(error)) {
        case DatabaseFault::DiskFull:
            return {DatabaseFault::DiskFull, diskFullMessage(folder->path(), size + MinimumFreeBytes)};
        case DatabaseFault::Unopened:
            // The copy could not be reached (access, a lock): no verdict on the file; the start
            // opens it as it always did and the engine's own errors decide.
            qCWarning(lcCheck).noquote() << databaseFile << "could not be checked:" << error.message();
            return {};
        default:
            // Whatever else stops the engine on an exact copy of the file is the file's.
            return damaged(databaseFile, error.message());
        }
    }
    // The file did not change while its copy was checked (nothing else works on it).
    judgedWhole().insert(key, state);
    return {};
}

void DatabaseCheck::recordClosedInOrder(const QString& databaseFile)
{
    const QString state = fileState(databaseFile);
    if (state.isEmpty())
        return;
    if (const auto written = platform::os::ReplacingFile::writeWhole(closedMarkerPath(databaseFile), state.toLatin1()); !written)
        qCWarning(lcCheck).noquote() << "the closed state of" << databaseFile << "not recorded:" << written.error();
}

void DatabaseCheck::reserveEngineLockFiles()
{
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    if (folder.isEmpty())
        return;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (file.size() <= 0)
            continue;
        const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Only blocks the file lacks are allocated; its contents and size stay as they are.
        if (const int failed = ::posix_fallocate(fd, 0, file.size()); failed != 0)
            qCWarning(lcCheck).noquote() << "no room reserved for" << file.fileName() << ":" << failed;
        ::close(fd);
    }
}

} // namespace core
