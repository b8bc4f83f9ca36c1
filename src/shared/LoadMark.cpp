/*
 * Reads, writes and removes a load folder's carga.lst mark, and builds two helpers on it.
 * LoadPlacing wraps one placing route: it reads the mark when constructed, so it must exist before
 * any file lands, writes "in progress" in begin, and in finish decides from that first reading
 * whether the set can be vouched complete. DataFileSnapshot records size, modification time and
 * inode of each .json file, so a route can later list what it placed and hand that to finish.
 */
#include "shared/LoadMark.h"

#include "platform/os/Paths.h"
#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

#include <sys/stat.h>

namespace shared {

namespace {

const QString markName = QStringLiteral("carga.lst");
// The first line of a mark; a data file's name never starts with ":".
const QByteArray inProgressLine = QByteArrayLiteral(":EM ANDAMENTO");
// Followed directly by the load's id.
const QByteArray completeLine = QByteArrayLiteral(":CARGA ");

QString markPath(const QString& folder)
{
    // An entry Paths::findEntry reports for the name is used as it stands; otherwise carga.lst.
    const QString found = platform::os::Paths::findEntry(folder, markName);
    return QDir(folder).filePath(found.isEmpty() ? markName : found);
}

bool isDataFile(const QString& name)
{
    return name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

} // namespace

QString LoadMark::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

platform::os::Status WriteLoadMark(const QString& folder, const LoadMark& mark)
{
    // A complete mark with id abc listing a.json is written as ":CARGA abc\r\na.json\r\n".
    QByteArray text = mark.inProgress ? inProgressLine + ' ' + mark.route.toUtf8() : completeLine + mark.id.toUtf8();
    text += "\r\n";
    for (const QString& name : mark.dataFiles)
        text += name.toUtf8() + "\r\n";
    return platform::os::ReplacingFile::writeWhole(markPath(folder), text);
}

std::optional<LoadMark> ReadLoadMark(const QString& folder)
{
    QFile file(markPath(folder));
    // An absent or unreadable mark reads as no mark at all.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    LoadMark mark;
    bool first = true;
    // Splitting on '\n' and trimming also drops the '\r' that WriteLoadMark puts before it.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // Only the first line can be a header; a first line without ':' makes an older plain list,
        // read as a complete mark with an empty id.
        if (first && line.startsWith(':')) {
            // Anything but a complete mark's line is a route that has not finished.
            mark.inProgress = !line.startsWith(completeLine);
            if (!mark.inProgress)
                mark.id = QString::fromUtf8(line.mid(completeLine.size())).trimmed();
            else if (line.startsWith(inProgressLine))
                mark.route = QString::fromUtf8(line.mid(inProgressLine.size())).trimmed();
        } else if (!line.isEmpty()) {
            mark.dataFiles << QString::fromUtf8(line);
        }
        first = false;
    }
    return mark;
}

void RemoveLoadMark(const QString& folder)
{
    QFile::remove(markPath(folder));
}

// m_before is the mark as it stood before this route placed anything.
LoadPlacing::LoadPlacing(QString folder, QString route)
    : m_folder(std::move(folder)), m_route(std::move(route)), m_before(ReadLoadMark(m_folder))
{
}

platform::os::Status LoadPlacing::begin()
{
    if (m_begun)
        return {};
    // A mark already in progress keeps its route; a complete one becomes in progress under this
    // route and keeps its list.
    LoadMark mark = m_before.value_or(LoadMark{});
    if (!mark.inProgress) {
        mark.inProgress = true;
        mark.route = m_route;
    }
    // A half-placed set never carries a load name.
    mark.id.clear();
    if (const platform::os::Status written = WriteLoadMark(m_folder, mark); !written)
        return written;
    m_begun = true;
    return {};
}

platform::os::Status LoadPlacing::finish(const QStringList& placed)
{
    if (!m_begun)
        return {};
    // Resetting m_begun makes a second finish do nothing.
    m_begun = false;
    // The files of another route cut before this one are still of unknown whole.
    if (m_before && m_before->inProgress && m_before->route != m_route && !m_redone.contains(m_before->route))
        return {};
    // A complete mark listing a.json and a route placing b.json and x.txt give the list a.json,
    // b.json.
    QStringList dataFiles = m_before ? m_before->dataFiles : QStringList();
    for (const QString& name : placed)
        if (isDataFile(name) && !dataFiles.contains(name, Qt::CaseInsensitive))
            dataFiles << name;
    const bool placedAny = std::any_of(placed.begin(), placed.end(), isDataFile);
    // Nothing placed over a finished or absent mark: the mark goes back to what it was before
    // begin.
    if (!placedAny && !(m_before && m_before->inProgress)) {
        if (!m_before) {
            // begin wrote a mark where there was none.
            RemoveLoadMark(m_folder);
            return {};
        }
        return WriteLoadMark(m_folder, *m_before);
    }
    // Also reached when nothing new was placed but the mark found was in progress by this route or
    // one redone.
    return WriteLoadMark(m_folder, LoadMark{false, {}, LoadMark::newId(), dataFiles});
}

DataFileSnapshot::DataFileSnapshot(const QString& folder) : m_folder(folder), m_files(take(folder))
{
}

QHash<QString, DataFileSnapshot::Seen> DataFileSnapshot::take(const QString& folder)
{
    QHash<QString, Seen> files;
    for (const QString& name : platform::os::Paths::list(folder, u"*.json")) {
        struct stat st{};
        // A file gone between the listing and stat is skipped.
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) != 0)
            continue;
        // Nanoseconds: 2 s and 5 ns give 2000000005.
        files.insert(name, Seen{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)});
    }
    return files;
}

QStringList DataFileSnapshot::placedSince() const
{
    QStringList placed;
    const QHash<QString, Seen> now = take(m_folder);
    for (auto it = now.begin(); it != now.end(); ++it)
        if (const auto before = m_files.find(it.key()); before == m_files.end() || !(*before == *it))
            placed << it.key();
    placed.sort();
    return placed;
}

} // namespace shared
