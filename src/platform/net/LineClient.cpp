/*
 * Implements the blocking TLS line client with OpenSSL over a non-blocking POSIX socket. connect
 * resolves the host, tries each address under the connect time-out, then sets up certificate and
 * name checks and runs the handshake. Every TLS call goes through Impl::drive, which repeats the
 * call while OpenSSL asks to wait; Impl::waitReady polls in 20 ms slices and runs the idle hook
 * between them. Incoming bytes collect in Impl::buffer, with pos marking how far they have been
 * consumed: readLine and waitFor scan it and call fill for more, while readBytes empties it first
 * and then reads straight into Impl::block. Failures while connected go through close, which drops
 * the SSL objects, the socket and any buffered bytes.
 */
#include "platform/net/LineClient.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform::net {

using platform::os::Result;
using platform::os::Status;

namespace {

// How often a wait hands control to the idle hook.
constexpr int idleSliceMs = 20;
// 256 KiB: how much each fill asks TLS for at once, and the size of the block that counted reads
// use.
constexpr qsizetype readChunk = 256 * 1024;

// The reasons of the queued errors, for the caller that tells them apart.
thread_local std::vector<int> lastReasons;

// Empties OpenSSL's per-thread error queue into one text joined by "; ". It also keeps each
// entry's reason code in lastReasons, so that connect can tell a refused protocol version apart
// after the handshake. Because the queue is emptied, a second call right after returns an empty
// text.
QString sslErrors()
{
    QStringList texts;
    lastReasons.clear();
    // ERR_get_error returns 0 once the queue is empty, which ends the loop.
    while (const unsigned long code = ERR_get_error()) {
        lastReasons.push_back(ERR_GET_REASON(code));
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        texts << QString::fromLatin1(text);
    }
    return texts.join(QStringLiteral("; "));
}

// Maps the option to OpenSSL's version constant; any value outside the four cases falls back to
// TLS 1.2.
int protocolVersion(TlsVersion version)
{
    switch (version) {
    case TlsVersion::Tls1_0: return TLS1_VERSION;
    case TlsVersion::Tls1_1: return TLS1_1_VERSION;
    case TlsVersion::Tls1_2: return TLS1_2_VERSION;
    case TlsVersion::Tls1_3: return TLS1_3_VERSION;
    }
    return TLS1_2_VERSION;
}

// Decides whether host is a literal IPv4 or IPv6 address; connect then checks the certificate's
// address instead of sending a server name. The buffer is sized for an IPv6 address, which also
// fits IPv4.
bool isAddress(const QByteArray& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.constData(), buffer) == 1 || inet_pton(AF_INET6, host.constData(), buffer) == 1;
}

// Sets SIGPIPE to ignored for the whole process. call_once makes this happen a single time, even
// when several threads connect at once, and nothing here restores the old handler.
void ignoreBrokenPipes()
{
    // A write to a connection the server has closed must fail as an error, not end the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// Deleters that let unique_ptr release the context and the connection with OpenSSL's own free
// functions.
struct CtxFree { void operator()(SSL_CTX* c) const { SSL_CTX_free(c); } };
struct SslFree { void operator()(SSL* s) const { SSL_free(s); } };

} // namespace

// The state of one connection: the OpenSSL objects, the socket, the line buffer and the timing of
// the call under way.
struct LineClient::Impl
{
    std::unique_ptr<SSL_CTX, CtxFree> ctx;
    // Non-null exactly while connected; isConnected and every read and write test it.
    std::unique_ptr<SSL, SslFree> ssl;
    // The socket descriptor, or -1; close shuts it itself after the SSL object is gone.
    int fd = -1;
    // About 1000 s until setReadTimeout sets another value.
    int readTimeoutMs = 999999;
    ConnectFault connectFault = ConnectFault::None;
    IdleHook idle;
    // Points at drive's local clock, and only while drive runs; waitingMs reads it.
    const QElapsedTimer* waiting = nullptr; // the clock of the TLS call under way
    QByteArray buffer;
    // The bytes from pos to the end of buffer have not been consumed yet.
    qsizetype pos = 0;
    // Counted reads go straight from TLS into this block, not through the line buffer.
    std::vector<char> block = std::vector<char>(size_t(readChunk));
    // The idle hook runs at least this often while a call waits, and not much more often
    // while data flows.
    QElapsedTimer sinceIdle;

    // Destruction sends no close notice.
    ~Impl() { close(false); }

