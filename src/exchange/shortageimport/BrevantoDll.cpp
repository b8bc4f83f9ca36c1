/*
 * Binds the shortage-order library through QLibrary by its absolute path and wraps its two entry
 * points. Each wrapper turns its QString arguments into UTF-8 byte arrays and hands the library a
 * zeroed error buffer. A negative answer becomes a failure carrying the text the library wrote
 * there. Entry points are looked up at call time, so a library that lacks one fails only that
 * call. load always unloads first and the destructor unloads, so one object holds at most one
 * loaded library.
 */
#include "exchange/shortageimport/BrevantoDll.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"

#include <QFileInfo>

namespace exchange {

using platform::os::Result;

namespace {

// Both the size of each zeroed error buffer and the capacity passed with it; the message is read
// back up to its first zero byte.
constexpr int ErrorSize = 4096;

// The failure text for an entry point the loaded library does not export, naming both the library
// file and the entry.
QString unbound(const char* entry)
{
    return QStringLiteral("A biblioteca de faltas %1 não oferece %2.").arg(BrevantoDll::fileName(), QString::fromLatin1(entry));
}

} // namespace

BrevantoDll::~BrevantoDll()
{
    // Releases the library when the object goes, so an import that returns early leaves nothing
    // loaded.
    unload();
}

QString BrevantoDll::fileName()
{
    return platform::os::ProgramFiles::BrevantoLibrary.toString();
}

QString BrevantoDll::programFolderLibrary()
{
    const QString folder = platform::os::ProgramFolder::path();
    const QString name = platform::os::Paths::findEntry(folder, fileName());
    // Empty when findEntry finds nothing in the program folder; otherwise the folder joined with
    // the name findEntry returned.
    return name.isEmpty() ? QString() : folder + u'/' + name;
}

bool BrevantoDll::load(const QString& libraryPath)
{
    // Any earlier library is released first, so a refused or failed load leaves the object
    // unloaded.
    unload();
    const QFileInfo info(libraryPath);
    // Empty or relative paths, folders and missing files are refused before QLibrary sees them, so
    // it is never given a bare name to search for.
    if (libraryPath.isEmpty() || !info.isAbsolute() || !info.isFile())
        return false;
    m_library.setFileName(info.absoluteFilePath());
    return m_library.load();
}

void BrevantoDll::unload()
{
    if (m_library.isLoaded())
        m_library.unload();
}

void* BrevantoDll::resolve(const char* symbol) const
{
    // Without a loaded library every lookup is null, which has() reports as a missing entry.
    if (!m_library.isLoaded())
        return nullptr;
    // QLibrary::resolve is not const, hence the const_cast; callers cast the pointer to the
    // entry's own type.
    return reinterpret_cast<void*>(const_cast<QLibrary&>(m_library).resolve(symbol));
}

Result<bool> BrevantoDll::PEdidodefaltasXML(const Request& request, int& counter) const
{
    auto entry = reinterpret_cast<PEdidodefaltasXMLFn>(resolve("PEdidodefaltasXML"));
    if (!entry)
        return Result<bool>::failure(unbound("PEdidodefaltasXML"));
    const QByteArray returnFile = request.returnFile.toUtf8(), target = request.target.toUtf8(),
                     condition = request.condition.toUtf8(), extra = request.extra.toUtf8(),
                     branchItem = request.branchItem.toUtf8(), branchCode = request.branchCode.toUtf8();
    QByteArray error(ErrorSize, '\0');
    // The library writes into a copy: `counter` changes only on a positive answer, so a failure or
    // an empty return leaves the caller's value as it was.
    int next = counter;
    const int answer = entry(returnFile.constData(), target.constData(), condition.constData(), extra.constData(), &next,
                             branchItem.constData(), branchCode.constData(), error.data(), ErrorSize);
    // Negative is a failure with the library's text, zero means no shortage orders (false),
    // positive means orders were written (true).
    if (answer < 0)
        return Result<bool>::failure(QString::fromUtf8(error.constData()));
    if (answer > 0)
        counter = next;
    return answer > 0;
}

Result<int> BrevantoDll::INSERTPEDIDOIB(BrevantoStoreFn store, void* context, const QString& dbFolder,
                                        const QString& ordersFile, const QString& tmpFolder) const
{
    auto entry = reinterpret_cast<INSERTPEDIDOIBFn>(resolve("INSERTPEDIDOIB"));
    if (!entry)
        return Result<int>::failure(unbound("INSERTPEDIDOIB"));
    const QByteArray db = dbFolder.toUtf8(), orders = ordersFile.toUtf8(), tmp = tmpFolder.toUtf8();
    QByteArray error(ErrorSize, '\0');
    const int stored = entry(store, context, db.constData(), 1, orders.constData(), 0, tmp.constData(), error.data(), ErrorSize);
    // Any count of zero or more is returned unchanged.
    if (stored < 0)
        return Result<int>::failure(QString::fromUtf8(error.constData()));
    return stored;
}

} // namespace exchange
