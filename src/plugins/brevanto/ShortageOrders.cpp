/*
 * Turns a billing return into shortage orders and carries them through an XML orders file.
 * readReturn and readOrders share one strict reader; they differ only in root and item element
 * names, header parser and item list. buildShortageOrders checks the request, reads the return and
 * folds each order's missing items into a numbered shortage order. writeOrders writes them in the
 * form readOrders accepts, so a file written here reads back as the same orders. The order counter
 * is passed by reference and advances only when a whole build succeeds.
 */
#include "plugins/brevanto/ShortageOrders.h"

#include "platform/os/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>
#include <optional>

namespace plugins::brevanto {

using platform::os::Result;
using platform::os::Status;

namespace {

// A whole decimal number in an attribute; nothing when it is missing or not a number.
std::optional<int> number(const QXmlStreamAttributes& attributes, const char* name)
{
    bool ok = false;
    // Surrounding spaces are allowed, and a missing attribute reads as empty, which is not a
    // number: " 12 " gives 12, while "12a" and "" give nothing.
    const int value = attributes.value(QLatin1String(name)).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Messages name the file alone: the user knows where the program keeps it.
QString where(const QString& path, const QXmlStreamReader& xml)
{
    return QStringLiteral("%1, linha %2").arg(QFileInfo(path).fileName()).arg(xml.lineNumber());
}

// Reads `<root><pedido ...><child .../>...</pedido>...</root>`; anything else inside is an error.
template <typename Order>
Result<QVector<Order>> readFile(const QString& path, const char* root, const char* child,
                                bool (*header)(const QXmlStreamAttributes&, Order&), QVector<Item> Order::*items)
{
    using R = Result<QVector<Order>>;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(QStringLiteral("Não foi possível ler %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    QXmlStreamReader xml(&file);
    QVector<Order> orders;
    // readNextStartElement skips text and comments, so the first element it finds must be the
    // root.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String(root))
        return R::failure(QStringLiteral("%1: o arquivo não começa por <%2>.").arg(where(path, xml), QLatin1String(root)));
    // Each call returns the next child of the root, or false at the root's end tag; any child that
    // is not a pedido is an error.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"pedido")
            return R::failure(QStringLiteral("%1: elemento <%2> inesperado.").arg(where(path, xml), xml.name().toString()));
        Order order;
        if (!header(xml.attributes(), order))
            return R::failure(QStringLiteral("%1: pedido com atributos inválidos.").arg(where(path, xml)));
        // The inner loop walks the pedido's children and ends at </pedido>; skipCurrentElement
        // consumes an item's contents and end tag so that the next call reaches its sibling.
        while (xml.readNextStartElement()) {
            const auto produto = number(xml.attributes(), "produto");
            const auto quantidade = number(xml.attributes(), "quantidade");
            if (xml.name() != QLatin1String(child) || !produto || !quantidade)
                return R::failure(QStringLiteral("%1: item inválido.").arg(where(path, xml)));
            (order.*items).push_back({*produto, *quantidade});
            xml.skipCurrentElement();
        }
        orders.push_back(order);
    }
    // The loops also end on malformed XML, and only hasError tells that apart from a proper end.
    if (xml.hasError())
        return R::failure(QStringLiteral("%1: %2").arg(where(path, xml), xml.errorString()));
    return orders;
}

// An attribute that may be left out; present, it must be a number.
bool optionalNumber(const QXmlStreamAttributes& a, const char* name, int& value)
{
    // A missing attribute means the billed order's own value; one that is present but empty or not
    // a number refuses the order.
    if (!a.hasAttribute(QLatin1String(name))) {
        value = BilledOrdersOwn;
        return true;
    }
    const auto given = number(a, name);
    value = given.value_or(0);
    return given.has_value();
}

bool returnedHeader(const QXmlStreamAttributes& a, ReturnedOrder& order)
{
    const auto cliente = number(a, "cliente");
    order.numero = a.value(QLatin1String("numero")).trimmed().toString();
    if (order.numero.isEmpty() || !cliente || !optionalNumber(a, "faturamento", order.faturamento)
        || !optionalNumber(a, "prazo", order.prazo))
        return false;
    order.cliente = *cliente;
    // filial may be missing or not a number, and then reads as 0.
    order.filial = number(a, "filial").value_or(0);
    return true;
}

bool shortageHeader(const QXmlStreamAttributes& a, ShortageOrder& order)
{
    const auto cliente = number(a, "cliente"), faturamento = number(a, "faturamento"), prazo = number(a, "prazo"),
               filial = number(a, "filial");
    // Unlike the return's numero, this key is not trimmed; pedidoorig may be empty, but every
    // number is required.
    order.pedido = a.value(QLatin1String("numero")).toString();
    order.pedidoorig = a.value(QLatin1String("pedidoorig")).toString();
    if (order.pedido.isEmpty() || !cliente || !faturamento || !prazo || !filial)
        return false;
    order.cliente = *cliente;
    order.faturamento = *faturamento;
    order.prazo = *prazo;
    order.filial = *filial;
    return true;
}

// Reads a free text rather than an attribute; an empty text gives nothing, so an empty code is
// refused.
std::optional<int> strictNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

Result<QVector<ReturnedOrder>> readReturn(const QString& path)
{
    return readFile<ReturnedOrder>(path, "retorno", "falta", &returnedHeader, &ReturnedOrder::faltas);
}

Result<QVector<ShortageOrder>> readOrders(const QString& path)
{
    return readFile<ShortageOrder>(path, "pedidos", "item", &shortageHeader, &ShortageOrder::itens);
}

Result<QVector<ShortageOrder>> buildShortageOrders(const ShortageRequest& request, int& counter)
{
    using R = Result<QVector<ShortageOrder>>;
    std::optional<int> condition;
    // The condition and the branch are checked before the return file is looked at, so a bad code
    // is reported even when no return exists.
    if (!request.condition.trimmed().isEmpty()) {
        condition = strictNumber(request.condition);
        if (!condition)
            return R::failure(QStringLiteral("A condição de faturamento \"%1\" não é um código válido.").arg(request.condition));
    }
    const auto branch = strictNumber(request.branchCode);
    if (!branch)
        return R::failure(QStringLiteral("A filial \"%1\" não é um código válido.").arg(request.branchCode));
    // No return received yet: there are no shortages.
    if (!QFileInfo(request.returnFile).exists())
        return QVector<ShortageOrder>();
    auto returned = readReturn(request.returnFile);
    if (!returned)
        return R::failure(returned.error());

    QVector<ShortageOrder> orders;
    // Numbers are taken from a copy, so a failure partway through leaves counter as it was.
    int next = counter;
    for (const ReturnedOrder& r : returned.value()) {
        ShortageOrder order{QString(), r.numero, r.cliente, condition.value_or(r.faturamento), r.prazo, *branch, {}};
        for (const Item& falta : r.faltas) {
            // Zero and negative quantities are dropped; an order left with no items gets no
            // number.
            if (falta.quantidade <= 0)
                continue;
            auto same = std::find_if(order.itens.begin(), order.itens.end(),
                                     [&](const Item& i) { return i.produto == falta.produto; });
            if (same != order.itens.end()) {
                // falta.quantidade is above 0 here, so INT_MAX minus it cannot overflow; 4 and
                // then 3 of product 1001 become one item of 7.
                if (same->quantidade > std::numeric_limits<int>::max() - falta.quantidade)
                    return R::failure(QStringLiteral("Pedido %1: a falta do produto %2 é grande demais.")
                                          .arg(r.numero)
                                          .arg(falta.produto));
                same->quantidade += falta.quantidade;
            } else
                order.itens.push_back(falta);
        }
        if (order.itens.isEmpty())
            continue;
        // The check comes before the increment, so ++next cannot overflow.
        if (next == std::numeric_limits<int>::max())
            return R::failure(QStringLiteral("O contador de pedidos chegou ao fim."));
        // A counter of 42 gives "00000043"; a number wider than eight digits keeps all its digits.
        order.pedido = QString::number(++next).rightJustified(8, u'0');
        orders.push_back(order);
    }
    counter = next;
    return orders;
}

Status writeOrders(const QString& path, const QVector<ShortageOrder>& orders)
{
    // The whole document is built in memory first and handed to writeWhole in one call.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("pedidos"));
    for (const ShortageOrder& order : orders) {
        xml.writeStartElement(QStringLiteral("pedido"));
        xml.writeAttribute(QStringLiteral("numero"), order.pedido);
        xml.writeAttribute(QStringLiteral("pedidoorig"), order.pedidoorig);
        xml.writeAttribute(QStringLiteral("cliente"), QString::number(order.cliente));
        xml.writeAttribute(QStringLiteral("faturamento"), QString::number(order.faturamento));
        xml.writeAttribute(QStringLiteral("prazo"), QString::number(order.prazo));
        xml.writeAttribute(QStringLiteral("filial"), QString::number(order.filial));
        for (const Item& item : order.itens) {
            xml.writeEmptyElement(QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("produto"), QString::number(item.produto));
            xml.writeAttribute(QStringLiteral("quantidade"), QString::number(item.quantidade));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return platform::os::ReplacingFile::writeWhole(path, bytes);
}

} // namespace plugins::brevanto