    // Releases the SSL object before its context and before closing the socket it uses. The buffer
    // is cleared, so bytes from one connection never show up in reads on the next.
    void close(bool notify)
    {
        if (ssl && notify)
            SSL_shutdown(ssl.get());
        ssl.reset();
        ctx.reset();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        buffer.clear();
        pos = 0;
    }

    // Closes first, so that every caller returning this failure leaves the connection closed.
    Status fail(const QString& text)
    {
        close(false);
        return Status::failure(text);
    }

    // Waits until the socket is ready for `events`, at most until the deadline. The idle hook
    // runs between slices of the wait.
    Status waitReady(short events, const QElapsedTimer& clock, qint64 limitMs)
    {
        // Each pass polls for at most one slice and then runs the hook, until the socket is ready
        // or the deadline passes.
        for (;;) {
            // The deadline counts from the clock the caller started, so every wait within one
            // drive or connect shares it. For example, with a 30000 ms limit and 29990 ms gone,
            // this poll waits at most 10 ms.
            const qint64 left = limitMs - clock.elapsed();
            if (left <= 0)
                return Status::failure(QStringLiteral("tempo de espera esgotado"));
            pollfd p{fd, events, 0};
            const int ready = ::poll(&p, 1, int(std::min<qint64>(left, idleSliceMs)));
            // EINTR is taken as "nothing ready yet", and the loop polls again.
            if (ready < 0 && errno != EINTR)
                return Status::failure(QString::fromLocal8Bit(std::strerror(errno)));
            // The hook runs after an empty slice, on its first use, or once 20 ms have passed
            // since it last ran. This keeps it running while data flows, without running it on
            // every poll.
            if (idle && (ready == 0 || !sinceIdle.isValid() || sinceIdle.elapsed() >= idleSliceMs)) {
                sinceIdle.start();
                if (!idle())
                    return Status::failure(QStringLiteral("operação interrompida"));
            }
            // Any returned event, an error or a hang-up included, ends the wait; the next TLS call
            // then reports what happened.
            if (ready > 0)
                return {};
        }
    }

    // Runs one TLS call until it stops asking to wait. `call` returns the SSL_* result (1 done).
    template<typename Call>
    Status drive(Call call, const char* what, qint64 limitMs)
    {
        // A fresh clock for each drive, so the limit bounds one TLS call, not a whole read or
        // write.
        QElapsedTimer clock;
        clock.start();
        waiting = &clock;
        // Clears the published clock on every return path.
        const auto done = qScopeGuard([this] { waiting = nullptr; });
        for (;;) {
            // SSL_get_error reads the thread's error queue, so it must hold only what this call
            // left there.
            ERR_clear_error();
            const int r = call();
            if (r == 1)
                return {};
            const int error = SSL_get_error(ssl.get(), r);
            // A read may have to wait for the socket to be writable and a write for it to be
            // readable, so the event to wait for follows the error, not the call.
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                const Status ready = waitReady(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, clock, limitMs);
                if (!ready)
                    return ready;
                continue;
            }
            // The server sent a TLS close notice.
            if (error == SSL_ERROR_ZERO_RETURN)
                return Status::failure(QStringLiteral("conexão encerrada pelo servidor"));
            // For SSL_ERROR_SYSCALL, queued OpenSSL errors come first, then errno. An errno of 0
            // means the peer closed the socket without a close notice.
            if (error == SSL_ERROR_SYSCALL) {
                const QString queued = sslErrors();
                if (!queued.isEmpty())
                    return Status::failure(queued);
                return Status::failure(errno ? QString::fromLocal8Bit(std::strerror(errno))
                                             : QStringLiteral("conexão encerrada pelo servidor"));
            }
            // Other errors are prefixed with `what`, for example "leitura: ...", or carry the bare
            // error number when the queue is empty.
            const QString queued = sslErrors();
            return Status::failure(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                   queued.isEmpty() ? QStringLiteral("erro TLS %1").arg(error) : queued));
        }
    }

    // Appends what arrives next to the buffer.
    Status fill()
    {
        if (!ssl)
            return Status::failure(QStringLiteral("não conectado"));
        // When everything has been consumed, the buffer is emptied in place. Otherwise the
        // consumed prefix is removed only once it exceeds readChunk; for example, with 300 KiB
        // consumed out of 310 KiB, the front 300 KiB go and pos returns to 0. This keeps the
        // copying occasional.
        if (pos > 0 && pos == buffer.size()) {
            buffer.resize(0);  // keeps the allocation for the next read
            pos = 0;
        } else if (pos > readChunk) {
            buffer.remove(0, pos);
            pos = 0;
        }
        const qsizetype old = buffer.size();
        // The buffer grows by a whole chunk for TLS to read into, and is then cut back to what
        // actually arrived, even when the read failed.
        buffer.resize(old + readChunk);
        size_t got = 0;
        const Status read = drive([&] { return SSL_read_ex(ssl.get(), buffer.data() + old, size_t(readChunk), &got); },
                                  "leitura", readTimeoutMs);
        buffer.resize(old + qsizetype(got));
        if (!read)
            return fail(read.error());
        return {};
    }

    qsizetype available() const { return buffer.size() - pos; }
};

