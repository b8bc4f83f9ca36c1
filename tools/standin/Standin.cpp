/*
 * Plays the synchronisation server over TLS. After the handshake it greets the client, reads a
 * login, then reads commands line by line, answering a RECEBER request by streaming the files of
 * the folder of that kind under the root, and an ENVIAR request by storing the uploaded files in
 * root/inbox. Named faults in the options turn on misbehaviour at set points of that exchange,
 * such as a bad greeting, odd names or sizes, cut or stalled transfers and early closes;
 * knownFaults describes the names. sendFolder and receiveUploads return false to end the session
 * whenever a read or write fails or a fault closes it. Each event is appended to root/standin.log
 * and echoed on standard output.
 */
#include "tools/standin/Standin.h"

#include "tools/standin/TlsServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <unistd.h>

#include <algorithm>

namespace standin {

namespace {

// Largest chunk read from a file and written in one call while sending, 256 KiB.
constexpr qint64 sendBlock = 256 * 1024;

// A name the stand-in stores under: one component, nothing that climbs or hides.
bool isBareName(const QString& name)
{
    // Refuses empty names, both path separators, colons and any name starting with a dot, which
    // also covers . and .., so a kept upload lands as a single entry directly in the inbox.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char(':'));
}

} // namespace

const QList<std::pair<QString, QString>>& knownFaults()
{
    // Each entry pairs a fault name with its description; has() checks a name against the options'
    // fault set.
    static const QList<std::pair<QString, QString>> faults = {
        {QStringLiteral("bad-greeting"), QStringLiteral("greets with a text that is not a number")},
        {QStringLiteral("refuse-login"), QStringLiteral("answers the login with NAO AUTENTICADO")},
        {QStringLiteral("blank-before-size"), QStringLiteral("one empty line before each size line")},
        {QStringLiteral("two-blanks-before-size"), QStringLiteral("two empty lines before each size line")},
        {QStringLiteral("bad-size"), QStringLiteral("a size line that is not a number")},
        {QStringLiteral("unsafe-name"), QStringLiteral("the first file is announced as ..\\evil.ini")},
        {QStringLiteral("control-name"), QStringLiteral("the first file is announced with ESC, BEL and SOH in its name")},
        {QStringLiteral("cut"), QStringLiteral("closes the connection half-way through the first file")},
        {QStringLiteral("cut-return"),
         QStringLiteral("closes the connection half-way through the first file of the order results (the return)")},
        {QStringLiteral("wrong-name"),
         QStringLiteral("a certificate of its own root for another server's name (not with --cert)")},
        {QStringLiteral("stall"), QStringLiteral("stops sending half-way through the first file")},
        {QStringLiteral("silent"), QStringLiteral("says nothing after the handshake")},
        {QStringLiteral("size-at-limit"), QStringLiteral("announces the first file at 4 GiB, then sends nothing")},
        {QStringLiteral("split-marker"), QStringLiteral("sends each ENVIANDO marker in two TLS records")},
        {QStringLiteral("upload-close-after-name"), QStringLiteral("closes the connection after the name line of the first upload")},
        {QStringLiteral("upload-close-half"), QStringLiteral("closes the connection half-way through the first upload")},
        {QStringLiteral("upload-close-after-bytes"),
         QStringLiteral("reads the first upload whole, then closes the connection without answering")},
        {QStringLiteral("upload-stored-close"),
         QStringLiteral("stores every uploaded file in the inbox, then closes the connection without answering")},
    };
    return faults;
}

Standin::Standin(StandinOptions options)
    : m_options(std::move(options)), m_server(std::make_unique<TlsServer>(m_options.credential, m_options.tls10Only))
{
    // The inbox is made up front so receiveUploads can open files in it without creating the
    // folder.
    QDir().mkpath(m_options.root + QStringLiteral("/inbox"));
}

Standin::~Standin() = default;

quint16 Standin::listen() { return m_server->listen(m_options.port); }

bool Standin::has(const char* fault) const { return m_options.faults.contains(QLatin1String(fault)); }

void Standin::log(const QString& line)
{
    // The log is reopened in append mode for each line; if it cannot be opened, the line still
    // reaches standard output.
    QFile file(m_options.root + QStringLiteral("/standin.log"));
    if (file.open(QIODevice::Append)) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    QTextStream(stdout) << line << Qt::endl;
}

void Standin::run()
{
    int dropped = 0;
    int served = 0;
    for (;;) {
        const int fd = m_server->acceptSocket(m_options.idleExitMs);
        // A negative descriptor means no connection came within idleExitMs, which ends the run.
        if (fd < 0) {
            log(QStringLiteral("idle, ending"));
            return;
        }
        // The first dropConnections connections are closed before any TLS handshake, and they are
        // not counted as sessions.
        if (dropped < m_options.dropConnections) {
            ++dropped;
            log(QStringLiteral("connection %1 dropped").arg(dropped));
            ::close(fd);
            continue;
        }
        auto connection = m_server->handshake(fd);
        if (!connection) {
            log(QStringLiteral("handshake failed"));
            continue;
        }
        log(QStringLiteral("session begins"));
        serveSession(*connection);
        connection->close();
        log(QStringLiteral("session ends"));
        // Zero or fewer sessions means the server keeps serving until it goes idle; otherwise it
        // stops after that many sessions, and failed handshakes are not counted either.
        if (m_options.sessions > 0 && ++served >= m_options.sessions)
            return;
    }
}

void Standin::serveSession(ServerConnection& c)
{
    if (has("silent")) {
        log(QStringLiteral("silent"));
        c.waitClosed(60000);
        return;
    }
    // The greeting is the session number; bad-greeting sends text that does not parse as one.
    if (!c.writeLine(has("bad-greeting") ? QByteArray("Bem-vindo") : QByteArray::number(m_options.sessionNumber)))
        return;
    const auto login = c.readLine();
    if (!login)
        return;
    log(QStringLiteral("C: ") + QString::fromLatin1(*login));
    // The login is logged but never checked, and the reply depends only on refuse-login; after a
    // refusal the loop below still reads commands.
    if (!c.writeLine(has("refuse-login") ? "NAO AUTENTICADO" : "AUTENTICADO"))
        return;
    while (const auto line = c.readLine()) {
        log(QStringLiteral("C: ") + QString::fromLatin1(*line));
        const qsizetype receive = line->indexOf("|RECEBER");
        if (receive >= 0) {
            // The kind is what follows "|RECEBER", up to the first space, in upper case: a line
            // ending "|RECEBERparc 3" asks for PARC.
            QByteArray kind = line->mid(receive + 8);
            kind = kind.left(kind.indexOf(' ') >= 0 ? kind.indexOf(' ') : kind.size());
            if (!sendFolder(c, QString::fromLatin1(kind).toUpper()))
                return;
        } else if (line->endsWith("|ENVIAR")) {
            if (!receiveUploads(c))
                return;
        } else if (line->endsWith("QUIT")) {
            // After QUIT, one more line is read and logged before the session ends.
            if (const auto user = c.readLine())
                log(QStringLiteral("C: ") + QString::fromLatin1(*user));
            return;
        }
    }
}

bool Standin::sendFolder(ServerConnection& c, const QString& kind)
{
    QStringList names;
    // Any kind named by letters and digits is served from the folder of that name.
    const bool knownKind = !kind.isEmpty() && std::all_of(kind.begin(), kind.end(), [](QChar letter) {
        return (letter >= u'A' && letter <= u'Z') || (letter >= u'0' && letter <= u'9');
    });
    const QDir folder(m_options.root + QLatin1Char('/') + kind);
    if (knownKind)
        names = folder.entryList(QDir::Files, QDir::Name);
    // Progress text before the header, as the real server sends while it prepares the files.
    if (!c.write("Preparando arquivos...\r\n") || !c.writeLine("ARQUIVO " + kind.toLatin1())
        || !c.writeLine(QByteArray::number(names.size())))
        return false;
    bool first = true;
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = file.size();
        // Splits the marker across two writes 30 ms apart, so it arrives in two TLS records.
        if (has("split-marker")) {
            if (!c.write("ENVI"))
                return false;
            QThread::msleep(30);
            if (!c.write("ANDO " + name.toLatin1() + "\r\n"))
                return false;
        } else if (!c.writeLine("ENVIANDO " + name.toLatin1())) {
            return false;
        }
        // The unsafe-name and control-name faults change only the name announced for the first
        // file; the file read from disk stays the real one.
        QByteArray shownName = first && has("unsafe-name") ? QByteArray("..\\evil.ini") : name.toLatin1();
        if (first && has("control-name"))
            shownName = "carga\x1b[2J\x07\x01.json";
        if (!c.writeLine(shownName))
            return false;
        if (has("blank-before-size") && !c.writeLine(""))
            return false;
        if (has("two-blanks-before-size") && (!c.writeLine("") || !c.writeLine("")))
            return false;
        if (first && has("size-at-limit")) {
            // Announced at the client's limit, then nothing: a client that took it would wait.
            if (!c.writeLine(QByteArray::number(qint64(4) * 1024 * 1024 * 1024)))
                return false;
            c.waitClosed(60000);
            return false;
        }
        if (!c.writeLine(has("bad-size") ? QByteArray::number(size) + "x" : QByteArray::number(size)))
            return false;
        // cut and stall apply to every kind, cut-return only to PEDIDO; in each case only the
        // first file is cut, at half its size, e.g. 500 of 1001 bytes.
        const bool cut = has("cut") || has("stall") || (has("cut-return") && kind == QLatin1String("PEDIDO"));
        const qint64 limit = first && cut ? size / 2 : size;
        qint64 sent = 0;
        while (sent < limit) {
            const QByteArray block = file.read(std::min(sendBlock, limit - sent));
            // An empty read before the limit, or a failed write, ends the session.
            if (block.isEmpty() || !c.write(block))
                return false;
            sent += block.size();
        }
        // With stall the server holds the connection open up to 60 s before logging the cut;
        // either way the session then ends.
        if (limit < size) {
            if (has("stall")) {
                log(QStringLiteral("stalling"));
                c.waitClosed(60000);
            }
            log(QStringLiteral("cut after %1 of %2 bytes").arg(sent).arg(size));
            return false;
        }
        first = false;
        log(QStringLiteral("sent %1 (%2 bytes)").arg(name).arg(size));
    }
    // For kinds other than TUDO, PARC and FULL, and only when at least one file was sent, a
    // completion line with the file count follows.
    const bool load = kind == QLatin1String("TUDO") || kind == QLatin1String("PARC") || kind == QLatin1String("FULL");
    if (!load && !names.isEmpty())
        return c.writeLine("Processamento concluido: " + QByteArray::number(names.size()) + " arquivo(s)");
    return true;
}

