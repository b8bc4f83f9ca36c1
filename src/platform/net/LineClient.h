#pragma once

#include "platform/net/TlsOptions.h"
#include "platform/os/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace platform::net {

// A TLS client for a line protocol: lines ended by CR LF out, lines ended by LF in (a CR before
// the LF is dropped), markers waited for in the byte stream, and counted raw bytes.
//
// Every call blocks the calling thread, but never without end: each wait lasts at most the read
// time-out without a single byte arriving (or the connect time-out), and while it waits the idle
// hook runs every few milliseconds, so a window can keep painting and a user can abort the call
// (the hook returns false). Any failure leaves the connection closed.
class LineClient
{
public:
    // Called while a call waits; false aborts the call.
    using IdleHook = std::function<bool()>;
    // Bytes of a counted read received so far, and the total.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Takes each block of a counted read; a failure ends the read (the rest is not read).
    using Sink = std::function<platform::os::Status(QByteArrayView block)>;

    // Why the last connect() failed: the server not reached, its certificate refused, its protocol
    // version refused, or its handshake failed otherwise.
    enum class ConnectFault { None, Unreachable, Certificate, ProtocolVersion, Handshake };

    LineClient();
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    // Connects to host (a name or an IPv4/IPv6 address) and port and completes the TLS handshake
    // with the server name sent (when host is a name) and the certificate chain and name checked.
    platform::os::Status connect(const QString& host, quint16 port, const TlsOptions& options);
    bool isConnected() const;
    ConnectFault connectFault() const;
    // Closes the connection (a TLS close notice is sent when possible). Nothing happens when not
    // connected.
    void disconnect();

    // The longest wait for the next byte, in milliseconds (at least 1).
    void setReadTimeout(int milliseconds);
    int readTimeout() const;
    void setIdleHook(IdleHook hook);
    // How long the call under way has waited for the server so far, in milliseconds (0 when
    // none waits); for the idle hook to tell the user.
    qint64 waitingMs() const;

    platform::os::Status write(QByteArrayView bytes);
    platform::os::Status writeLine(QByteArrayView line);

    // The next line without its end. A line longer than maxLength bytes is an error; so is the
    // end of the connection before a line end.
    platform::os::Result<QByteArray> readLine(qsizetype maxLength = 64 * 1024);
    // Reads up to and including the first occurrence of marker; what comes before it is skipped,
    // but at most maxSkip bytes of it.
    platform::os::Status waitFor(QByteArrayView marker, qint64 maxSkip = 64 * 1024 * 1024);
    // Reads exactly count bytes and hands them to the sink in blocks.
    platform::os::Status readBytes(qint64 count, const Sink& sink, const Progress& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::net
