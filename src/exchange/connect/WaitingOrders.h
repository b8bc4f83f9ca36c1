#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace exchange {

// The orders of a converted order file (`tessped.ped`), each with its lines: an order runs from
// its header ("1") to the line before the next header. Its key is the order's number as the
// import reads it from the line after the header. Lines before the first header (none in the
// files the conversion writes) are kept as they are.
struct ConvertedOrderFile
{
    struct Order
    {
        QString key; // empty when the order has no number line: it is never taken for another
        QStringList lines;
    };
    QStringList leading;
    QVector<Order> orders;

    static ConvertedOrderFile parse(const QStringList& lines);
    QStringList lines() const;
    bool isEmpty() const { return leading.isEmpty() && orders.isEmpty(); }
    // The distinct orders it holds.
    int count() const { return int(orders.size()); }
    QStringList keys() const;

    // Takes in `later`: an order of the same key replaces its earlier lines where they stood,
    // never adds to them; any other order is added at the end. A file that held one order more
    // than once is left with its last lines, once.
    void merge(const ConvertedOrderFile& later);
};

// The order's number on the line after its header, as the import of converted orders reads it.
QString convertedOrderNumber(const QString& numberLine);

// The converted order file inside Vandrel's package of orders waiting for the server's answer
// (`enviar\PEDIDO.ZIP`, a file package or, in package mode 0, a ZIP archive). Nothing when the
// package holds no converted order file.
platform::os::Result<std::optional<ConvertedOrderFile>> ordersInPackage(const QString& packagePath);

// The distinct orders waiting in `enviar` to go: those of a kept package and of the converted
// order file not packed yet, an order in both counted once.
int waitingOrderCount();

} // namespace exchange
