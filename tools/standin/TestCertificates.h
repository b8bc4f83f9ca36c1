#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace standin {

// A key and its certificate, both PEM.
struct Credential
{
    QByteArray certificate;
    QByteArray key;
};

// Certificates for a server that exists only for tests and demonstrations: a root of its own,
// and server certificates issued by it (or by any other root made here).
class TestCertificates
{
public:
    // A self-signed root, valid from an hour ago for ten years.
    static Credential makeAuthority(const QString& commonName);
    // A server certificate for the given names ("127.0.0.1" and other addresses become IP
    // names, anything else DNS names), signed by the authority, valid from notBeforeDays to
    // notAfterDays counted from now (negative: in the past).
    static Credential makeServer(const Credential& authority, const QStringList& names,
                                 int notBeforeDays = -1, int notAfterDays = 365);
    // Writes a PEM text to a file (mode 0600 for keys). False on failure.
    static bool save(const QString& path, const QByteArray& pem);
};

} // namespace standin
