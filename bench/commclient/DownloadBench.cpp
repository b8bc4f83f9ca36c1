// Download throughput of one 50 MB file from the stand-in server: the real vandrel program (its
// session, its file handling, its window kept alive during the reads) against a bare OpenSSL
// read loop that verifies the same certificate and writes the same bytes to a file. Both talk to
// the same stand-in in the same run, taking turns; each side's best of several rounds counts.
// Both run as processes of their own and are timed alike, from the "->Recebendo" line each writes
// once it has the file's name to the "->Recebido" line after the last byte is written.

#include "tools/standin/TestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The served file's size: 50 × 1024 × 1024 = 52,428,800 bytes. main divides it by 1024² again to
// print "50 MB" and the MB/s figures.
constexpr qint64 fileSize = 50LL * 1024 * 1024;
constexpr int rounds = 8;

// Prints the message and then OpenSSL's pending error queue, and exits with status 1. Any failure
// therefore ends the whole bench, not just one round.
void fail(const char* what)
{
    std::fprintf(stderr, "bench_download: %s\n", what);
    ERR_print_errors_fp(stderr);
    std::exit(1);
}

// A bare client: socket, TLS with verification, a line reader over SSL_read.
class BareClient
{
public:
    BareClient(quint16 port, const QString& caFile)
    {
        m_ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(m_ctx, QFile::encodeName(caFile).constData(), nullptr) != 1)
            fail("CA file");
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("connect");
        m_ssl = SSL_new(m_ctx);
        SSL_set_fd(m_ssl, m_fd);
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), "127.0.0.1");
        if (SSL_connect(m_ssl) != 1)
            fail("handshake");
    }
    // Shuts the session down and frees the SSL object before its socket is closed; the context is
    // freed last.
    ~BareClient()
    {
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
        ::close(m_fd);
        SSL_CTX_free(m_ctx);
    }
    void writeLine(const QByteArray& line)
    {
        const QByteArray bytes = line + "\r\n";
        size_t written = 0;
        if (SSL_write_ex(m_ssl, bytes.constData(), size_t(bytes.size()), &written) != 1)
            fail("write");
    }
    // Returns the next line without its LF and without a trailing CR, reading more from the
    // connection until a LF is buffered. Bytes past the line stay buffered: with "OK\r\nX"
    // buffered it returns "OK" and keeps "X".
    QByteArray readLine()
    {
        for (;;) {
            const qsizetype at = m_buffer.indexOf('\n');
            if (at >= 0) {
                QByteArray line = m_buffer.left(at);
                m_buffer.remove(0, at + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                return line;
            }
            fill();
        }
    }
    // Discards everything up to and including the first occurrence of marker. The rest of that
    // line stays buffered, which is why bareSession follows each waitFor with a readLine.
    void waitFor(const QByteArray& marker)
    {
        for (;;) {
            const qsizetype at = m_buffer.indexOf(marker);
            if (at >= 0) {
                m_buffer.remove(0, at + marker.size());
                return;
            }
            fill();
        }
    }
    // Writes exactly count bytes to the file, with no byte read past the file's end.
    void readInto(QFile& file, qint64 count)
    {
        // The read that brought in the size line may also have brought the file's first bytes.
        // They must be written first, or the file would come out short and the loop would wait for
        // bytes already taken.
        const qint64 buffered = std::min<qint64>(count, m_buffer.size());
        file.write(m_buffer.constData(), buffered);
        m_buffer.remove(0, buffered);
        count -= buffered;
        std::vector<char> chunk(256 * 1024);
        while (count > 0) {
            size_t got = 0;
            // Each read asks for at most the remaining count, in chunks of up to 262,144 bytes.
            if (SSL_read_ex(m_ssl, chunk.data(), std::min<size_t>(chunk.size(), size_t(count)), &got) != 1)
                fail("read");
            file.write(chunk.data(), qint64(got));
            count -= qint64(got);
        }
    }

private:
    // Appends the result of one SSL_read_ex of up to 64 KB. A closed or failing connection exits
    // the process, so readLine and waitFor never return without finding what they look for.
    void fill()
    {
        char chunk[64 * 1024];
        size_t got = 0;
        if (SSL_read_ex(m_ssl, chunk, sizeof chunk, &got) != 1)
            fail("read");
        m_buffer.append(chunk, qsizetype(got));
    }
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    int m_fd = -1;
    // Bytes read from the connection that readLine, waitFor or readInto have not consumed yet.
    QByteArray m_buffer;
};

// The bare client's session, run in a process of its own so that both sides are timed the same
// way: it writes the same two lines to its standard error around the counted read.
int bareSession(quint16 port, const QString& caFile, const QString& target)
{
    BareClient client(port, caFile);
    client.readLine();
    client.writeLine("USUARIO_N__DTCGUSU_1       -v00000000");
    client.readLine();
    client.writeLine("1|RECEBERTUDO JSON");
    client.waitFor("ARQUIVO");
    client.readLine();
    client.readLine();
    client.waitFor("ENVIANDO");
    client.readLine();
    // The name line is printed before the size is read, so the timed span starts at the same point
    // as vandrel's "->Recebendo" line.
    const QByteArray name = client.readLine();
    std::fprintf(stderr, "->Recebendo - %s\n", name.constData());
    std::fflush(stderr);
    // A line that is not a number gives 0, and then nothing is written to the file.
    const qint64 size = client.readLine().toLongLong();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("target file");
    client.readInto(file, size);
    file.close();
    // Printed only after the file is closed, so the span includes writing the last byte to disk.
    std::fprintf(stderr, "->Recebido - %s\n", name.constData());
    std::fflush(stderr);
    client.writeLine("17QUIT");
    client.writeLine("1");
    QFile::remove(target);
    return 0;
}