// Starts unconnected, with connectFault at None.
LineClient::LineClient() : m_impl(std::make_unique<Impl>()) {}
LineClient::~LineClient() = default;

bool LineClient::isConnected() const { return m_impl->ssl != nullptr; }

LineClient::ConnectFault LineClient::connectFault() const { return m_impl->connectFault; }

void LineClient::disconnect() { m_impl->close(true); }

// Values below 1 become 1; for example, 0 or -5 gives 1 ms.
void LineClient::setReadTimeout(int milliseconds) { m_impl->readTimeoutMs = std::max(1, milliseconds); }
int LineClient::readTimeout() const { return m_impl->readTimeoutMs; }
void LineClient::setIdleHook(IdleHook hook) { m_impl->idle = std::move(hook); }
qint64 LineClient::waitingMs() const { return m_impl->waiting ? m_impl->waiting->elapsed() : 0; }

// Closes any earlier connection, resolves the host, connects the first address that answers, then
// builds the TLS context and runs the handshake. connectFault moves from Unreachable to Handshake
// once the socket is up, and returns to None only on success.
Status LineClient::connect(const QString& host, quint16 port, const TlsOptions& options)
{
    ignoreBrokenPipes();
    Impl& d = *m_impl;
    d.close(false);
    d.connectFault = ConnectFault::Unreachable;
    // Surrounding spaces are ignored; a host that is empty after trimming fails at once.
    const QByteArray hostBytes = host.trimmed().toUtf8();
    if (hostBytes.isEmpty())
        return Status::failure(QStringLiteral("endereço do servidor vazio"));

    // One clock for the socket connects and the handshake, so connectTimeoutMs bounds both
    // together, across every address tried.
    QElapsedTimer clock;
    clock.start();

    // AF_UNSPEC returns both IPv4 and IPv6 addresses, in the resolver's order.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int r = ::getaddrinfo(hostBytes.constData(), service.constData(), &hints, &found); r != 0)
        return Status::failure(QStringLiteral("%1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(r))));
    QString lastError;
    // The loop stops at the first address whose socket connects, which leaves d.fd set.
    for (addrinfo* a = found; a && d.fd < 0; a = a->ai_next) {
        // Non-blocking, so connect returns at once and the wait stays under the time-out and the
        // idle hook.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        d.fd = fd;
        // EINPROGRESS means the connection is still under way; writability marks its end, and
        // SO_ERROR then tells whether it succeeded.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            Status ready = errno == EINPROGRESS ? d.waitReady(POLLOUT, clock, options.connectTimeoutMs)
                                                : Status::failure(QString::fromLocal8Bit(std::strerror(errno)));
            if (ready) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0)
                    ready = Status::failure(QString::fromLocal8Bit(std::strerror(error)));
            }
            // The socket is closed and the error kept, and the next address is tried; only the
            // last error is reported, as in "host:443: Connection refused".
            if (!ready) {
                lastError = ready.error();
                ::close(fd);
                d.fd = -1;
            }
        }
    }
    ::freeaddrinfo(found);
    if (d.fd < 0)
        return Status::failure(QStringLiteral("%1:%2: %3").arg(host).arg(port).arg(lastError));

    d.connectFault = ConnectFault::Handshake;
    // Leaves earlier errors out of the queue, so that sslErrors describes only the setup below.
    ERR_clear_error();
    d.ctx.reset(SSL_CTX_new(TLS_client_method()));
    if (!d.ctx)
        return d.fail(sslErrors());
    const int minimum = protocolVersion(options.minimumVersion);
    SSL_CTX_set_min_proto_version(d.ctx.get(), minimum);
    // The protocol versions before 1.2 only work with the oldest algorithms, which the default
    // security level refuses; a deployment that lowers the minimum for an old server gets them.
    if (minimum < TLS1_2_VERSION)
        SSL_CTX_set_security_level(d.ctx.get(), 0);
    // Peer verification with no callback: a chain that does not verify against the trusted roots
    // ends the handshake with a failure.
    SSL_CTX_set_verify(d.ctx.get(), SSL_VERIFY_PEER, nullptr);
    // A caFile replaces the system's roots instead of adding to them.
    if (!options.caFile.isEmpty()) {
        if (SSL_CTX_load_verify_locations(d.ctx.get(), QFile::encodeName(options.caFile).constData(), nullptr) != 1)
            return d.fail(QStringLiteral("certificados confiáveis não lidos de %1: %2").arg(options.caFile, sslErrors()));
    } else if (SSL_CTX_set_default_verify_paths(d.ctx.get()) != 1) {
        return d.fail(sslErrors());
    }
    // Lets a retried write pass the same bytes from a different address, which OpenSSL otherwise
    // rejects.
    SSL_CTX_set_mode(d.ctx.get(), SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    d.ssl.reset(SSL_new(d.ctx.get()));
    if (!d.ssl || SSL_set_fd(d.ssl.get(), d.fd) != 1)
        return d.fail(sslErrors());
    // An address literal is checked against the certificate's IP entries and sends no server name.
    if (isAddress(hostBytes)) {
        X509_VERIFY_PARAM* param = SSL_get0_param(d.ssl.get());
        if (X509_VERIFY_PARAM_set1_ip_asc(param, hostBytes.constData()) != 1)
            return d.fail(QStringLiteral("endereço inválido: %1").arg(host));
    } else {
        // A name is sent as the server name and checked against the certificate.
        if (SSL_set_tlsext_host_name(d.ssl.get(), hostBytes.constData()) != 1
            || SSL_set1_host(d.ssl.get(), hostBytes.constData()) != 1)
            return d.fail(QStringLiteral("nome de servidor inválido: %1").arg(host));
        // A wildcard must cover a whole label: "*.example.com" can match, "w*.example.com" cannot.
        SSL_set_hostflags(d.ssl.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    }
    // The handshake gets whatever time the TCP connect left, but at least 1 ms; with a 30000 ms
    // limit and 30500 ms gone, it gets 1 ms.
    const qint64 left = std::max<qint64>(1, options.connectTimeoutMs - clock.elapsed());
    // Drops reason codes from earlier calls, since a handshake that times out never calls
    // sslErrors.
    lastReasons.clear();
    const Status shaken = d.drive([&] { return SSL_connect(d.ssl.get()); }, "TLS", left);
    if (!shaken) {
        // Read before fail frees the SSL object.
        const long verify = d.ssl ? SSL_get_verify_result(d.ssl.get()) : X509_V_OK;
        const auto versionRefused = [] {
            for (const int reason : lastReasons) {
                if (reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION || reason == SSL_R_UNSUPPORTED_PROTOCOL
                    || reason == SSL_R_NO_PROTOCOLS_AVAILABLE)
                    return true;
            }
            return false;
        };
        // A refused certificate takes precedence over a refused version, and any other failure
        // counts as Handshake.
        d.connectFault = verify != X509_V_OK ? ConnectFault::Certificate
                       : versionRefused()    ? ConnectFault::ProtocolVersion
                                             : ConnectFault::Handshake;
        const QString text = verify != X509_V_OK
            ? QStringLiteral("certificado do servidor recusado: %1").arg(QString::fromLatin1(X509_verify_cert_error_string(verify)))
            : shaken.error();
        return d.fail(text);
    }
    d.connectFault = ConnectFault::None;
    return {};
}

// Sends the bytes in pieces of at most 1 MiB, each bounded by the read time-out; 2.5 MiB goes out
// as 1, 1 and 0.5 MiB. A failure closes the connection, even after part has been sent.
Status LineClient::write(QByteArrayView bytes)
{
    Impl& d = *m_impl;
    if (!d.ssl)
        return Status::failure(QStringLiteral("não conectado"));
    qsizetype done = 0;
    while (done < bytes.size()) {
        size_t written = 0;
        const auto length = size_t(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        const Status sent = d.drive([&] { return SSL_write_ex(d.ssl.get(), bytes.data() + done, length, &written); },
                                    "escrita", d.readTimeoutMs);
        if (!sent)
            return d.fail(sent.error());
        done += qsizetype(written);
    }
    return {};
}

// The line plus CR LF, sent in a single write.
Status LineClient::writeLine(QByteArrayView line)
{
    QByteArray bytes;
    bytes.reserve(line.size() + 2);
    bytes.append(line);
    bytes.append("\r\n", 2);
    return write(bytes);
}

// Returns lines ended by LF. scanned counts the unread bytes already searched, so they are not
// searched again; because it is relative to pos, it stays valid when fill moves the unread bytes
// to the front.
Result<QByteArray> LineClient::readLine(qsizetype maxLength)
{
    Impl& d = *m_impl;
    qsizetype scanned = 0;
    for (;;) {
        const qsizetype at = d.buffer.indexOf('\n', d.pos + scanned);
        if (at >= 0) {
            // The line excludes the LF, and pos moves past it.
            QByteArray line = d.buffer.mid(d.pos, at - d.pos);
            d.pos = at + 1;
            // "abc\r\n" gives "abc"; a lone "\n" gives an empty line.
            if (line.endsWith('\r'))
                line.chop(1);
            // The limit is checked after the CR is dropped, so a line of exactly maxLength bytes
            // plus CR LF passes.
            if (line.size() > maxLength) {
                d.close(false);
                return Result<QByteArray>::failure(QStringLiteral("linha longa demais"));
            }
            return line;
        }
        scanned = d.available();
        // More than maxLength + 1 bytes without an LF can no longer form a legal line, even
        // counting a final CR. With maxLength 10, twelve buffered bytes without an LF fail here
        // without reading further.
        if (scanned > maxLength + 1) {
            d.close(false);
            return Result<QByteArray>::failure(QStringLiteral("linha longa demais"));
        }
        // fill has already closed the connection when it fails.
        if (Status filled = d.fill(); !filled)
            return Result<QByteArray>::failure(filled.error());
    }
}

// Scans the stream for the marker, discarding what comes before it, and consumes the marker
// itself.
Status LineClient::waitFor(QByteArrayView marker, qint64 maxSkip)
{
    Impl& d = *m_impl;
    // An empty marker counts as found at once, and nothing is consumed.
    if (marker.isEmpty())
        return {};
    qint64 skipped = 0;
    for (;;) {
        const qsizetype at = d.buffer.indexOf(marker, d.pos);
        if (at >= 0) {
            d.pos = at + marker.size();
            return {};
        }
        // Keep the tail that may be the start of a marker split between two reads.
        const qsizetype keep = std::min<qsizetype>(d.available(), marker.size() - 1);
        skipped += d.available() - keep;
        d.pos = d.buffer.size() - keep;
        // Only the discarded bytes count toward maxSkip, not the kept tail.
        if (skipped > maxSkip)
            return d.fail(QStringLiteral("\"%1\" não recebido").arg(QString::fromLatin1(marker)));
        if (Status filled = d.fill(); !filled)
            return filled;
    }
}

// Hands exactly count bytes to the sink: first whatever the line reads left buffered, then direct
// TLS reads. Any failure, the sink's included, closes the connection.
Status LineClient::readBytes(qint64 count, const Sink& sink, const Progress& progress)
{
    Impl& d = *m_impl;
    if (count < 0)
        return d.fail(QStringLiteral("tamanho negativo"));
    // Progress first reports 0 of count, even when count is 0.
    if (progress)
        progress(0, count);
    qint64 done = 0;
    // What the line reads buffered already comes first.
    if (d.available() > 0) {
        const qsizetype take = qsizetype(std::min<qint64>(d.available(), count));
        const Status taken = sink(QByteArrayView(d.buffer.constData() + d.pos, take));
        // pos moves past the bytes given to the sink, whether or not it accepted them.
        d.pos += take;
        if (!taken)
            return d.fail(taken.error());
        done += take;
        if (progress)
            progress(done, count);
    }
    while (done < count) {
        // Checked on each pass, since a failure inside sink or progress may have closed the
        // connection.
        if (!d.ssl)
            return Status::failure(QStringLiteral("não conectado"));
        size_t got = 0;
        // Never asks for more than remains, so bytes after the counted block stay unread for later
        // line reads. For example, 600 KiB arrives in reads of at most 256, 256 and 88 KiB, and a
        // read may return less.
        const auto want = size_t(std::min<qint64>(qint64(d.block.size()), count - done));
        const Status read = d.drive([&] { return SSL_read_ex(d.ssl.get(), d.block.data(), want, &got); },
                                    "leitura", d.readTimeoutMs);
        if (!read)
            return d.fail(read.error());
        const Status taken = sink(QByteArrayView(d.block.data(), qsizetype(got)));
        if (!taken)
            return d.fail(taken.error());
        done += qint64(got);
        if (progress)
            progress(done, count);
    }
    return {};
}

} // namespace platform::net
