/*
 * Keeps a marker file beside a new database that says whether the database's first load is done.
 * begin writes "open" before the database is created, and close writes "closed" at an orderly end.
 * At the next start, discardUnfinished deletes a database whose marker is not "closed", or marks a
 * closed one open again. finish removes the marker once forced writes are on. Every marker write
 * replaces the whole file and then syncs its folder, so the state survives a crash.
 */
#include "core/database/NewDatabase.h"

#include "platform/db/DbError.h"
#include "platform/os/FileSync.h"
#include "platform/os/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace core {

namespace {

Q_LOGGING_CATEGORY(lcNewDatabase, "tessora.database")

using platform::os::Result;
using platform::os::Status;

const QByteArray Open = QByteArrayLiteral("open");
// The new databases this run marked open: only those can it close in order.
QStringList& openedHere()
{
    // Lasts for the whole process; begin adds each file to it only once.
    static QStringList files;
    return files;
}
const QByteArray Closed = QByteArrayLiteral("closed");

Status writeMarker(const QString& databaseFile, const QByteArray& state)
{
    const QString marker = NewDatabase::markerPath(databaseFile);
    if (Status written = platform::os::ReplacingFile::writeWhole(marker, state); !written)
        return written;
    // The folder is synced so that the new marker file itself is on disk, not only its contents.
    return platform::os::syncFolder(QFileInfo(marker).absolutePath());
}

QByteArray markerState(const QString& databaseFile)
{
    QFile marker(NewDatabase::markerPath(databaseFile));
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    // Trimming lets "closed" followed by a newline still match. A marker that cannot be read gives
    // an empty state, which counts as not closed.
    return marker.readAll().trimmed();
}

} // namespace

QString NewDatabase::markerPath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".firstload");
}

bool NewDatabase::isNew(const QString& databaseFile)
{
    return QFileInfo::exists(markerPath(databaseFile));
}

bool NewDatabase::isUnfinished(const QString& databaseFile)
{
    // True for a marker that reads "open", that cannot be read, or that holds anything other than
    // "closed".
    return isNew(databaseFile) && markerState(databaseFile) != Closed;
}

Status NewDatabase::begin(const QString& databaseFile)
{
    if (Status written = writeMarker(databaseFile, Open); !written)
        return written;
    if (!openedHere().contains(databaseFile))
        openedHere().append(databaseFile);
    return {};
}

Result<bool> NewDatabase::discardUnfinished(const QString& databaseFile)
{
    using R = Result<bool>;
    if (!isNew(databaseFile))
        return false;
    // A database closed in order is marked "open" again, so a crash during this run gets it
    // discarded at the next start.
    if (markerState(databaseFile) == Closed && QFileInfo::exists(databaseFile)) {
        if (Status reopened = begin(databaseFile); !reopened)
            return R::failure(reopened.error());
        return false;
    }
    // Open, unreadable or damaged: the run that worked on it did not end in order.
    if (QFileInfo::exists(databaseFile)) {
        QFile file(databaseFile);
        if (!file.remove())
            return R::failure(QStringLiteral("%1: %2").arg(databaseFile, file.errorString()));
        qCWarning(lcNewDatabase).noquote() << QStringLiteral("%1 was new and not closed in order: it is made again").arg(databaseFile);
    }
    return true;
}

Status NewDatabase::close(const QString& databaseFile)
{
    if (!openedHere().contains(databaseFile) || !isNew(databaseFile) || !QFileInfo::exists(databaseFile))
        return {};
    // The database reaches the disk before the marker says "closed", so "closed" never stands for
    // pages that are still only in memory.
    if (Status synced = platform::os::syncFile(databaseFile); !synced)
        return synced;
    return writeMarker(databaseFile, Closed);
}

Status NewDatabase::finish(const platform::db::ConnectionParams& params)
{
    const QString& databaseFile = params.database;
    if (!isNew(databaseFile))
        return {};
    try {
        platform::db::Connection::switchForcedWrites(params, true);
    } catch (const platform::db::DbError& error) {
        return Status::failure(error.message());
    }
    // Every page of the committed work is in the system's hands; from now on the engine writes
    // each one through to the disk itself.
    if (Status synced = platform::os::syncFile(databaseFile); !synced)
        return synced;
    const QString marker = markerPath(databaseFile);
    // The marker is removed only after the sync. If the removal fails, the marker stays and the
    // database still counts as new.
    if (!QFile::remove(marker))
        return Status::failure(QStringLiteral("%1 não pôde ser removido").arg(marker));
    return platform::os::syncFolder(QFileInfo(marker).absolutePath());
}

} // namespace core
