/*
 * Builds the paths under RETORNOS of an order's return page and shortage list from its stored
 * name, refusing a name that is blank or not a bare file name.
 */
#include "orders/manager/ReturnFiles.h"

#include "platform/os/Paths.h"

namespace orders {

namespace {

QString bareName(const QString& arquivo)
{
    const QString name = arquivo.trimmed();
    return !name.isEmpty() && platform::os::Paths::isBareName(name) ? name : QString();
}

} // namespace

QString returnPageFile(const QString& arquivo)
{
    const QString name = bareName(arquivo);
    return name.isEmpty() ? QString() : QStringLiteral("RETORNOS\\") + name;
}

QString shortageListFile(const QString& arquivo)
{
    QString name = bareName(arquivo);
    if (name.isEmpty())
        return {};
    // Only the first R and the first HTM change, either case: R123.HTM becomes F123.HTM, then
    // F123.txt.
    if (const qsizetype r = name.indexOf(u'R', 0, Qt::CaseInsensitive); r >= 0)
        name.replace(r, 1, u'F');
    if (const qsizetype htm = name.indexOf(u"HTM", 0, Qt::CaseInsensitive); htm >= 0)
        name.replace(htm, 3, QStringLiteral("txt"));
    return QStringLiteral("RETORNOS\\") + name;
}

} // namespace orders
