/*
 * Parses a minimum TLS version: the text is trimmed and lowercased, and a "tlsv" or "tls" prefix
 * is dropped along with the spaces after it. "1" counts as 1.0, and anything else gives nullopt.
 */
#include "platform/net/TlsOptions.h"

namespace platform::net {

std::optional<TlsVersion> parseTlsVersion(QStringView text)
{
    QString t = text.trimmed().toString().toLower();
    // "tlsv" is tested first, so "TLSv1.2" does not keep a stray "v".
    if (t.startsWith(u"tlsv"))
        t.remove(0, 4);
    else if (t.startsWith(u"tls"))
        t.remove(0, 3);
    t = t.trimmed();
    if (t == u"1.0" || t == u"1")
        return TlsVersion::Tls1_0;
    if (t == u"1.1")
        return TlsVersion::Tls1_1;
    if (t == u"1.2")
        return TlsVersion::Tls1_2;
    if (t == u"1.3")
        return TlsVersion::Tls1_3;
    return std::nullopt;
}

} // namespace platform::net
