#pragma once

#include "tools/standin/TestCertificates.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace standin {

// One accepted TLS connection, blocking, every wait bounded by the socket time-outs.
class ServerConnection
{
public:
    ServerConnection(SSL* ssl, int fd);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // One call sends the bytes as one TLS record (up to 16 KB each).
    bool write(QByteArrayView bytes);
    bool writeLine(QByteArrayView line);
    // A line without its CR LF; nothing at the end of the connection or on an error.
    std::optional<QByteArray> readLine();
    bool readBytes(qint64 count, const std::function<bool(QByteArrayView)>& sink);
    // Waits until the peer closes the connection or the time is up, reading nothing.
    void waitClosed(int milliseconds);
    void close();

private:
    bool fill();
    SSL* m_ssl;
    int m_fd;
    QByteArray m_buffer;
};

// A TLS server on 127.0.0.1 only.
class TlsServer
{
public:
    // With tls10Only the server speaks TLS 1.0 and nothing later, as an old server would.
    TlsServer(const Credential& credential, bool tls10Only);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // Listens on the port (0: any free one) and returns the port.
    quint16 listen(quint16 port);
    // Waits for a connection; -1 when none came in time.
    int acceptSocket(int timeoutMs);
    // Completes the handshake on an accepted socket; nothing when it fails.
    std::unique_ptr<ServerConnection> handshake(int fd);

private:
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
};

} // namespace standin
