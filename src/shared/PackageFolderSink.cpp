/*
 * Turns the reader's calls for each entry (beginEntry, then writeEntryData any number of times,
 * then endEntry), and endPackage once, into output files below the destination folder. beginEntry
 * resolves the output path through outputPath and existingName, which read and keep a cached
 * listing per folder, and opens a ReplacingFile for it. endEntry finishes that file and queues it
 * with its target. moveCompletedIntoPlace syncs once and renames the whole queue, whenever the
 * queued bytes reach the group size and at the end. In hold mode only placeHeld empties the queue.
 */
#include "shared/PackageFolderSink.h"

#include "platform/os/Pause.h"
#include "shared/FilePackageError.h"
#include "shared/PackageEntryName.h"
#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace shared {

using platform::os::ReplacingFile;

namespace {

enum class Kind { Missing, Folder, File, SymLink };

Kind kindOf(const QString& path)
{
    // lstat rather than stat, so a symbolic link is reported as a link and not as what it points
    // to; any failure of lstat counts as missing.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::SymLink;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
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

namespace {
// Once the queued completed entries add up to this many bytes (32 MiB), endEntry places them as
// one group.
constexpr qint64 groupBytes = 32 * 1024 * 1024;
} // namespace

PackageFolderSink::~PackageFolderSink()
{
    // A reader that never told the end (a sink wrapped by another) still gets its files; held
    // entries never placed are dropped.
    if (m_hold)
        return;
    // A destructor must not throw, so an error while placing the last group is swallowed here.
    try {
        moveCompletedIntoPlace();
    } catch (...) {
    }
}

void PackageFolderSink::placeHeld(const std::function<void(const QString& target)>& beforeEach)
{
    // Swapped out first, so m_completed is already empty if the sync or a rename throws; entries
    // not yet reached are then released with `held`.
    std::vector<Completed> held;
    held.swap(m_completed);
    m_completedBytes = 0;
    if (held.empty())
        return;
    // One sync for the whole held set, before any rename.
    if (const platform::os::Status synced = bringToDisk(); !synced)
        throw FilePackageError(QStringLiteral("Não foi possível gravar em disco os arquivos de %1: %2").arg(m_destFolder, synced.error()));
    for (Completed& done : held) {
        if (beforeEach)
            beforeEach(done.target);
        throwUnlessWritten(done.file->moveIntoPlace(), done.target);
        outputDone(done.target);
    }
}

bool PackageFolderSink::beginEntry(const QByteArray& rawName)
{
    const std::optional<QStringList> parts = packageEntryPath(rawName);
    // Returning false makes the reader read past the entry, so nothing is written for a refused
    // name.
    if (!parts)
        return false;
    const std::optional<QString> target = outputPath(*parts);
    // Nothing here means a symbolic link on the way; a missing folder or a folder taking the
    // file's name throws instead.
    if (!target)
        return false;
    m_currentTarget = *target;
    creatingOutput(m_currentTarget);
    m_current = std::make_unique<ReplacingFile>(*target);
    throwUnlessWritten(m_current->open(), *target);
    outputCreated(m_currentTarget);
    return true;
}

void PackageFolderSink::writeEntryData(const char* data, qsizetype length)
{
    throwUnlessWritten(m_current->write(data, length), m_currentTarget);
    // Counted per entry so that endEntry can add the entry's size to the group total.
    m_currentBytes += length;
}

void PackageFolderSink::endEntry()
{
    throwUnlessWritten(m_current->finishWriting(), m_currentTarget);
    // Queued only: the file still waits under its temporary name until its group is placed.
    m_completed.push_back({std::move(m_current), m_currentTarget});
    m_completedBytes += m_currentBytes;
    m_currentBytes = 0;
    // Known from now on, so that a later entry under another letter case replaces it.
    const qsizetype slash = m_currentTarget.lastIndexOf(QLatin1Char('/'));
    // For "/d/sub/A.txt" this adds "A.txt" to the listing of "/d/sub", so a later "a.txt" in that
    // folder resolves to "A.txt".
    listing(m_currentTarget.left(slash)).add(m_currentTarget.mid(slash + 1));
    // In hold mode the size threshold never places anything; placeHeld does.
    if (!m_hold && m_completedBytes >= groupBytes)
        moveCompletedIntoPlace();
}

void PackageFolderSink::endPackage()
{
    // An entry begun but never ended (the stream stopped inside it) is released here and never
    // placed.
    m_current.reset();
    if (!m_hold)
        moveCompletedIntoPlace();
}

void PackageFolderSink::moveCompletedIntoPlace()
{
    // Nothing queued means no sync either.
    if (m_completed.empty())
        return;
    std::vector<Completed> group;
    group.swap(m_completed);
    m_completedBytes = 0;
    if (const platform::os::Status synced = bringToDisk(); !synced)
        throw FilePackageError(QStringLiteral("Não foi possível gravar em disco os arquivos de %1: %2").arg(m_destFolder, synced.error()));
    for (Completed& done : group) {
        throwUnlessWritten(done.file->moveIntoPlace(), done.target);
        outputDone(done.target);
    }
}

void PackageFolderSink::Listing::add(const QString& name)
{
    names.insert(name);
    QString& first = byFoldedName[name.toCaseFolded()];
    // Keeps the smallest spelling per folded name: after "b.TXT" and then "B.txt", the entry is
    // "B.txt", since uppercase letters order first.
    if (first.isEmpty() || name < first)
        first = name;
}

PackageFolderSink::Listing& PackageFolderSink::listing(const QString& folder)
{
    const auto found = m_listings.find(folder);
    if (found != m_listings.end())
        return found->second;
    // Only on the first visit to a folder, and before its listing, so the removed leftovers never
    // appear in it.
    ReplacingFile::removeLeftovers(folder);
    Listing& fresh = m_listings[folder];
    // Hidden and system entries are listed as well, so that any spelling already on disk is
    // matched.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        fresh.add(name);
    return fresh;
}

// The name under which `name` exists in `folder`, letter case ignored (the exact spelling
// first); `name` itself when nothing matches. Links are found, not followed.
QString PackageFolderSink::existingName(const QString& folder, const QString& name)
{
    const Listing& names = listing(folder);
    if (names.names.contains(name))
        return name;
    return names.byFoldedName.value(name.toCaseFolded(), name);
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

platform::os::Status PackageFolderSink::bringToDisk()
{
    return ReplacingFile::syncFileSystemOf(m_destFolder);
}

std::optional<QString> PackageFolderSink::outputPath(const QStringList& parts)
{
    QString folder = m_destFolder;
    // Every part but the last must be an existing folder: for ["Sub", "x.txt"] with "sub" on disk,
    // the folder becomes destFolder/sub and the file is looked up inside it.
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
            // The message shows the entry's path as the package spelled it below the destination
            // folder.
            throw FilePackageError(cannotCreate(m_destFolder + QLatin1Char('/') + parts.join(QLatin1Char('/'))));
        }
    }
    const QString target = folder + QLatin1Char('/') + existingName(folder, parts.last());
    // Only a folder in the output's place is refused here.
    if (kindOf(target) == Kind::Folder)
        throw FilePackageError(cannotCreate(target));
    return target;
}

} // namespace shared
