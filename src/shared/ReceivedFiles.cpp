/*
 * Sorts a path below the program folder into a ProgramFolderFile kind, then decides per received
 * archive whether it may write there. kindOfName judges a single name, with the first matching
 * rule winning; programFolderFile applies it, after the updater waiting places and promo.zip, to
 * the first folder and then to the file name. refusal maps the kind and the archive to an empty
 * string when allowed, or to a reason for the log.
 */
#include "shared/ReceivedFiles.h"

#include "platform/os/ProgramFiles.h"


namespace shared {

namespace {

namespace ProgramFiles = platform::os::ProgramFiles;

bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    // Each candidate is compared with letter case ignored; the first equal one decides.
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
    // Numeric parts are peeled off from the right: "libx.so.6.1" drops "1" and "6" and then finds
    // "so"; "libx.6" drops "6", finds no dot left and gives false; "notes.txt" stops at "txt".
    for (;;) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return false;
        const QStringView part = name.sliced(dot + 1);
        if (part.compare(u"so", Qt::CaseInsensitive) == 0)
            return true;
        bool number = false;
        (void)part.toUInt(&number);
        // A trailing dot leaves an empty part, which is no number, so "libx.so." is not a library.
        if (!number)
            return false;
        name = name.first(dot);
    }
}

// Order decides: the program names are checked before the suffix rules, and the library suffixes
// before every later list.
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
    if (isOneOf(name, {u"receber"}))
        return ProgramFolderFile::Exchange;
    return ProgramFolderFile::Plain;
}

// Whether the components name the path `relative` ("\\" between folders) or something below it
// (a folder in its place stands for it to whoever asks whether it is there), letter case ignored
// as the program finds its files.
bool isAt(const QStringList& components, QStringView relative)
{
    // Components may be longer than `relative`, so ["img", "promo", "promo.zip", "x"] is at
    // "IMG\PROMO\promo.zip" too.
    const QList<QStringView> parts = relative.split(u'\\');
    if (components.size() < parts.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (components.at(i).compare(parts.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool isUpdaterCopy(const QStringList& components)
{
    for (const QStringView copy : ProgramFiles::UpdaterCopies)
        if (isAt(components, copy))
            return true;
    return false;
}

bool isVersion(ReceivedArchive archive)
{
    // The three archives allowed to bring libraries, schema and mapping.
    return archive == ReceivedArchive::VersionPackage || archive == ReceivedArchive::VersionExtras
           || archive == ReceivedArchive::SupportFiles;
}

} // namespace

ProgramFolderFile programFolderFile(const QStringList& components)
{
    // An empty path names nothing special.
    if (components.isEmpty())
        return ProgramFolderFile::Plain;
    // Where the start looks for a new updater, and what brings one there.
    if (isUpdaterCopy(components))
        return ProgramFolderFile::UpdaterCopy;
    if (isAt(components, u"promo.zip") || isAt(components, u"IMG\\PROMO\\promo.zip"))
        return ProgramFolderFile::PromotionalArchive;
    // The folder a name starts with decides next: everything below DB is the database, everything
    // below receber the exchange's.
    if (components.size() > 1)
        if (const ProgramFolderFile folder = kindOfName(components.first()); folder != ProgramFolderFile::Plain)
            return folder;
    // Below a folder only a library is still code that runs.
    const ProgramFolderFile file = kindOfName(components.last());
    // Below a folder, every other kind becomes plain: ["IMG", "tessora"] is Plain, while
    // ["plugins", "libq.so"] stays Library.
    if (components.size() > 1 && file != ProgramFolderFile::Library)
        return ProgramFolderFile::Plain;
    return file;
}

QString refusal(ReceivedArchive archive, const QStringList& components)
{
    // In every case, an empty string means the archive may write the file.
    switch (programFolderFile(components)) {
    case ProgramFolderFile::Plain:
        return {};
    case ProgramFolderFile::Library:
    case ProgramFolderFile::Schema:
    case ProgramFolderFile::Mapping:
        if (isVersion(archive))
            return {};
        return QStringLiteral("bibliotecas, esquema e mapeamento chegam só com uma versão ou com os arquivos de suporte");
    case ProgramFolderFile::Program:
        if (archive == ReceivedArchive::VersionPackage)
            return {};
        return QStringLiteral("um programa chega só com o pacote de versão");
    case ProgramFolderFile::VersionExtras:
        if (archive == ReceivedArchive::VersionPackage)
            return {};
        return QStringLiteral("os arquivos de uma versão chegam só com o pacote de versão");
    case ProgramFolderFile::Exchange:
        if (archive == ReceivedArchive::VersionPackage)
            return {};
        return QStringLiteral("a pasta receber é preenchida só pela comunicação e pelo atualizador");
    case ProgramFolderFile::UpdaterCopy:
        // Among the updater waiting places, the promotional page may fill only
        // ProgramFiles::PromoUpdater; the version package may fill all of them.
        if (archive == ReceivedArchive::VersionPackage
            || (archive == ReceivedArchive::PromotionalPage && isAt(components, ProgramFiles::PromoUpdater)))
            return {};
        return QStringLiteral("um novo atualizador chega só pela comunicação ou pela página promocional");
    case ProgramFolderFile::PromotionalArchive:
        if (archive == ReceivedArchive::VersionPackage)
            return {};
        return QStringLiteral("a página promocional chega só pela comunicação");
    // Backup, Settings, Database and Lock are refused to every archive, the version package
    // included.
    case ProgramFolderFile::Backup:
        return QStringLiteral("a cópia do programa guardada pelo atualizador não é substituída");
    case ProgramFolderFile::Settings:
        return QStringLiteral("a configuração da instalação não é substituída");
    case ProgramFolderFile::Database:
        return QStringLiteral("o banco de dados não é substituído");
    case ProgramFolderFile::Lock:
        return QStringLiteral("a trava de um programa em execução não é substituída");
    }
    // Reached only for a value none of the cases names.
    return QStringLiteral("não pode ser substituído por um arquivo recebido");
}

} // namespace shared
