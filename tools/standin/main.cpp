// The stand-in synchronisation server: speaks the server side of the line protocol over TLS on
// 127.0.0.1, serving the files of a folder per request kind and keeping uploads in an inbox.

#include "tools/standin/Standin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

// Throws, so main's handler reports the path and exits with 1.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A root of its own and a certificate for 127.0.0.1 and localhost (or, for a server answering in
// another's place, for another name), written into folder.
standin::Credential makeCertificates(const QString& folder, bool wrongName = false)
{
    // Creates any missing parent folders. Each call makes a fresh authority, so an earlier ca.pem
    // no longer verifies the new server certificate.
    QDir().mkpath(folder);
    const standin::Credential authority = standin::TestCertificates::makeAuthority(QStringLiteral("Tessora stand-in root"));
    const standin::Credential server = standin::TestCertificates::makeServer(
        authority, wrongName ? QStringList{QStringLiteral("outro-servidor.invalid")}
                             : QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    if (!standin::TestCertificates::save(folder + QStringLiteral("/ca.pem"), authority.certificate)
        || !standin::TestCertificates::save(folder + QStringLiteral("/server.pem"), server.certificate)
        || !standin::TestCertificates::save(folder + QStringLiteral("/server.key"), server.key))
        throw std::runtime_error("cannot write the certificates into " + folder.toStdString());
    // Only the server credential is returned; the authority's key is discarded, so this root signs
    // nothing more.
    return server;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    QString faultHelp = QStringLiteral("Fault to show (repeatable):");
    // The help text lists every fault from knownFaults, one per line.
    for (const auto& [name, text] : standin::knownFaults())
        faultHelp += QStringLiteral("\n  %1: %2").arg(name, text);
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in synchronisation server on 127.0.0.1. Serves <root>/TUDO, PARC, FULL, PEDIDO "
        "(the order results) and any other request kind from the folder of its name, keeps uploads in <root>/inbox and logs to <root>/standin.log."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("root"), QStringLiteral("Folder served."), QStringLiteral("folder")},
        {QStringLiteral("port"), QStringLiteral("Port (0: any free one, printed as PORT <n>)."), QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."), QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("Server key (PEM)."), QStringLiteral("file")},
        {QStringLiteral("make-cert"), QStringLiteral("Write ca.pem, server.pem and server.key into the folder and end."), QStringLiteral("folder")},
        {QStringLiteral("tls10"), QStringLiteral("Speak TLS 1.0 only, like an old server.")},
        {QStringLiteral("session"), QStringLiteral("Session number of the greeting."), QStringLiteral("n"), QStringLiteral("17")},
        {QStringLiteral("drop"), QStringLiteral("Close the first n connections before the handshake."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("sessions"), QStringLiteral("End after n sessions (0: when idle)."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("idle"), QStringLiteral("End after this many seconds without a connection."), QStringLiteral("s"), QStringLiteral("120")},
        {QStringLiteral("fault"), faultHelp, QStringLiteral("name")},
    });
    // Handles --help and unknown options itself and ends the process there.
    parser.process(app);
    QTextStream err(stderr);
    try {
        // --make-cert only writes certificates and ends, before --root is checked.
        if (parser.isSet(QStringLiteral("make-cert"))) {
            makeCertificates(parser.value(QStringLiteral("make-cert")));
            return 0;
        }
        // Exit codes: 2 for wrong usage, 1 for any exception, 0 after a normal run.
        if (!parser.isSet(QStringLiteral("root"))) {
            err << "tessora-standin: --root is required\n";
            return 2;
        }
        standin::StandinOptions options;
        options.root = QDir(parser.value(QStringLiteral("root"))).absolutePath();
        QDir().mkpath(options.root);
        // toUInt gives 0 for text that is not a number, which means any free port.
        options.port = quint16(parser.value(QStringLiteral("port")).toUInt());
        // Both options or neither; one without the other is a usage error.
        if (parser.isSet(QStringLiteral("cert")) != parser.isSet(QStringLiteral("key"))) {
            err << "tessora-standin: --cert and --key go together\n";
            return 2;
        }
        // Read from the raw values before the fault list is validated, because the certificate is
        // chosen first.
        const bool wrongName = parser.values(QStringLiteral("fault")).contains(QStringLiteral("wrong-name"));
        if (parser.isSet(QStringLiteral("cert"))) {
            if (wrongName) {
                err << "tessora-standin: --fault wrong-name makes its own certificate: leave out --cert and --key\n";
                return 2;
            }
            options.credential = {readFile(parser.value(QStringLiteral("cert"))), readFile(parser.value(QStringLiteral("key")))};
        } else {
            // Without --cert and --key, each start writes new certificates into root/certs.
            options.credential = makeCertificates(options.root + QStringLiteral("/certs"), wrongName);
        }
        options.tls10Only = parser.isSet(QStringLiteral("tls10"));
        options.sessionNumber = parser.value(QStringLiteral("session")).toInt();
        options.dropConnections = parser.value(QStringLiteral("drop")).toInt();
        options.sessions = parser.value(QStringLiteral("sessions")).toInt();
        // Seconds to milliseconds: the default 120 gives 120000.
        options.idleExitMs = parser.value(QStringLiteral("idle")).toInt() * 1000;
        // Each fault must match a name from knownFaults or the program exits with 2; a fault given
        // twice is kept once in the set.
        for (const QString& fault : parser.values(QStringLiteral("fault"))) {
            bool known = false;
            for (const auto& entry : standin::knownFaults())
                known = known || entry.first == fault;
            if (!known) {
                err << "tessora-standin: unknown fault " << fault << "\n";
                return 2;
            }
            options.faults.insert(fault);
        }
        // Listening happens before the PORT line so that it carries the bound port even when 0 was
        // asked; Qt::endl flushes it before run() blocks.
        standin::Standin server(options);
        const quint16 port = server.listen();
        QTextStream(stdout) << "PORT " << port << Qt::endl;
        server.run();
        return 0;
    } catch (const std::exception& e) {
        err << "tessora-standin: " << e.what() << "\n";
        return 1;
    }
}
