#include "orders/manager/ReturnView.h"

#include "orders/manager/ReturnFiles.h"

#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace orders {

using platform::os::Paths;
using platform::os::Result;

namespace {

using PageResult = Result<std::optional<ReturnView::Shown>>;

} // namespace

QString ReturnView::decode(const QByteArray& bytes)
{
    // A byte order mark, or a character set the markup declares near its top (Qt answers UTF-8
    // for a page that declares none, so it is asked only when one is declared).
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding && bytes.left(1024).toLower().contains("charset"))
        encoding = QStringConverter::encodingForHtml(bytes);
    // Latin-1, which servers declare for it, and every set Qt does not know read as the
    // system's code page, as does a page that declares nothing.
    if (!encoding || *encoding == QStringConverter::Latin1 || *encoding == QStringConverter::System)
        return platform::os::CodePage::decode(bytes);
    QStringDecoder decoder(*encoding);
    return decoder(bytes);
}

QString ReturnView::orderNumber(const OrderListRow& row)
{
    return row.PEDORIGINA.trimmed().isEmpty() ? row.order.ID : row.PEDORIGINA;
}

QString ReturnView::orderBlock(const QStringList& lines, const QString& number)
{
    const QString opening = QStringLiteral(" numero='") + number + QStringLiteral("' cli");
    qsizetype start = -1;
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (start < 0 && lines[i].contains(u"<pedidos fatura") && lines[i].contains(opening))
            start = i;
        if (start >= 0 && lines[i].contains(u"</pedidos>")) {
            end = i;
            break;
        }
    }
    if (start < 0)
        start = 0;
    if (end < 0)
        end = lines.size() - 1;
    return lines.mid(start, end - start + 1).join(QStringLiteral("\r\n"));
}

PageResult ReturnView::readPage(const OrderListRow& row)
{
    const QString name = returnPageFile(row.returnPage());
    if (name.isEmpty())
        return std::optional<Shown>();
    const QFileInfo page(Paths::resolve(name));
    if (!page.isFile())
        return std::optional<Shown>();
    QFile file(page.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return PageResult::failure(QStringLiteral("O retorno \"%1\" não pôde ser lido: %2").arg(row.returnPage().trimmed(), file.errorString()));
    return std::optional<Shown>(Shown{decode(file.readAll()), page.absolutePath()});
}

PageResult ReturnView::wholeReturnPage(const OrderListRow& row)
{
    PageResult page = readPage(row);
    if (page && page.value())
        m_returnShown = true;
    return page;
}

PageResult ReturnView::returnBlockOfOrder(const OrderListRow& row) const
{
    PageResult page = readPage(row);
    if (!page || !page.value())
        return page;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = page.value()->html.split(lineBreak);
    // A last line break ends the last line; it opens no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    page.value()->html = orderBlock(lines, orderNumber(row));
    return page;
}

} // namespace orders