// Runs one client process and returns the time between its two lines around the download.
double timedRound(const QString& program, const QStringList& arguments, const QString& received)
{
    // Starts the client, reads its standard error lines as they arrive during waitForFinished, and
    // stamps each marker line with the clock.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the vandrel process run without a display; both clients get the
    // same environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    qint64 started = -1;
    qint64 ended = -1;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        process.setReadChannel(QProcess::StandardError);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            // Matching is by prefix and by the served file's name. Both markers are stamped when
            // this process reads them, so pipe delay affects both sides alike.
            if (line.startsWith("->Recebendo - big.bin"))
                started = clock.nsecsElapsed();
            else if (line.startsWith("->Recebido - big.bin"))
                ended = clock.nsecsElapsed();
        }
    });
    // Process start-up falls before the first marker, so only the span between the markers counts.
    clock.start();
    process.start(program, arguments);
    // Each round may take up to two minutes. A timeout or a missing marker exits the bench.
    if (!process.waitForFinished(120000) || started < 0 || ended < 0)
        fail("the client did not download the file");
    // Each round starts with no received copy in place.
    QFile::remove(received);
    // For example, started = 1.2e9 ns and ended = 1.7e9 ns give 0.5 s.
    return double(ended - started) / 1e9;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first. The result is true only if the whole content was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--bare"))
        return bareSession(quint16(args.at(2).toUInt()), args.at(3), args.at(4));
    // Every file lives in this temporary folder, which is removed when main returns.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString prog = dir.filePath(QStringLiteral("prog"));
    // A fixed-seed xorshift fills the buffer, so the bytes are the same in every run. fileSize is
    // a multiple of 4, so every 4-byte copy stays inside the buffer.
    QByteArray big(fileSize, '\0');
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < fileSize; i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(big.data() + i, &x, 4);
    }
    if (!writeFile(root + QStringLiteral("/TUDO/big.bin"), big))
        fail("served file");
    // Frees the 50 MB once the file is on disk.
    big.clear();

    const auto authority = standin::TestCertificates::makeAuthority(QStringLiteral("Bench root"));
    const auto server = standin::TestCertificates::makeServer(authority, {QStringLiteral("127.0.0.1")});
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    standin::TestCertificates::save(caFile, authority.certificate);
    standin::TestCertificates::save(dir.filePath(QStringLiteral("server.pem")), server.certificate);
    standin::TestCertificates::save(dir.filePath(QStringLiteral("server.key")), server.key);

    QProcess standinProcess;
    standinProcess.start(QStringLiteral(STANDIN_PROGRAM),
                         {QStringLiteral("--root"), root, QStringLiteral("--cert"), dir.filePath(QStringLiteral("server.pem")),
                          QStringLiteral("--key"), dir.filePath(QStringLiteral("server.key")), QStringLiteral("--sessions"),
                          QString::number(2 * rounds), QStringLiteral("--idle"), QStringLiteral("60")});
    quint16 port = 0;
    while (port == 0 && standinProcess.waitForReadyRead(10000)) {
        const QByteArray line = standinProcess.readLine().trimmed();
        if (line.startsWith("PORT "))
            port = quint16(line.mid(5).toUInt());
    }
    if (port == 0)
        fail("stand-in did not start");

    QDir().mkpath(prog);
    // vandrel runs from a copy with its own settings.conf and tessora.ini beside it. The shipped
    // settings get a [net] section with caFile appended.
    QFile::copy(QStringLiteral(VANDREL_PROGRAM), prog + QStringLiteral("/vandrel"));
    QFile shipped(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    shipped.open(QIODevice::ReadOnly);
    writeFile(prog + QStringLiteral("/settings.conf"), shipped.readAll() + "\n[net]\ncaFile=" + caFile.toUtf8() + "\n");
    // Holds the port, the address and a blank line, each ended by CRLF.
    writeFile(prog + QStringLiteral("/tessora.ini"), QByteArray::number(port) + "\r\n127.0.0.1\r\n\r\n");

    double bestBare = 1e9;
    double bestVandrel = 1e9;
    // Bare and vandrel take turns within each round, so a change in machine load hits both.
    // std::min from 1e9 keeps each side's fastest round.
    for (int i = 0; i < rounds; ++i) {
        const QString bareTarget = dir.filePath(QStringLiteral("bare.bin"));
        // The bare side is this same executable started with --bare, so it is also a process of
        // its own, timed by its lines.
        bestBare = std::min(bestBare, timedRound(QCoreApplication::applicationFilePath(),
                                                 {QStringLiteral("--bare"), QString::number(port), caFile, bareTarget}, bareTarget));
        bestVandrel = std::min(bestVandrel, timedRound(prog + QStringLiteral("/vandrel"), {QStringLiteral("-c"), QStringLiteral("1")},
                                                       prog + QStringLiteral("/receber/tudo/big.bin")));
    }
    standinProcess.waitForFinished(10000);
    const double mb = double(fileSize) / (1024.0 * 1024.0);
    std::printf("download of %.0f MB from the stand-in, best of %d rounds each\n", mb, rounds);
    std::printf("  bare OpenSSL read loop: %8.1f MB/s (%.3f s)\n", mb / bestBare, bestBare);
    std::printf("  vandrel:                %8.1f MB/s (%.3f s)\n", mb / bestVandrel, bestVandrel);
    // Values above 1 mean vandrel was faster. For example, bare 0.5 s and vandrel 0.625 s give
    // 0.80.
    std::printf("  ratio vandrel / bare:   %8.2f\n", bestBare / bestVandrel);
    return 0;
}
