/*
 * Maps the system's case-blind, backslash-written file names onto a case-sensitive file system.
 * resolve makes a path absolute and walks it component by component, asking findEntry for the
 * spelling each component has on disk. From the first component that does not exist, it spells the
 * rest by canonicalSpelling inside the program folder, or as written elsewhere. exists, isFolder,
 * makeFolder and the listings all go through resolve first. Listings filter by matchesMask and
 * sort by nameLess, so their order does not depend on the order the folder returns.
 */
#include "platform/os/Paths.h"

#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <dirent.h>

namespace platform::os {

namespace {

const QString Separator = QStringLiteral("/");

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Name order of listings: letter case ignored, ties broken by the exact spelling.
bool nameLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    // "db" and "DB" are equal ignoring case, so the exact comparison decides and puts "DB" first,
    // giving the strict order std::sort needs.
    return c != 0 ? c < 0 : a < b;
}

// Canonical spelling of the component at index of a path relative to the program folder, when
// the components up to it name one of the standard folders (or one of their parents).
QString canonicalSpelling(const QStringList& relative, qsizetype index)
{
    // The first standard folder whose leading components match relative[0..index] in any case
    // decides. Example, relative "RECEBER/TMP_PROMO": at index 0, "receber/tudo" matches and gives
    // "receber"; at index 1 it fails on "tudo", and "receber/tmp_promo" gives "tmp_promo". The
    // caller keeps index below relative.size().
    for (const QString& folder : Paths::standardFolders()) {
        const QStringList parts = folder.split(Separator);
        if (parts.size() <= index)
            continue;
        bool match = true;
        for (qsizetype i = 0; i <= index && match; ++i)
            match = sameName(parts[i], relative[i]);
        if (match)
            return parts[index];
    }
    return relative[index];
}

bool matchFrom(QStringView name, QStringView mask)
{
    // Iterative glob with back-tracking to the last "*".
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?'
                                || (mask[m] != u'*' && mask[m].toCaseFolded() == name[n].toCaseFolded()))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match nothing, so "ABC*" still matches "ABC".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

QStringList Paths::components(QStringView path)
{
    QStringList parts;
    qsizetype start = 0;
    // Running i up to size() treats the end as one more separator, so the last component is taken
    // too. Example: "DB\.\x//y" gives DB, x, y, while ".." stays and is collapsed later by
    // cleanPath.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\' && path[i] != u'/')
            continue;
        const QStringView part = path.mid(start, i - start);
        if (!part.isEmpty() && part != u".")
            parts.append(part.toString());
        start = i + 1;
    }
    return parts;
}

QString Paths::resolve(QStringView path)
{
    // Only a leading '/' makes a path absolute; a leading "\" is an ordinary separator, and the
    // path stays relative to the program folder.
    const bool absolute = !path.isEmpty() && (path[0] == u'/');
    const QString root = ProgramFolder::path();
    QString full = QDir::cleanPath((absolute ? QString() : root + Separator)
                                   + components(path).join(Separator));
    // The walk below starts at "/", so a result without it is given one.
    if (!full.startsWith(u'/'))
        full.prepend(Separator);
    full = QDir::cleanPath(full);

    // Components below the program folder may take the canonical spelling of a standard folder.
    const QString rootPrefix = root + Separator;
    // Only paths strictly below the program folder get canonical spellings. For any other path
    // rootDepth equals all.size(), so every missing name stays as written. The program folder
    // itself does not start with rootPrefix and counts as outside.
    const bool inProgramFolder = full.startsWith(rootPrefix);
    const QStringList all = components(full);
    const qsizetype rootDepth = inProgramFolder ? components(root).size() : all.size();
    const QStringList relative = inProgramFolder ? all.mid(rootDepth) : QStringList();

    QString resolved;
    bool missing = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QString name;
        // Once a component is missing, everything below it is missing too, so the disk is no
        // longer asked.
        if (!missing) {
            name = Paths::findEntry(resolved.isEmpty() ? Separator : resolved, all[i]);
            missing = name.isEmpty();
        }
        if (missing)
            name = i >= rootDepth ? canonicalSpelling(relative, i - rootDepth) : all[i];
        resolved += Separator + name;
    }
    // A path that cleans to the file system root has no components and yields "/".
    return resolved.isEmpty() ? Separator : resolved;
}

