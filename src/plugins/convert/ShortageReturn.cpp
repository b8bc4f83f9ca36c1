/*
 * Turns the shortage list received with a billing return into the XML read by the shortage import.
 * writeShortageReturn finds faltas.txt in the receive folder and parses it with readShortageList.
 * It serializes the orders with shortageReturnXml and replaces RETORNOS/retorno.xml two folders
 * above the receive folder. A missing or relative folder, or a missing list, gives false with
 * nothing written.
 */
#include "plugins/convert/ShortageReturn.h"

#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"
#include "platform/os/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <optional>

namespace plugins::convert {

using platform::os::Paths;
using platform::os::Result;

namespace {

// Columns `from` to `to` (1-based, both included) of a line; what the line lacks is left out.
QString columns(const QString& line, int from, int to)
{
    // A short line gives a shorter or empty text: "1123" read as columns 2-9 gives "123".
    return line.mid(from - 1, to - from + 1);
}

// A decimal integer with blanks around it; 0 when it is not one.
int numberOr0(const QString& text)
{
    bool ok = false;
    // toInt accepts a sign, so " -5 " gives -5, while a blank or non-numeric field gives 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Accepts only ASCII digits after trimming. A blank field passes the loop, but toInt fails on it,
// so it gives nullopt, as does a value too large for int.
std::optional<int> strictNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (QChar c : trimmed)
        if (!c.isDigit() || c.unicode() >= 128)
            return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QVector<ShortageListOrder> readShortageList(const QByteArray& bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF");
    QVector<ShortageListOrder> orders;
    bool inOrder = false;  // the lines belong to a header that was taken
    bool afterHeader = false;
    // Splitting on LF and chopping a trailing CR reads both LF and CR LF files.
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Only the first byte-order mark in a line is removed, wherever it sits.
        if (const qsizetype bom = raw.indexOf(Bom); bom >= 0)
            raw.remove(bom, Bom.size());
        const QString line = platform::os::CodePage::decode(raw);
        const QChar kind = line.isEmpty() ? QChar() : line.front();
        if (kind == u'1') {
            const auto customer = strictNumber(columns(line, 2, 9));
            // A header with a bad customer clears inOrder, so its "3" lines are skipped until the
            // next valid header.
            inOrder = customer.has_value();
            afterHeader = true;
            if (inOrder)
                orders.push_back({columns(line, 10, 21).trimmed(), *customer, {}});
            continue;
        }
        // The line right after a header is never an item.
        if (afterHeader) {
            // The line after a header is skipped whatever its kind, even a "3". A "1" there is
            // still taken as a header, because the header check comes first.
            afterHeader = false;
            continue;
        }
        // inOrder is set only after a push_back, so back() always has an order here. Lines of any
        // other kind are ignored.
        if (inOrder && kind == u'3')
            orders.back().faltas.push_back({numberOr0(columns(line, 2, 12)), numberOr0(columns(line, 26, 35))});
    }
    return orders;
}

// The writer produces UTF-8 with indentation. An order without shortages still gets its pedido
// element, and no orders at all gives an empty retorno element.
QByteArray shortageReturnXml(const QVector<ShortageListOrder>& orders)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("retorno"));
    for (const ShortageListOrder& order : orders) {
        xml.writeStartElement(QStringLiteral("pedido"));
        xml.writeAttribute(QStringLiteral("numero"), order.numero);
        xml.writeAttribute(QStringLiteral("cliente"), QString::number(order.cliente));
        for (const ShortageItem& item : order.faltas) {
            xml.writeEmptyElement(QStringLiteral("falta"));
            xml.writeAttribute(QStringLiteral("produto"), QString::number(item.produto));
            xml.writeAttribute(QStringLiteral("quantidade"), QString::number(item.quantidade));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

Result<bool> writeShortageReturn(const QString& receberPedido)
{
    using R = Result<bool>;
    // An empty or relative folder means that no list arrived, not an error.
    if (receberPedido.trimmed().isEmpty() || !QFileInfo(receberPedido).isAbsolute())
        return false;
    const QString receive = Paths::resolve(QDir::cleanPath(QFileInfo(receberPedido).absoluteFilePath()));
    const QString list = Paths::resolve(QString(receive + QStringLiteral("/faltas.txt")));
    if (!QFileInfo(list).isFile())
        return false;
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(QStringLiteral("Não foi possível ler receber\\pedido\\faltas.txt: %1").arg(file.errorString()));
    const QVector<ShortageListOrder> orders = readShortageList(file.readAll());

    // The receive folder is the program folder's receber\pedido.
    QDir folder(receive);
    // The program folder is the grandparent of the receive folder. This fails when there are not
    // two levels above it.
    if (!folder.cdUp() || !folder.cdUp())
        return R::failure(QStringLiteral("A pasta receber\\pedido não está numa pasta de programa."));
    const QString returns = Paths::resolve(QString(folder.absolutePath() + QStringLiteral("/RETORNOS")));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(returns))
        return R::failure(QStringLiteral("Não foi possível criar a pasta RETORNOS."));
    const QString target = Paths::resolve(QString(returns + QStringLiteral("/retorno.xml")));
    if (platform::os::Status written = platform::os::ReplacingFile::writeWhole(target, shortageReturnXml(orders)); !written)
        return R::failure(QStringLiteral("Não foi possível gravar RETORNOS\\retorno.xml: %1")
                              .arg(QString(written.error()).replace(folder.absolutePath() + u'/', QString())));
    return true;
}

} // namespace plugins::convert