bool Standin::receiveUploads(ServerConnection& c)
{
    const auto countLine = c.readLine();
    bool ok = false;
    const int count = countLine ? countLine->toInt(&ok) : 0;
    // A missing or unparsable count line, or a negative count, ends the session.
    if (!ok || count < 0)
        return false;
    log(QStringLiteral("upload of %1 file(s)").arg(count));
    const QString inbox = m_options.root + QStringLiteral("/inbox/");
    for (int i = 0; i < count; ++i) {
        const auto name = c.readLine();
        // This fault closes once the first name line has been read, before its size line.
        if (name && i == 0 && has("upload-close-after-name")) {
            log(QStringLiteral("closing after the upload's name line"));
            return false;
        }
        const auto sizeLine = name ? c.readLine() : std::nullopt;
        if (!sizeLine)
            return false;
        const qint64 size = sizeLine->toLongLong(&ok);
        if (!ok || size < 0)
            return false;
        if (i == 0 && (has("upload-close-half") || has("upload-close-after-bytes"))) {
            // A server that goes down while it takes the upload keeps none of it.
            const qint64 read = has("upload-close-half") ? size / 2 : size;
            if (!c.readBytes(read, [](QByteArrayView) { return true; }))
                return false;
            log(QStringLiteral("closing after %1 of %2 bytes of the upload").arg(read).arg(size));
            return false;
        }
        const QString bare = QString::fromLatin1(*name);
        // A refused name still has its bytes read and discarded, so the stream stays in step for
        // the next file.
        const bool keep = isBareName(bare);
        QString target = inbox + bare;
        // An existing file is never overwritten: if a.json is already there, the new one becomes
        // a.json.2, then a.json.3.
        for (int n = 2; keep && QFile::exists(target); ++n)
            target = inbox + bare + QLatin1Char('.') + QString::number(n);
        // Bytes go to a .part file that is renamed once all of them arrive, so the final name
        // appears only after a complete transfer.
        QFile part(target + QStringLiteral(".part"));
        if (keep && !part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (!c.readBytes(size, [&](QByteArrayView block) { return !keep || part.write(block.data(), block.size()) == block.size(); }))
            return false;
        if (keep) {
            part.close();
            QFile::rename(part.fileName(), target);
        }
        log(QStringLiteral("received %1 (%2 bytes)%3").arg(bare).arg(size).arg(keep ? QString() : QStringLiteral(", refused")));
    }
    // Every upload is already stored in the inbox at this point, and the connection is closed
    // instead of answering.
    if (has("upload-stored-close")) {
        // The orders are the server's now, but the client is never told.
        log(QStringLiteral("closing after storing the upload"));
        return false;
    }
    return true;
}

} // namespace standin