QString Paths::findEntry(const QString& folder, const QString& name)
{
    const QFileInfo exact(folder + Separator + name);
    // QFileInfo::exists follows links and is false for a dangling one, hence the separate
    // isSymLink test.
    if (exact.exists() || exact.isSymLink())
        return name;
    // Of the entries whose names differ only in letter case, the first in name order. The folder
    // is read bare: a missing file is looked up at every product search, and a sorted listing
    // with each entry's details cost more than the search's own first rows.
    QString found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    // Keeping the least match by nameLess makes the choice independent of readdir order. A folder
    // that cannot be opened gives an empty result, the same as no match.
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QString entry = QFile::decodeName(e->d_name);
        if (sameName(entry, name) && (found.isEmpty() || nameLess(entry, found)))
            found = entry;
    }
    ::closedir(dir);
    return found;
}

bool Paths::exists(QStringView path)
{
    return QFileInfo::exists(resolve(path));
}

bool Paths::isFolder(QStringView path)
{
    return QFileInfo(resolve(path)).isDir();
}

const QStringList& Paths::standardFolders()
{
    static const QStringList folders{
        QStringLiteral("DB"),           QStringLiteral("enviar"),
        QStringLiteral("receber/tudo"), QStringLiteral("receber/pedido"),
        QStringLiteral("receber/tmp_promo"), QStringLiteral("RETORNOS"),
        QStringLiteral("RELATORIOS"),   QStringLiteral("IMG/PROMO"),
        QStringLiteral("IMG/LOGO"),     QStringLiteral("TEMPLATES/CSS"),
        QStringLiteral("Icons"),
    };
    return folders;
}

Result<QString> Paths::makeFolder(QStringView path)
{
    const QString target = resolve(path);
    if (QFileInfo(target).isDir() || QDir().mkpath(target))
        return target;
    return Result<QString>::failure(QStringLiteral("Não foi possível criar a pasta %1").arg(target));
}

Status Paths::makeStandardFolders()
{
    // Stops at the first folder that cannot be made and returns its message; the folders made
    // before it stay.
    for (const QString& folder : standardFolders()) {
        const Result<QString> made = makeFolder(folder);
        if (!made)
            return Status::failure(made.error());
    }
    return {};
}

bool Paths::isBareName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

bool Paths::matchesMask(QStringView name, QStringView mask)
{
    // "*.*" is taken as every name, including names without a '.', which plain matching would
    // reject.
    if (mask == u"*.*")
        return true;
    return matchFrom(name, mask);
}

QStringList Paths::list(QStringView folder, QStringView mask, ListOptions options)
{
    QDir::Filters filters = QDir::NoDotAndDotDot;
    // Special files (pipes, sockets, dangling links) come with the files, never with folders.
    if (options.files)
        filters |= QDir::Files | QDir::System;
    if (options.folders)
        filters |= QDir::Dirs;
    if (options.hidden)
        filters |= QDir::Hidden;
    // NoSort because the names are sorted by nameLess afterwards, once the mask has cut the list
    // down.
    QStringList names = QDir(resolve(folder)).entryList(filters, QDir::NoSort);
    names.removeIf([mask](const QString& name) { return !matchesMask(name, mask); });
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

QStringList Paths::listPaths(QStringView maskWithFolder, ListOptions options)
{
    const QStringList parts = components(maskWithFolder);
    if (parts.isEmpty())
        return {};
    // The folder keeps its leading "/", so an absolute mask stays absolute. A mask with no folder
    // lists the program folder, which is what resolve gives for an empty path. Example "DB\*.NTX":
    // folder "DB", mask "*.NTX".
    const bool absolute = maskWithFolder.startsWith(u'/');
    const QString folder = (absolute ? Separator : QString()) + parts.mid(0, parts.size() - 1).join(Separator);
    const QString base = resolve(folder);
    QStringList paths;
    const QStringList names = list(base, parts.last(), options);
    for (const QString& name : names)
        paths.append(base + Separator + name);
    return paths;
}

} // namespace platform::os
