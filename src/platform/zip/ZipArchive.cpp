/*
 * Reads, extracts and adds to zip archives through libzip. Archive and entry handles are held in
 * unique_ptr with deleters, so every early return closes the entry and discards the archive
 * without writing it. listZip and extractZip both open read-only and walk the entries by index
 * through readEntry. extractZip then confines each name, applies FolderNames and the refusal
 * callback, and writes entry by entry through one FolderWriter. addToZip is the only writing path:
 * it queues sources, which are written only at zip_close.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/zip/EntryName.h"
#include "platform/zip/FolderWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace platform::zip {

using platform::os::Result;
using platform::os::Status;

namespace {

struct ArchiveCloser
{
    // zip_discard frees the archive without writing pending changes; addToZip commits with
    // zip_close before its handle would get here.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryHandle = std::unique_ptr<zip_file_t, FileCloser>;

QString openError(int code)
{
    zip_error_t error;
    // zip_open reports a failure only as an integer code; turning that into text needs a
    // zip_error_t, which zip_error_fini then releases.
    zip_error_init_with_code(&error, code);
    QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

Result<ArchiveHandle> openArchive(const QString& path, int flags)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!archive)
        return Result<ArchiveHandle>::failure(QStringLiteral("%1: %2").arg(path, openError(code)));
    return ArchiveHandle(archive);
}

QString archiveError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

bool isSymlinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read is taken as not a link.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // For entries made on Unix, the upper 16 bits hold the file mode: 0xA1FF0000 shifts to
    // 0120777, which is a link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

bool endsWithSeparator(const QString& name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

Result<ZipEntry> readEntry(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return Result<ZipEntry>::failure(archiveError(archive));
    ZipEntry entry;
    entry.name = QString::fromUtf8(stat.name);
    // An entry without a known size reports 0 bytes.
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
    entry.isFolder = endsWithSeparator(entry.name);
    entry.isSymlink = isSymlinkEntry(archive, index);
    return entry;
}

Status copyEntry(zip_t* archive, zip_uint64_t index, const QString& name, FolderWriter::PendingFile& target)
{
    EntryHandle source(zip_fopen_index(archive, index, 0));
    if (!source)
        return Status::failure(QStringLiteral("%1: %2").arg(name, archiveError(archive)));
    // The entry is streamed through this 64 KiB stack buffer, so a large entry is never held in
    // memory whole.
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), buffer, sizeof buffer);
        // zip_fread returns 0 at the end of the data and a negative count on a read failure; the
        // EntryHandle closes the entry on every return.
        if (got < 0)
            return Status::failure(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_file_strerror(source.get()))));
        if (got == 0)
            return {};
        if (Status written = target.write(buffer, got); !written)
            return written;
    }
}

} // namespace

Result<QList<ZipEntry>> listZip(const QString& archivePath)
{
    auto archive = openArchive(archivePath, ZIP_RDONLY);
    if (!archive)
        return Result<QList<ZipEntry>>::failure(archive.error());
    QList<ZipEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto entry = readEntry(archive->get(), zip_uint64_t(i));
        // One unreadable entry fails the whole listing, and no partial list is returned.
        if (!entry)
            return Result<QList<ZipEntry>>::failure(entry.error());
        entries << *entry;
    }
    return entries;
}

Result<ExtractReport> extractZip(const QString& archivePath, const QString& targetFolder, FolderNames folderNames,
                                 const std::function<QString(const QStringList&)>& refusal)
{
    using R = Result<ExtractReport>;
    auto archive = openArchive(archivePath, ZIP_RDONLY);
    if (!archive)
        return R::failure(archive.error());
    // mkpath creates the target and its parents; FolderWriter then checks only what lies below it.
    if (!QDir().mkpath(targetFolder))
        return R::failure(QStringLiteral("não foi possível criar a pasta %1").arg(targetFolder));
    const FolderWriter writer(targetFolder);
    ExtractReport report;
    const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto entry = readEntry(archive->get(), zip_uint64_t(i));
        if (!entry)
            return R::failure(entry.error());
        // Links are refused before the name is looked at, so a link is reported as a link even
        // when its name would also be refused.
        if (entry->isSymlink) {
            report.skipped << SkippedEntry{entry->name, QStringLiteral("link simbólico")};
            continue;
        }
        auto components = confinedEntryPath(entry->name);
        if (!components) {
            report.skipped << SkippedEntry{entry->name, components.error()};
            continue;
        }
        // In Drop mode, folder entries are skipped without a report and a file keeps only its last
        // component. "docs/a/b.txt" lands as "b.txt", and a later entry with the same bare name
        // replaces an earlier one, with both listed in written.
        if (entry->isFolder && folderNames == FolderNames::Drop)
            continue;
        if (folderNames == FolderNames::Drop)
            components.value() = QStringList{components->last()};
        // A folder is judged where it lands as a file is: a folder made where a file is
        // expected stands for that file to whoever only asks whether it is there.
        if (refusal) {
            if (const QString why = refusal(*components); !why.isEmpty()) {
                report.skipped << SkippedEntry{entry->name, why};
                continue;
            }
        }
        // A folder that cannot be made is reported as skipped and extraction goes on, as for a
        // file that cannot be started.
        if (entry->isFolder) {
            if (Status made = writer.makeFolder(*components); !made)
                report.skipped << SkippedEntry{entry->name, made.error()};
            continue;
        }
        auto file = writer.startFile(*components);
        if (!file) {
            report.skipped << SkippedEntry{entry->name, file.error()};
            continue;
        }
        // A failed copy or commit ends the whole run; the PendingFile goes out of scope
        // uncommitted, so that entry's file is not put in place.
        if (Status copied = copyEntry(archive->get(), zip_uint64_t(i), entry->name, file.value()); !copied)
            return R::failure(QStringLiteral("%1: %2").arg(archivePath, copied.error()));
        if (Status committed = file.value().commit(); !committed)
            return R::failure(committed.error());
        // Components ["a","b.txt"] are reported as "a/b.txt".
        report.written << components->join(QLatin1Char('/'));
    }
    return report;
}

Status addToZip(const QString& archivePath, const QStringList& files)
{
    // Every file is checked before the archive is opened, so a missing one leaves the archive
    // untouched.
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            return Status::failure(QStringLiteral("%1 não existe").arg(file));
    }
    auto archive = openArchive(archivePath, ZIP_CREATE);
    if (!archive)
        return Status::failure(archive.error());
    for (const QString& file : files) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_file_create(QFile::encodeName(file).constData(), 0, -1, &error);
        if (!source) {
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
            return Status::failure(QStringLiteral("%1: %2").arg(file, text));
        }
        // Only the bare file name is stored, so "/a/x.txt" and "/b/x.txt" in one call end up as a
        // single entry holding the later file.
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        if (zip_file_add(archive->get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
            // zip_file_add does not take the source when it fails, so it is freed here; the handle
            // then discards everything queued so far.
            zip_source_free(source);
            return Status::failure(QStringLiteral("%1: %2").arg(file, archiveError(archive->get())));
        }
    }
    if (zip_close(archive->get()) != 0)
        return Status::failure(QStringLiteral("%1: %2").arg(archivePath, archiveError(archive->get())));
    // zip_close frees the archive when it succeeds, so the handle gives it up instead of
    // discarding it; after a failed close the handle still owns the archive and discards it.
    archive.value().release();
    return {};
}

} // namespace platform::zip
