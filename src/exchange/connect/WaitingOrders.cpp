/*
 * Reads converted order files (tessped.ped) as orders keyed by their number, so the same order
 * seen twice counts once. parse splits the lines into orders and collapses repeats through merge.
 * ordersInPackage unpacks a kept package into a temporary folder and parses the order file inside
 * it. waitingOrderCount merges the package's orders and then the loose file's orders, and counts
 * the distinct ones.
 */
#include "exchange/connect/WaitingOrders.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace exchange {

using platform::os::LineFile;
using platform::os::Paths;
using platform::os::Result;

// Drops the first character (the line's kind) and cuts at "-v", else at "-DT". Example:
// "2000123-v3" gives "000123"; with neither marker the trimmed line without its first character is
// used.
QString convertedOrderNumber(const QString& numberLine)
{
    qsizetype end = numberLine.indexOf(u"-v");
    if (end < 0)
        end = numberLine.indexOf(u"-DT");
    return (end >= 0 ? numberLine.mid(1, end - 1) : numberLine.trimmed().mid(1)).trimmed();
}

// A '1' line opens a new order; any other line joins the last order opened, or the leading lines
// before any order. The second line of an order supplies its key. Example: orders A, B, A'
// collapse to A', B.
ConvertedOrderFile ConvertedOrderFile::parse(const QStringList& lines)
{
    ConvertedOrderFile file;
    for (const QString& line : lines) {
        if (line.startsWith(u'1')) {
            file.orders.push_back({});
        } else if (file.orders.isEmpty()) {
            file.leading << line;
            continue;
        }
        Order& order = file.orders.back();
        order.lines << line;
        if (order.lines.size() == 2)
            order.key = convertedOrderNumber(line);
    }
    // A file that already held an order more than once keeps it once.
    ConvertedOrderFile once;
    once.leading = file.leading;
    once.merge(file);
    return once;
}

QStringList ConvertedOrderFile::lines() const
{
    QStringList all = leading;
    for (const Order& order : orders)
        all << order.lines;
    return all;
}

QStringList ConvertedOrderFile::keys() const
{
    QStringList all;
    for (const Order& order : orders)
        all << order.key;
    return all;
}

// Keys added from `later` go into the index as well, so a key repeated inside `later` replaces its
// own first copy. Orders without a key are always appended. This file's leading lines win unless
// it has none.
void ConvertedOrderFile::merge(const ConvertedOrderFile& later)
{
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (!orders[i].key.isEmpty())
            at.insert(orders[i].key, i);
    }
    for (const Order& order : later.orders) {
        if (const auto found = at.constFind(order.key); !order.key.isEmpty() && found != at.constEnd()) {
            orders[*found].lines = order.lines;
            continue;
        }
        if (!order.key.isEmpty())
            at.insert(order.key, orders.size());
        orders.push_back(order);
    }
    if (leading.isEmpty())
        leading = later.leading;
}

Result<std::optional<ConvertedOrderFile>> ordersInPackage(const QString& packagePath)
{
    using Answer = Result<std::optional<ConvertedOrderFile>>;
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly))
        return Answer::failure(QStringLiteral("%1: %2").arg(packagePath, package.errorString()));
    // Checks the ZIP local-header signature. peek leaves the file unread, and the file is closed
    // before the extraction opens it again.
    const bool zip = package.peek(4) == QByteArrayLiteral("PK\x03\x04");
    package.close();
    // The temporary folder and everything unpacked into it go away when `unpacked` is destroyed.
    QTemporaryDir unpacked;
    if (!unpacked.isValid())
        return Answer::failure(QStringLiteral("pasta temporária não criada: %1").arg(unpacked.errorString()));
    if (zip) {
        const auto extracted = platform::zip::extractZip(packagePath, unpacked.path(), platform::zip::FolderNames::Drop);
        if (!extracted)
            return Answer::failure(extracted.error());
    } else {
        try {
            const QFileInfo info(packagePath);
            shared::UnpackFilePackage(info.absolutePath(), info.fileName(), unpacked.path());
        } catch (const shared::FilePackageError& e) {
            return Answer::failure(QStringLiteral("%1: %2").arg(packagePath, e.message()));
        }
    }
    const QString found = Paths::findEntry(unpacked.path(), QStringLiteral("tessped.ped"));
    // No order file in the package is not an error: it yields an empty optional, while an
    // unreadable file is a failure.
    if (found.isEmpty())
        return std::optional<ConvertedOrderFile>();
    const auto lines = LineFile::read(unpacked.path() + u'/' + found);
    if (!lines)
        return Answer::failure(lines.error());
    return std::optional<ConvertedOrderFile>(ConvertedOrderFile::parse(lines.value()));
}

// The package is merged first, so an order that is in both keeps the loose file's lines. A package
// or file that cannot be read counts as holding no orders.
int waitingOrderCount()
{
    ConvertedOrderFile all;
    if (const QString package = Paths::resolve(u"enviar\\PEDIDO.ZIP"); QFileInfo(package).isFile()) {
        const auto packed = ordersInPackage(package);
        if (packed && packed.value())
            all.merge(*packed.value());
    }
    if (const QString file = Paths::resolve(u"enviar\\tessped.ped"); QFileInfo(file).isFile()) {
        if (const auto lines = LineFile::read(file))
            all.merge(ConvertedOrderFile::parse(lines.value()));
    }
    return all.count();
}

} // namespace exchange
