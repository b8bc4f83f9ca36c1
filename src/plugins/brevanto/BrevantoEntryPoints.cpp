// The library's exported entry points: C functions over the rules of ShortageOrders that never
// let an exception cross into the caller.

#include "plugins/CallTexts.h"
#include "plugins/brevanto/BrevantoApi.h"
#include "plugins/brevanto/ShortageOrders.h"

#include <exception>
#include <vector>

// Exports each function unmangled and visible in the shared library, so the loading program can
// find it by name.
#define BREVANTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using plugins::copyOut;
using plugins::fromCallText;

} // namespace

BREVANTO_EXPORT int PEdidodefaltasXML(const char* returnFile, const char* target, const char* condition, const char*,
                                      int* counter, const char*, const char* branchCode, char* error, int errorSize)
{
    using namespace plugins::brevanto;
    try {
        // The error buffer is cleared first, so a result of 0 or 1 leaves an empty text there.
        copyOut(QString(), error, errorSize);
        if (!counter) {
            copyOut(QStringLiteral("Falta o contador de pedidos."), error, errorSize);
            return -1;
        }
        // The caller's counter is advanced only after the orders file is written; with no
        // shortages or on any failure it keeps its value.
        int next = *counter;
        auto orders = buildShortageOrders({fromCallText(returnFile), fromCallText(condition), fromCallText(branchCode)}, next);
        if (!orders) {
            copyOut(orders.error(), error, errorSize);
            return -1;
        }
        if (orders.value().isEmpty())
            return 0;
        if (const platform::os::Status written = writeOrders(fromCallText(target), orders.value()); !written) {
            copyOut(written.error(), error, errorSize);
            return -1;
        }
        *counter = next;
        return 1;
    } catch (const std::exception& e) {
        copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return -1;
    }
}

BREVANTO_EXPORT int INSERTPEDIDOIB(BrevantoStoreFn store, void* context, const char*, int, const char* ordersFile, int,
                                   const char*, char* error, int errorSize)
{
    using namespace plugins::brevanto;
    try {
        copyOut(QString(), error, errorSize);
        if (!store) {
            copyOut(QStringLiteral("Falta onde gravar os pedidos."), error, errorSize);
            return -1;
        }
        auto orders = readOrders(fromCallText(ordersFile));
        if (!orders) {
            copyOut(orders.error(), error, errorSize);
            return -1;
        }
        int stored = 0;
        for (const ShortageOrder& order : orders.value()) {
            // The record points into these buffers, which live until the end of this iteration and
            // so outlive the store call.
            const QByteArray pedido = order.pedido.toUtf8();
            const QByteArray pedidoorig = order.pedidoorig.toUtf8();
            std::vector<BrevantoItem> itens;
            for (const Item& item : order.itens)
                itens.push_back({item.produto, item.quantidade});
            const BrevantoOrder record{pedido.constData(), pedidoorig.constData(), order.cliente, order.faturamento,
                                       order.prazo, order.filial, itens.data(), static_cast<int>(itens.size()) - 1};
            // store writes its reason straight into the caller's buffer; any result other than 1
            // stops the loop and leaves the orders already stored in place.
            if (store(context, &record, error, errorSize) != 1)
                return -1;
            ++stored;
        }
        return stored;
    } catch (const std::exception& e) {
        copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return -1;
    }
}
