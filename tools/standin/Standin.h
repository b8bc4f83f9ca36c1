#pragma once

#include "tools/standin/TestCertificates.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace standin {

class TlsServer;
class ServerConnection;

// What the stand-in does, and the faults it is told to show.
struct StandinOptions
{
    QString root;                  // TUDO/, PARC/, FULL/, PEDIDO/ served; inbox/ receives
    quint16 port = 0;              // 0: any free port
    Credential credential;
    bool tls10Only = false;
    int sessionNumber = 17;
    int dropConnections = 0;       // the first connections closed before the handshake
    int sessions = 0;              // end after this many sessions (0: when idle)
    int idleExitMs = 120000;       // end after this long without a connection
    QSet<QString> faults;
};

// The faults a stand-in knows, each with what it does (for --help and the checks of the options).
const QList<std::pair<QString, QString>>& knownFaults();

// The server side of the synchronisation protocol, one session at a time.
class Standin
{
public:
    explicit Standin(StandinOptions options);
    ~Standin();
    quint16 listen();
    // Serves sessions until the session count is reached or no connection comes for a while.
    void run();

private:
    void serveSession(ServerConnection& connection);
    bool sendFolder(ServerConnection& connection, const QString& kind);
    bool receiveUploads(ServerConnection& connection);
    void log(const QString& line);
    bool has(const char* fault) const;

    StandinOptions m_options;
    std::unique_ptr<TlsServer> m_server;
};

} // namespace standin
