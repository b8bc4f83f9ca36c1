/*
 * Keeps the files a package replaces, with a list on disk written before each replacement, so an
 * interrupted update can be undone. keep adds the kept copies and list lines. restore and
 * settleLeftovers put files back in reverse order. markWhole writes the synced mark that makes
 * settleLeftovers keep the new version, and discard drops everything.
 */
#include "updater/KeptFiles.h"

#include "platform/os/FileSync.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "shared/FinishedVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

using platform::os::Status;

QString programFolder()
{
    return QDir::cleanPath(platform::os::ProgramFolder::path());
}

QString listFile()
{
    return KeptFiles::folder() + QStringLiteral("/lista.txt");
}

bool existsAsEntry(const QString& path)
{
    // lstat does not follow links, so a symbolic link counts as an existing entry even when it
    // points nowhere.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

Status appendLine(const QString& line)
{
    QFile list(listFile());
    // The list is opened in append mode each time, so every keep adds one CRLF-ended line after
    // the earlier ones.
    if (!list.open(QIODevice::Append) || list.write(line.toUtf8() + "\r\n") < 0 || !list.flush())
        return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(list.fileName(), list.errorString()));
    ::fsync(list.handle());
    return {};
}

} // namespace

QString KeptFiles::folder()
{
    return shared::FinishedVersion::keptFolder();
}

Status KeptFiles::keep(const QString& target)
{
    const QString path = QDir::cleanPath(target);
    // The program file is left to ProgramFileBackup and is never listed.
    if (path == QDir::cleanPath(platform::os::Paths::resolve(platform::os::ProgramFiles::Tessora)))
        return {};
    const QString relative = QDir(programFolder()).relativeFilePath(path);
    if (m_entries.empty() && !QDir().mkpath(folder()))
        return Status::failure(QStringLiteral("Não foi possível criar a pasta %1").arg(folder()));
    Entry entry{path, QString()};
    if (existsAsEntry(path)) {
        // Kept copies are numbered from 1 in keep order. Added files take no copy but still count,
        // so the numbers can skip: after one added file, the next kept copy is `2`.
        entry.kept = folder() + QLatin1Char('/') + QString::number(m_entries.size() + 1);
        // A second name for the old file: it stays whole whatever happens to the first.
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(entry.kept).constData()) != 0
            && !QFile::copy(path, entry.kept))
            return Status::failure(QStringLiteral("Não foi possível guardar a versão anterior de %1").arg(relative));
    }
    // The line reads "2|lib/x" for a kept copy or "-|lib/x" for an added file. The entry joins
    // m_entries only after its line is written.
    if (Status listed = appendLine((entry.kept.isEmpty() ? QStringLiteral("-") : QFileInfo(entry.kept).fileName())
                                   + QLatin1Char('|') + relative);
        !listed)
        return listed;
    m_entries.push_back(entry);
    return {};
}

Status KeptFiles::restoreEntries(const std::vector<Entry>& entries)
{
    QStringList failed;
    // Last first, so a file kept twice ends with the content from its first keep.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // An added file counts as done when it is gone, whether it is removed now or was already
        // absent. A kept file is renamed back over its target.
        const bool done = it->kept.isEmpty()
                              ? (!existsAsEntry(it->target) || QFile::remove(it->target))
                              : ::rename(QFile::encodeName(it->kept).constData(), QFile::encodeName(it->target).constData()) == 0;
        if (!done)
            failed << QDir(programFolder()).relativeFilePath(it->target);
    }
    if (!failed.isEmpty())
        return Status::failure(QStringLiteral("Não foi possível restaurar a versão anterior de: %1").arg(failed.join(QStringLiteral(", "))));
    // The folder is removed only when every entry was put back.
    QDir(folder()).removeRecursively();
    return {};
}

Status KeptFiles::restore()
{
    const Status restored = restoreEntries(m_entries);
    // Entries stay on failure, so restore can be called again.
    if (restored)
        m_entries.clear();
    return restored;
}

Status KeptFiles::markWhole()
{
    const QString mark = shared::FinishedVersion::wholeMark();
    const auto failed = [&mark](const QString& why) {
        return Status::failure(QStringLiteral("Não foi possível marcar a versão nova como completa (%1): %2").arg(mark, why));
    };
    if (!QDir().mkpath(folder()))
        return failed(QStringLiteral("a pasta não pôde ser criada"));
    QFile file(mark);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    file.close();
    // On disk before anything of the package goes: after a power loss the mark is what keeps
    // the version that has no package left to install it again.
    if (Status synced = platform::os::syncFile(mark); !synced)
        return failed(synced.error());
    if (Status synced = platform::os::syncFolder(folder()); !synced)
        return failed(synced.error());
    return {};
}

void KeptFiles::discard()
{
    m_entries.clear();
    QDir(folder()).removeRecursively();
}

bool KeptFiles::settleLeftovers()
{
    if (!QFileInfo(folder()).isDir())
        return false;
    // A version marked whole is kept: FinishedVersion clears its leftovers and nothing is put
    // back.
    if (shared::FinishedVersion::removeLeftovers())
        return false;
    std::vector<Entry> entries;
    QFile list(listFile());
    const QStringList lines = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                                             : QStringList();
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(u'|');
        const QString relative = QDir::cleanPath(line.mid(bar + 1));
        // Only what this folder's list can name: files below the program folder.
        if (bar <= 0 || relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String("..")))
            continue;
        const QString kept = line.left(bar);
        entries.push_back({programFolder() + QLatin1Char('/') + relative,
                           kept == u"-" ? QString() : folder() + QLatin1Char('/') + kept});
    }
    // Put back whole, the folder goes; otherwise it stays for the next try.
    return restoreEntries(entries).ok() && !entries.empty();
}

} // namespace updater
