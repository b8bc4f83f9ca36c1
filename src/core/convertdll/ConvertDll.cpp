/*
 * Loads the conversion library from the program folder with QLibrary and calls the functions it
 * exports. Each call resolves its entry by name and turns every text into UTF-8 bytes kept alive
 * by a CallTexts for the length of the call. Customer and branch arrays are passed with their
 * highest index, and an error text is read back from a fixed buffer. load must succeed first;
 * otherwise each call reports the library as unavailable, and versao returns no value.
 */
#include "core/convertdll/ConvertDll.h"

#include "platform/os/Pause.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Paths.h"
#include "plugins/convert/ConvertApi.h"

#include <QFileInfo>

#include <array>
#include <deque>
#include <vector>

namespace core {

using platform::os::Result;
using platform::os::Status;

namespace {

// Capacity of the error buffer, passed alongside it as its size.
constexpr int ErrorSize = 4096;

// Keeps the UTF-8 bytes of every text alive for the length of one call.
class CallTexts
{
public:
    const char* add(const QString& text)
    {
        m_bytes.push_back(text.toUtf8());
        return m_bytes.back().constData();
    }

private:
    // A deque keeps earlier elements in place when pushing at the back, so pointers returned by
    // add stay valid as more texts are added; a vector could move them.
    std::deque<QByteArray> m_bytes;
};

struct Arrays
{
    std::vector<TClientes> customers;
    std::vector<TEmpresas> branches;
};

Arrays buildArrays(CallTexts& texts, const QVector<ConvertCustomer>& customers, const QVector<ConvertBranch>& branches)
{
    Arrays arrays;
    for (const ConvertCustomer& c : customers)
        arrays.customers.push_back({texts.add(c.COD_CLI), texts.add(c.CPF_CNPJ)});
    for (const ConvertBranch& b : branches)
        arrays.branches.push_back({texts.add(b.RAZAO), texts.add(b.ID)});
    return arrays;
}

int high(std::size_t size)
{
    // Example: 3 elements give 2, and an empty vector gives -1.
    return static_cast<int>(size) - 1;
}

QString unbound(const char* entry)
{
    return QStringLiteral("A biblioteca de conversão %1 não está disponível (%2).")
        .arg(ConvertDll::fileName(), QString::fromLatin1(entry));
}

} // namespace

ConvertDll::~ConvertDll()
{
    if (m_library.isLoaded())
        m_library.unload();
}

QString ConvertDll::fileName()
{
    return platform::os::ProgramFiles::ConvertLibrary.toString();
}

bool ConvertDll::load()
{
    const QString folder = platform::os::ProgramFolder::path();
    const QString name = platform::os::Paths::findEntry(folder, fileName());
    // Empty when findEntry finds no match in the folder; nothing is loaded then.
    if (name.isEmpty())
        return false;
    return load(folder + u'/' + name);
}

bool ConvertDll::load(const QString& libraryPath)
{
    unload();
    const QFileInfo info(libraryPath);
    // Only a regular file named by its full path: the loader must never look elsewhere.
    if (!info.isAbsolute() || !info.isFile())
        return false;
    m_library.setFileName(info.absoluteFilePath());
    return m_library.load();
}

void ConvertDll::unload()
{
    if (!m_library.isLoaded())
        return;
    m_library.unload();
    // pause(100) follows every unload, and load calls unload first, so a reload also waits.
    platform::os::pause(100);
}

void* ConvertDll::resolve(const char* symbol) const
{
    if (!m_library.isLoaded())
        return nullptr;
    // const_cast is needed because QLibrary::resolve is non-const while this method is const.
    return reinterpret_cast<void*>(const_cast<QLibrary&>(m_library).resolve(symbol));
}

Status ConvertDll::convertPedido(const QString& dllFunc, const QString& orderFiles, const QString& target,
                                 const QString& dirPedido, const QVector<ConvertCustomer>& customers,
                                 const QVector<ConvertBranch>& branches, const QString& listFile) const
{
    auto entry = reinterpret_cast<convertPedidoFn>(resolve("convertPedido"));
    if (!entry)
        return Status::failure(unbound("convertPedido"));
    CallTexts texts;
    Arrays arrays = buildArrays(texts, customers, branches);
    // The array of branches is never empty: the library expects at least the placeholder.
    if (arrays.branches.empty())
        arrays.branches.push_back({texts.add(QStringLiteral("FILIAL")), texts.add(QStringLiteral("0"))});
    const TArqPed arqPed{texts.add(QString()), texts.add(listFile)};
    std::array<char, ErrorSize> error{};
    const char* empty = texts.add(QString());
    // The conversion code is trimmed and upper-cased here. Only a return of exactly 1 counts as
    // success; any other value reports the library's error text.
    const int done = entry(0, texts.add(dllFunc.trimmed().toUpper()), texts.add(orderFiles), texts.add(target), empty,
                           texts.add(dirPedido), empty, arrays.customers.data(), high(arrays.customers.size()), nullptr,
                           -1, arrays.branches.data(), high(arrays.branches.size()), &arqPed, 0, error.data(),
                           ErrorSize);
    if (done != 1)
        return Status::failure(QString::fromUtf8(error.data()));
    return {};
}

Result<bool> ConvertDll::distribuiRetorno(const ReturnFiles& files, const QVector<ConvertCustomer>& customers,
                                          const QVector<ConvertBranch>& branches, const QStringList& consumedFiles) const
{
    auto entry = reinterpret_cast<DistribuiretornoFn>(resolve("Distribuiretorno"));
    if (!entry)
        return Result<bool>::failure(unbound("Distribuiretorno"));
    CallTexts texts;
    Arrays arrays = buildArrays(texts, customers, branches);
    std::vector<const char*> consumed;
    for (const QString& file : consumedFiles)
        consumed.push_back(texts.add(file));
    std::array<char, ErrorSize> error{};
    const char* empty = texts.add(QString());
    const int done = entry(nullptr, texts.add(files.dllFunc.trimmed().toUpper()), texts.add(files.arqRetornado),
                           texts.add(files.retorno), texts.add(files.arqNfe), empty, texts.add(files.receberPedido), empty,
                           texts.add(files.dirPedido), arrays.customers.data(), high(arrays.customers.size()), nullptr, -1,
                           arrays.branches.data(), high(arrays.branches.size()), consumed.data(), high(consumed.size()),
                           error.data(), ErrorSize);
    // There are three outcomes: a negative value fails with the error text, 1 gives true, and any
    // other non-negative value gives false.
    if (done < 0)
        return Result<bool>::failure(QString::fromUtf8(error.data()));
    return done == 1;
}

Status ConvertDll::corrigeHtml(const QString& page, const QString& archive) const
{
    auto entry = reinterpret_cast<corrigeHtmlFn>(resolve("corrigeHtml"));
    if (!entry)
        return Status::failure(unbound("corrigeHtml"));
    CallTexts texts;
    std::array<char, ErrorSize> error{};
    if (entry(texts.add(page), texts.add(archive), error.data(), ErrorSize) != 1)
        return Status::failure(QString::fromUtf8(error.data()));
    return {};
}

std::optional<QString> ConvertDll::versao() const
{
    auto entry = reinterpret_cast<versaoFn>(resolve("versao"));
    if (!entry)
        return std::nullopt;
    std::array<char, 256> text{};
    // A negative length means no version; otherwise the length is not used. The text is read up to
    // its first zero byte, which the zero-filled buffer supplies when the library writes less.
    const int length = entry(text.data(), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    return QString::fromUtf8(text.data());
}

} // namespace core
