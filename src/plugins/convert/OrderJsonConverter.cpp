/*
 * Converts order JSON documents into fixed-column converted order files. convertOrders finds the
 * files matching a path or a mask and rejects any file that does not contain "NRPEDCLI". It passes
 * each remaining file to convertOrderJson, which decodes and parses it and has appendOrder emit
 * the lines of each order. appendOrder and its helpers signal bad data by throwing
 * ConversionError, which convertOrderJson turns into a failed Result. All files are converted in
 * memory before anything is written, so a failure in any file leaves both the target and the list
 * file untouched.
 */
#include "plugins/convert/OrderJsonConverter.h"

#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileInfo>

namespace plugins::convert {

using platform::os::Result;
using platform::os::Status;
using Json = nlohmann::ordered_json;

namespace {

// Thrown only by appendOrder and digits and caught only in convertOrderJson, so the first bad
// order stops the whole document; it is kept apart from std::exception, which the entry points
// catch.
struct ConversionError
{
    QString text;
};

// A missing or null member gives an empty text, and a string is trimmed. Any other JSON value
// comes back as its dump: 123 gives "123", and 12.5 gives "12.5", which digits then refuses.
QString memberText(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).trimmed();
    return QString::fromStdString(it->dump());
}

// A whole number of at most `width` digits, right-aligned with zeros.
QString digits(const QString& value, int width, const QString& what, const QString& order)
{
    // An empty value fails, so an absent member is an error for every caller. The ASCII check is
    // needed because QChar::isDigit also accepts digits of other scripts.
    bool ok = !value.isEmpty();
    for (QChar c : value)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok)
        throw ConversionError{QStringLiteral("Pedido %1: %2 \"%3\" não é um número inteiro.").arg(order, what, value)};
    QString stripped = value;
    // Leading zeros are ignored when the width is checked, but one zero is kept: "0000" counts as
    // one digit, and "00012345678" still fits a width of 8 as "12345678".
    while (stripped.size() > 1 && stripped.front() == u'0')
        stripped.remove(0, 1);
    if (stripped.size() > width)
        throw ConversionError{QStringLiteral("Pedido %1: %2 \"%3\" tem mais de %4 dígitos.").arg(order, what, value).arg(width)};
    // For example, "123" with a width of 8 gives "00000123".
    return stripped.rightJustified(width, u'0');
}

// Applies the same zero stripping as digits but checks nothing else. It only chooses the item
// layout, so a value that is not a number still reaches digits and fails there.
bool fits(const QString& value, int width)
{
    QString stripped = value;
    while (stripped.size() > 1 && stripped.front() == u'0')
        stripped.remove(0, 1);
    return stripped.size() <= width;
}

// Only the IDPZ of the second element of PZSLINHA counts. A missing or short list, or a second
// element that is not an object, means there is no second term.
QString secondTerm(const Json& order)
{
    auto it = order.find("PZSLINHA");
    if (it == order.end() || !it->is_array() || it->size() < 2 || !(*it)[1].is_object())
        return {};
    return memberText((*it)[1], "IDPZ");
}

void appendOrder(QStringList& lines, const Json& order)
{
    if (!order.is_object())
        throw ConversionError{QStringLiteral("O arquivo de pedidos tem um pedido que não é um objeto.")};
    const QString number = memberText(order, "NRPEDCLI");
    if (number.isEmpty())
        throw ConversionError{QStringLiteral("O arquivo de pedidos tem um pedido sem número (NRPEDCLI).")};

    // The layout is "1", then 8, 8, two blanks and 6. CDCLI 123, IDCOND 1 and IDPZ 30 give
    // "100000123" "00000001" "  " "000030", with the term in columns 20-25.
    QString header = u'1' + digits(memberText(order, "CDCLI"), 8, QStringLiteral("cliente"), number)
                     + digits(memberText(order, "IDCOND"), 8, QStringLiteral("condição"), number) + QStringLiteral("  ")
                     + digits(memberText(order, "IDPZ"), 6, QStringLiteral("prazo"), number);
    const QString second = secondTerm(order);
    if (!second.isEmpty())
        header += QStringLiteral("@@") + digits(second, 6, QStringLiteral("segundo prazo"), number);
    lines << header;
    // The number is written as trimmed text, with no width or digit check.
    lines << u'2' + number;
    lines << u'3' + digits(memberText(order, "CDFIL"), 10, QStringLiteral("filial"), number);
    // Tessora's own orders are stored already: "4@" right after the branch tells the import of
    // converted orders to leave them (and what follows) alone.
    lines << QStringLiteral("4@") + number;

    // Counts the item lines written. With no ITENS member the order still gets a trailer of
    // "800000".
    int count = 0;
    auto items = order.find("ITENS");
    if (items != order.end()) {
        if (!items->is_array())
            throw ConversionError{QStringLiteral("Pedido %1: ITENS não é uma lista.").arg(number)};
        for (const Json& item : *items) {
            if (!item.is_object())
                throw ConversionError{QStringLiteral("Pedido %1: um item não é um objeto.").arg(number)};
            const QString product = memberText(item, "CDPROD");
            const QString quantity = memberText(item, "QTDE");
            QString line;
            // The short layout needs both values to fit. Product "1001" with quantity "4" gives
            // "7" "0000001001" "00004" "1001      ".
            if (fits(product, 10) && fits(quantity, 5)) {
                line = u'7' + digits(product, 10, QStringLiteral("produto"), number)
                       + digits(quantity, 5, QStringLiteral("quantidade"), number) + product.leftJustified(10, u' ');
            } else {
                // The wide layout uses widths of 13 and 7; values longer than those still throw.
                line = u'7' + digits(product, 13, QStringLiteral("produto"), number)
                       + digits(quantity, 7, QStringLiteral("quantidade"), number) + QStringLiteral("TCP1");
            }
            const QString kit = memberText(item, "CDKIT");
            // A kit of "-1" means none. The kit is right-aligned in 10 columns, and anything
            // longer keeps only its last 10 characters.
            if (!kit.isEmpty() && kit != u"-1")
                line += QStringLiteral("KIT") + kit.rightJustified(10, u' ').right(10);
            const QString bonus = memberText(item, "BONIF");
            // Only the first character of BONIF is written.
            if (!bonus.isEmpty())
                line += QStringLiteral("BON") + bonus.left(1);
            lines << line;
            ++count;
        }
    }
    // Padded to 5 digits. rightJustified never truncates, so a count above 99999 makes the line
    // longer.
    lines << u'8' + QString::number(count).rightJustified(5, u'0');
}

