/*
 * Serializes orders into the JSON text of the order file. It builds the text as a list of
 * fragments, and each fragment becomes one encoded line. Every member value is written as a JSON
 * string escaped by escaped. member prefixes a comma except on an object's first member. The
 * directives choose the per-line terms of an order, the optional item members, and whether prices
 * and discounts go plain or enciphered.
 */
#include "orders/transmission/OrderJson.h"

#include "core/directives/TDiretivas.h"
#include "platform/os/CodePage.h"
#include "platform/os/Formats.h"

#include <QStringList>

namespace orders {

namespace {

QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        // Quote, backslash and the three common control characters get their short JSON escapes.
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString member(const char* key, const QString& value, bool first = false)
{
    // For example, member("QTDE", "2,5") gives ,"QTDE":"2,5". The key is not escaped, so keys must
    // be plain ASCII without quotes.
    return (first ? QString() : QStringLiteral(",")) + u'"' + QLatin1String(key) + QStringLiteral("\":\"") + escaped(value)
           + u'"';
}

using core::isSOrO;

} // namespace

QByteArray buildOrderJson(const QVector<OrderJsonOrder>& orders, const core::TDiretivas& d)
{
    QStringList lines{QStringLiteral("[")};
    bool firstOrder = true;
    for (const OrderJsonOrder& o : orders) {
        // Every object after the first starts with a comma on its own line.
        lines << (firstOrder ? QStringLiteral("{") : QStringLiteral(",{"));
        firstOrder = false;
        lines << member("NRPEDCLI", o.ID, true) << member("CDCLI", o.CLIENTE) << member("CDFIL", o.CODDESTINO)
              << member("IDCOND", o.FATURAMENT) << member("IDPZ", o.PRAZO) << member("OBS", o.OBSNFE)
              << member("DTHRPEDDIGIT", o.DTCRIACAO.isValid() ? platform::os::Formats::dateTime(o.DTCRIACAO) : QString())
              << member("LAYOUT", QStringLiteral("1"));
        if (isSOrO(d.PRAZO_LINHA)) {
            lines << QStringLiteral(",\"PZSLINHA\":") << QStringLiteral("[") << QStringLiteral("{") << member("IDPZ", o.PRAZO, true)
                  << member("CDLINHA", QStringLiteral("1")) << QStringLiteral("}") << QStringLiteral(",{")
                  << member("IDPZ", o.PRAZO2, true) << member("CDLINHA", QStringLiteral("2")) << QStringLiteral("}")
                  << QStringLiteral("]");
        }
        lines << QStringLiteral(",\"ITENS\":") << QStringLiteral("[");
        bool firstItem = true;
        // With enciphered prices, CPRECO and CDESC are sent in place of PRECO and DESC, under
        // different member names.
        const bool plain = !d.pricesEnciphered();
        for (const OrderJsonItem& i : o.items) {
            lines << (firstItem ? QStringLiteral("{") : QStringLiteral(",{"));
            firstItem = false;
            lines << member("CDPROD", i.CD_PROD, true);
            if (d.GRAVA_COND_ITEM == u"S")
                lines << member("IDCOND", i.ID_COND_ORIG);
            lines << member("QTDE", i.QTDE);
            if (d.GRAVA_INFO_VR == u"S")
                lines << (plain ? member("PRECO", i.PRECO) : member("CPRECO", i.CPRECO));
            if (d.GRAVA_INFO_DESC == u"S")
                lines << (plain ? member("DESC", i.DESCONTO) : member("CDESC", i.CDESCONTO));
            if (d.TIPO_UNID_PROD == u"M")
                lines << member("UNID", i.UNIDADE);
            if (d.SEPARA_LINHA == u"S")
                lines << member("CDLINHA", i.CDLINHA);
            // TPPROD is written as "0" for every item.
            lines << member("TPPROD", QStringLiteral("0"));
            if (isSOrO(d.USA_KIT))
                lines << member("CDKIT", i.CD_KIT) << member("BONIF", i.BONIFICADO);
            if (d.GRAVA_INFO_ST == u"S")
                lines << member("ST", i.ST);
            lines << QStringLiteral("}");
        }
        lines << QStringLiteral("]") << QStringLiteral("}");
    }
    lines << QStringLiteral("]");
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::os::CodePage::encode(line) + "\r\n";
    return bytes;
}

} // namespace orders
