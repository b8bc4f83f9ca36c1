/*
 * Builds a private certificate authority and server certificates with OpenSSL, entirely in memory,
 * and returns each as PEM text. Each maker generates a P-256 key, fills a version 3 certificate
 * with a random serial, a validity window relative to now and a common name, adds extensions, then
 * signs with SHA-256. The server maker first parses the authority's PEM back into a key and
 * certificate so it can name the issuer and sign. Failures in key generation, parsing, extension
 * building, PEM writing and signing throw runtime_error through check, and the unique_ptr deleters
 * free keys, certificates and memory BIOs on that path too.
 */
#include "tools/standin/TestCertificates.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <memory>
#include <stdexcept>

namespace standin {

namespace {

// Deleters let a throwing check midway still free every OpenSSL object already made.
struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* c) const { X509_free(c); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate: ") + what);
}

// Reads everything written into the memory BIO; QByteArray copies the bytes, so the result
// outlives the BIO.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, length);
}

QByteArray keyPem(EVP_PKEY* key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // Written unencrypted (no cipher, no passphrase), which is why readKey can parse it with no
    // password callback.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key");
    return bioText(bio.get());
}

QByteArray certPem(X509* cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "pem");
    return bioText(bio.get());
}

Key readKey(const QByteArray& pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "read key");
    return key;
}

Cert readCert(const QByteArray& pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "read cert");
    return cert;
}

// Builds one extension from its configuration text such as "critical,CA:TRUE". The context names
// the issuer so values like "keyid" and "hash" can be derived from the issuer's and subject's
// keys. The extension is freed after being added because X509_add_ext stores its own copy.
void addExtension(X509* cert, X509* issuer, int nid, const QByteArray& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert newCertificate(EVP_PKEY* key, const QString& commonName, long fromSeconds, long toSeconds)
{
    Cert cert(X509_new());
    // Value 2 means X.509 version 3, which the extensions added later require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 128-bit serial positive, since DER integers are signed.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Both bounds are seconds from now; makeAuthority passes -3600, so the root is already valid
    // an hour back.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    // Length -1 lets OpenSSL measure the NUL-terminated UTF-8 text; location -1 appends the entry.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    return cert;
}

// True for IPv4 or IPv6 text; 16 bytes holds either binary form. Characters outside Latin-1 become
// '?' and fail both parses.
bool isAddress(const QString& name)
{
    unsigned char buffer[16];
    const QByteArray bytes = name.toLatin1();
    return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

} // namespace

Credential TestCertificates::makeAuthority(const QString& commonName)
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    Cert cert = newCertificate(key.get(), commonName, -3600, 10L * 365 * 86400);
    // Issuer equal to subject, with the signature below made by the same key, makes the root
    // self-signed.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");
    return {certPem(cert.get()), keyPem(key.get())};
}

Credential TestCertificates::makeServer(const Credential& authority, const QStringList& names,
                                        int notBeforeDays, int notAfterDays)
{
    const Key caKey = readKey(authority.key);
    const Cert caCert = readCert(authority.certificate);
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    // The common name is the first name, or "standin" for an empty list. Days become seconds: the
    // defaults -1 and 365 give -86400 and 31536000.
    Cert cert = newCertificate(key.get(), names.value(0, QStringLiteral("standin")),
                               long(notBeforeDays) * 86400, long(notAfterDays) * 86400);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    QStringList alt;
    for (const QString& n : names)
        alt << (isAddress(n) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + n;
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    // "keyid" copies the authority's subject key identifier, which makeAuthority sets from "hash".
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
    // An empty name list leaves the certificate without subjectAltName, so only the common name
    // names it.
    if (!alt.isEmpty())
        addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alt.join(QLatin1Char(',')).toLatin1());
    check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "sign");
    return {certPem(cert.get()), keyPem(key.get())};
}

bool TestCertificates::save(const QString& path, const QByteArray& pem)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Owner read/write only (0600) when the text holds a private key; certificates keep the
    // default mode.
    if (pem.contains("PRIVATE KEY"))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // True only when every byte was written.
    return file.write(pem) == pem.size();
}

} // namespace standin