// A wildcard counts only in the file name. A mask lists the matching entries of its folder, and a
// plain name must resolve to a regular file. Either way, no match gives an empty list.
QStringList matchingFiles(const QString& orderFiles)
{
    const QFileInfo info(orderFiles);
    const QString name = info.fileName();
    if (name.contains(u'*') || name.contains(u'?')) {
        QStringList files;
        const QString folder = info.absolutePath();
        for (const QString& entry : platform::os::Paths::list(folder, name))
            files << folder + u'/' + entry;
        return files;
    }
    const QString folder = info.absolutePath();
    const QString found = platform::os::Paths::findEntry(folder, name);
    if (found.isEmpty() || !QFileInfo(folder + u'/' + found).isFile())
        return {};
    return {folder + u'/' + found};
}

} // namespace

Result<QByteArray> convertOrderJson(QByteArrayView document)
{
    // The bytes are decoded from the code page and re-encoded as UTF-8 for the parser. With
    // exceptions off, bad JSON gives a discarded value instead of throwing.
    const QByteArray utf8 = platform::os::CodePage::decode(document).toUtf8();
    Json parsed = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    // An empty array is valid and yields an empty output.
    if (parsed.is_discarded() || !parsed.is_array())
        return Result<QByteArray>::failure(QStringLiteral("O arquivo de pedidos não é uma lista JSON de pedidos."));
    QStringList lines;
    try {
        for (const Json& order : parsed)
            appendOrder(lines, order);
    } catch (const ConversionError& e) {
        return Result<QByteArray>::failure(e.text);
    }
    // Each line is encoded back to the code page and ended with CR LF.
    QByteArray out;
    for (const QString& line : lines)
        out += platform::os::CodePage::encode(line) + "\r\n";
    return out;
}

Status convertOrders(const ConvertRequest& request)
{
    // When nothing matches, the call succeeds and writes nothing; the entry point then returns 1.
    const QStringList files = matchingFiles(request.orderFiles);
    if (files.isEmpty())
        return {};

    QByteArray converted;
    QString consumed;
    // Any failure inside this loop returns before either file is written.
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Status::failure(QStringLiteral("Não foi possível ler o arquivo de pedidos %1: %2").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        // A plain byte search: a file with no "NRPEDCLI" anywhere is taken as another program's
        // file, and the message depends on whether the standard code is in use.
        if (!bytes.contains("NRPEDCLI")) {
            const QString code = request.dllFunc.trimmed().toUpper();
            if (code.isEmpty() || code == StandardCode)
                return Status::failure(QStringLiteral("O arquivo %1 não é um arquivo de pedidos do programa padrão.").arg(path));
            return Status::failure(QStringLiteral("A conversão de pedidos \"%1\" não é suportada por esta biblioteca.").arg(code));
        }
        Result<QByteArray> one = convertOrderJson(bytes);
        if (!one)
            return Status::failure(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), one.error()));
        converted += one.value();
        // Every path is followed by "|", including the last one: "a|b|".
        consumed += path + u'|';
    }

    // The target is written before the list, so a failure writing the list leaves the target
    // already replaced.
    if (Status written = platform::os::ReplacingFile::writeWhole(request.target, converted); !written)
        return written;
    if (!request.listFile.isEmpty()) {
        if (Status listed = platform::os::ReplacingFile::writeWhole(request.listFile, platform::os::CodePage::encode(consumed)); !listed)
            return listed;
    }
    return {};
}

} // namespace plugins::convert
