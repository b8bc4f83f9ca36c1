// The library's exported entry points: C functions that translate the call into the conversion
// rules of OrderJsonConverter and never let an exception cross into the caller.

#include "plugins/convert/ConvertApi.h"
#include "plugins/convert/OrderJsonConverter.h"

#include "platform/os/ProgramVersion.h"

#include <cstring>

#define CONVERT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Copies as much of the UTF-8 text as fits, without cutting a character in two.
int copyOut(const QString& value, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    QByteArray bytes = value.toUtf8();
    int length = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

bool isStandard(const char* dllFunc)
{
    const QString code = text(dllFunc).trimmed().toUpper();
    return code.isEmpty() || code == plugins::convert::StandardCode;
}

} // namespace

CONVERT_EXPORT int convertPedido(int, const char* dllFunc, const char* orderFiles, const char* target, const char*,
                                 const char*, const char*, const TClientes*, int, const TFats*, int, const TEmpresas*, int,
                                 const TArqPed* arqPed, int arqPedHigh, char* error, int errorSize)
{
    try {
        plugins::convert::ConvertRequest request;
        request.dllFunc = text(dllFunc);
        request.orderFiles = text(orderFiles);
        request.target = text(target);
        if (arqPed && arqPedHigh >= 0)
            request.listFile = text(arqPed[0].second);
        const platform::os::Status done = plugins::convert::convertOrders(request);
        copyOut(done.ok() ? QString() : done.error(), error, errorSize);
        return done.ok() ? 1 : 0;
    } catch (const std::exception& e) {
        copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return 0;
    }
}

CONVERT_EXPORT int Distribuiretorno(void*, const char* dllFunc, const char*, const char*, const char*, const char*,
                                    const char*, const char*, const char*, const TClientes*, int, const TFats*, int,
                                    const TEmpresas*, int, const char* const*, int, char* error, int errorSize)
{
    // The standard order program reads its returns from Tessora itself: nothing to hand over.
    if (isStandard(dllFunc)) {
        copyOut(QString(), error, errorSize);
        return 0;
    }
    copyOut(QStringLiteral("A distribuição de retornos \"%1\" não é suportada por esta biblioteca.")
                .arg(text(dllFunc).trimmed().toUpper()),
            error, errorSize);
    return -1;
}

CONVERT_EXPORT int corrigeHtml(const char*, const char*, char* error, int errorSize)
{
    // The page is archived as received; there is nothing to correct in it.
    copyOut(QString(), error, errorSize);
    return 1;
}

CONVERT_EXPORT int versao(char* buffer, int size)
{
    return copyOut(platform::os::ProgramVersion::own(), buffer, size);
}
