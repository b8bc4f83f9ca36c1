/*
 * Wraps OpenSSL into a blocking TLS server on the loopback address. TlsServer owns the SSL_CTX
 * holding the certificate and key, plus the listening socket, and hands out ServerConnection
 * objects that each own one SSL and its socket. The calls go in order: listen, then acceptSocket
 * for a raw socket, then handshake on that socket; a failed handshake closes it. ServerConnection
 * keeps decrypted input in m_buffer, so readLine and readBytes share whatever the other left over.
 * Each blocking read or write is bounded by the 30-second socket time-outs set at accept.
 */
#include "tools/standin/TlsServer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace standin {

namespace {
// Applied to both receiving and sending, so a silent peer makes a TLS read or write fail rather
// than block.
constexpr int socketTimeoutSeconds = 30;
}

ServerConnection::ServerConnection(SSL* ssl, int fd) : m_ssl(ssl), m_fd(fd) {}

ServerConnection::~ServerConnection() { close(); }

// Both handles are reset, so a second call, or the destructor after an explicit close, does
// nothing. SSL_shutdown sends close_notify without waiting for the peer's reply.
void ServerConnection::close()
{
    if (m_ssl) {
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ServerConnection::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    // Loops until every byte is written; a close() in between ends the loop with false.
    while (m_ssl && done < bytes.size()) {
        size_t written = 0;
        if (SSL_write_ex(m_ssl, bytes.data() + done, size_t(bytes.size() - done), &written) != 1)
            return false;
        done += qsizetype(written);
    }
    // An empty view on an open connection succeeds without sending anything.
    return m_ssl != nullptr;
}

bool ServerConnection::writeLine(QByteArrayView line)
{
    // The copy puts CR LF into the same write call as the line.
    QByteArray bytes(line.data(), line.size());
    bytes += "\r\n";
    return write(bytes);
}

// Appends at most 64 KB per call; false on close, error or time-out.
bool ServerConnection::fill()
{
    if (!m_ssl)
        return false;
    char chunk[64 * 1024];
    size_t got = 0;
    if (SSL_read_ex(m_ssl, chunk, sizeof chunk, &got) != 1)
        return false;
    m_buffer.append(chunk, qsizetype(got));
    return true;
}

std::optional<QByteArray> ServerConnection::readLine()
{
    for (;;) {
        // Lines end at LF and a preceding CR is dropped, so "A\r\n" and "A\n" both yield "A".
        const qsizetype at = m_buffer.indexOf('\n');
        if (at >= 0) {
            QByteArray line = m_buffer.left(at);
            m_buffer.remove(0, at + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        // More than 1 MB buffered without a newline ends the read, which bounds the memory a peer
        // can fill.
        if (m_buffer.size() > 1024 * 1024 || !fill())
            return std::nullopt;
    }
}

// Hands the sink slices that never exceed the remaining count, taking first what readLine left
// buffered: a count of 10 with 4 bytes buffered gives a 4-byte slice, then a fill. A false from
// the sink stops with that slice still in the buffer.
bool ServerConnection::readBytes(qint64 count, const std::function<bool(QByteArrayView)>& sink)
{
    while (count > 0) {
        if (m_buffer.isEmpty() && !fill())
            return false;
        const qsizetype take = qsizetype(std::min<qint64>(count, m_buffer.size()));
        if (!sink(QByteArrayView(m_buffer.constData(), take)))
            return false;
        m_buffer.remove(0, take);
        count -= take;
    }
    return true;
}

// Polls in 50 ms steps, so the wait is effectively rounded up to a multiple of 50. Returns once
// recv reports close or error; bytes that arrive are read raw off the socket, below TLS, and
// thrown away.
void ServerConnection::waitClosed(int milliseconds)
{
    if (m_fd < 0)
        return;
    for (int waited = 0; waited < milliseconds; waited += 50) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char byte;
            if (::recv(m_fd, &byte, 1, MSG_PEEK) <= 0)
                return;
            // The client still talks: drain what it sends, TLS records included.
            char sink[4096];
            if (::recv(m_fd, sink, sizeof sink, 0) <= 0)
                return;
        }
    }
}

TlsServer::TlsServer(const Credential& credential, bool tls10Only)
{
    // Ignoring SIGPIPE process-wide turns a write to a socket the client closed into a failed
    // write rather than the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    m_ctx = SSL_CTX_new(TLS_server_method());
    if (!m_ctx)
        throw std::runtime_error("SSL_CTX_new");
    if (tls10Only) {
        // Security level 0 admits the older algorithms TLS 1.0 needs, which higher levels may
        // refuse.
        SSL_CTX_set_security_level(m_ctx, 0);
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(m_ctx, TLS1_VERSION);
    } else {
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    }
    BIO* certBio = BIO_new_mem_buf(credential.certificate.constData(), int(credential.certificate.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO* keyBio = BIO_new_mem_buf(credential.key.constData(), int(credential.key.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    // The context takes its own references to the certificate and key, so the local ones are freed
    // on both paths; both free functions accept null.
    const bool ok = cert && key && SSL_CTX_use_certificate(m_ctx, cert) == 1 && SSL_CTX_use_PrivateKey(m_ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok)
        throw std::runtime_error("the server's certificate or key cannot be used");
}

TlsServer::~TlsServer()
{
    if (m_listen >= 0)
        ::close(m_listen);
    SSL_CTX_free(m_ctx);
}

quint16 TlsServer::listen(quint16 port)
{
    // Binding to INADDR_LOOPBACK keeps other hosts out; SO_REUSEADDR lets a restarted server bind
    // a port still in TIME_WAIT.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // Reads back the port the kernel picked when port was 0.
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int TlsServer::acceptSocket(int timeoutMs)
{
    pollfd p{m_listen, POLLIN, 0};
    // A time-out and a poll error both give -1, as does a failed accept.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        timeval limit{socketTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    return fd;
}

std::unique_ptr<ServerConnection> TlsServer::handshake(int fd)
{
    // The SSL is bound to the socket. From here on either ServerConnection owns both, or both are
    // released. ERR_clear_error drops the queued errors so they do not show up in a later OpenSSL
    // call.
    SSL* ssl = SSL_new(m_ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        ERR_clear_error();
        SSL_free(ssl);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ServerConnection>(ssl, fd);
}

} // namespace standin
