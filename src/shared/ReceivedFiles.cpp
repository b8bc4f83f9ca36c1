#include "shared/ReceivedFiles.h"

#include "platform/os/ProgramFiles.h"


namespace shared {

namespace {

namespace ProgramFiles = platform::os::ProgramFiles;

bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    for (const QStringView candidate : names)
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool endsWith(QStringView name, QStringView suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// "libx.so", and "libx.so.6", which is loaded as surely.
bool isSharedObject(QStringView name)
{
    for (;;) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return false;
        const QStringView part = name.sliced(dot + 1);
        if (part.compare(u"so", Qt::CaseInsensitive) == 0)
            return true;
        bool number = false;
        (void)part.toUInt(&number);
        if (!number)
            return false;
        name = name.first(dot);
    }
}

ProgramFolderFile kindOfName(QStringView name)
{
    if (isOneOf(name, {ProgramFiles::Tessora, ProgramFiles::Vandrel, ProgramFiles::Sorvanel, ProgramFiles::SheetReader}))
        return ProgramFolderFile::Program;
    if (name.compare(ProgramFiles::TessoraBackup, Qt::CaseInsensitive) == 0)
        return ProgramFolderFile::Backup;
    if (endsWith(name, u".dll") || isSharedObject(name))
        return ProgramFolderFile::Library;
    if (isOneOf(name, {u"ATUVERSAO.zip"}))
        return ProgramFolderFile::VersionExtras;
    if (isOneOf(name, {u"settings.conf", u"tessora.ini", u"qt.conf"}))
        return ProgramFolderFile::Settings;
    if (isOneOf(name, {u"db.XML", u"ALTER.CFG"}))
        return ProgramFolderFile::Schema;
    if (isOneOf(name, {u"CONF.json"}))
        return ProgramFolderFile::Mapping;
    if (isOneOf(name, {u"DB"}) || endsWith(name, u".gdb") || endsWith(name, u".fdb"))
        return ProgramFolderFile::Database;
    if (isOneOf(name, {u"APPLICATION.LOC", ProgramFiles::EngineLockFolder}) || endsWith(name, u".lock"))
        return ProgramFolderFile::Lock;
    return ProgramFolderFile::Plain;
}

} // namespace

ProgramFolderFile programFolderFile(const QStringList& components)
{
    if (components.isEmpty())
        return ProgramFolderFile::Plain;
    // The folder a name starts with decides first: everything below DB is the database.
    if (components.size() > 1)
        if (const ProgramFolderFile folder = kindOfName(components.first()); folder != ProgramFolderFile::Plain)
            return folder;
    // Below a folder only a library is still code that runs.
    const ProgramFolderFile file = kindOfName(components.last());
    if (components.size() > 1 && file != ProgramFolderFile::Library)
        return ProgramFolderFile::Plain;
    return file;
}

bool mayBring(ReceivedArchive archive, const QStringList& components)
{
    switch (programFolderFile(components)) {
    case ProgramFolderFile::Plain:
        return true;
    case ProgramFolderFile::Library:
    case ProgramFolderFile::Schema:
    case ProgramFolderFile::Mapping:
        return archive == ReceivedArchive::VersionPackage || archive == ReceivedArchive::VersionExtras;
    case ProgramFolderFile::Program:
    case ProgramFolderFile::VersionExtras:
        return archive == ReceivedArchive::VersionPackage;
    case ProgramFolderFile::Backup:
    case ProgramFolderFile::Settings:
    case ProgramFolderFile::Database:
    case ProgramFolderFile::Lock:
        return false;
    }
    return false;
}

} // namespace shared
