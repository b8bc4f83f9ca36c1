// The library's exported entry points: C functions that translate the call into the conversion
// rules of OrderJsonConverter and never let an exception cross into the caller.

#include "plugins/CallTexts.h"
#include "plugins/convert/ConvertApi.h"
#include "plugins/convert/OrderJsonConverter.h"
#include "plugins/convert/ShortageReturn.h"

#include "platform/os/ProgramVersion.h"

#define CONVERT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using plugins::copyOut;
using plugins::fromCallText;

bool isStandard(const char* dllFunc)
{
    const QString code = fromCallText(dllFunc).trimmed().toUpper();
    return code.isEmpty() || code == plugins::convert::StandardCode;
}

} // namespace

CONVERT_EXPORT int convertPedido(int, const char* dllFunc, const char* orderFiles, const char* target, const char*,
                                 const char*, const char*, const TClientes*, int, const TFats*, int, const TEmpresas*, int,
                                 const TArqPed* arqPed, int arqPedHigh, char* error, int errorSize)
{
    try {
        plugins::convert::ConvertRequest request;
        request.dllFunc = fromCallText(dllFunc);
        request.orderFiles = fromCallText(orderFiles);
        request.target = fromCallText(target);
        if (arqPed && arqPedHigh >= 0)
            request.listFile = fromCallText(arqPed[0].second);
        const platform::os::Status done = plugins::convert::convertOrders(request);
        copyOut(done.ok() ? QString() : done.error(), error, errorSize);
        return done.ok() ? 1 : 0;
    } catch (const std::exception& e) {
        copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return 0;
    }
}

CONVERT_EXPORT int Distribuiretorno(void*, const char* dllFunc, const char*, const char*, const char*, const char*,
                                    const char* receberPedido, const char*, const char*, const TClientes*, int, const TFats*,
                                    int, const TEmpresas*, int, const char* const*, int, char* error, int errorSize)
{
    try {
        // Whatever the order program, the shortages of the return are left where Tessora's
        // shortage import reads them.
        const auto shortages = plugins::convert::writeShortageReturn(fromCallText(receberPedido));
        if (!shortages) {
            copyOut(shortages.error(), error, errorSize);
            return -1;
        }
        // The standard order program reads its returns from Tessora itself: nothing to hand over.
        if (isStandard(dllFunc)) {
            copyOut(QString(), error, errorSize);
            return 0;
        }
        copyOut(QStringLiteral("A distribuição de retornos \"%1\" não é suportada por esta biblioteca.")
                    .arg(fromCallText(dllFunc).trimmed().toUpper()),
                error, errorSize);
        return -1;
    } catch (const std::exception& e) {
        copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return -1;
    }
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
