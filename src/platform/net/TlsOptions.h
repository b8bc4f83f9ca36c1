#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace platform::net {

enum class TlsVersion { Tls1_0, Tls1_1, Tls1_2, Tls1_3 };

// "1.0", "1.1", "1.2", "1.3" (also with a "TLS" or "TLSv" in front, any letter case).
std::optional<TlsVersion> parseTlsVersion(QStringView text);

// How a client connection is secured. The server's certificate chain and its name (or address)
// are always verified; nothing here can switch that off. What a deployment may change is where
// the trusted roots come from and, for an old server, the lowest protocol version accepted.
struct TlsOptions
{
    // PEM file of trusted root certificates; empty: the system's trusted roots.
    QString caFile;
    TlsVersion minimumVersion = TlsVersion::Tls1_2;
    int connectTimeoutMs = 30000;
};

} // namespace platform::net
