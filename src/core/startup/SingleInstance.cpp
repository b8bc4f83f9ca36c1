#include "core/startup/SingleInstance.h"

#include "platform/os/ProgramFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// A folder only this user can write: the session's runtime folder, or a private folder of ours in
// the temporary folder (a shared /tmp would let another user plant the lock file first).
QString defaultRuntimeFolder(QString& error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tessora-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(own);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("%1: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = QStringLiteral("%1 não pertence ao usuário atual").arg(own);
        return {};
    }
    return own;
}

} // namespace

SingleInstance::SingleInstance(const QString& programPath, const QString& runtimeFolder, QObject* parent)
    : QObject(parent), m_programFolder(QFileInfo(programPath).absolutePath()), m_folder(runtimeFolder),
      m_key(keyFor(programPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::useOwnEngineLockFolder() const
{
    // The embedded database engine keeps its lock files in a folder that every process opening
    // one database must share, and two copies of the engine working at once in one lock folder
    // end each other's connections: each program folder has its own, inside it, whoever starts
    // the program from whichever session.
    const QString engineLocks = QDir(m_programFolder).filePath(platform::os::ProgramFiles::EngineLockFolder.toString());
    if (!QDir().mkpath(engineLocks))
        qWarning("Tessora: the database engine's lock folder %s cannot be made", qPrintable(engineLocks));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(engineLocks));
}

QString SingleInstance::keyFor(const QString& programPath)
{
    const QByteArray digest = QCryptographicHash::hash(programPath.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tessora-") + QString::fromLatin1(digest.toHex().left(32));
}

QString SingleInstance::serverPath() const
{
    return QDir(m_folder).filePath(m_key + QStringLiteral(".sock"));
}

SingleInstance::Outcome SingleInstance::acquire()
{
    // The folder itself, not a file in it: nothing received into the folder can replace it, and
    // any path to it (a link, another spelling) reaches the same lock. Close-on-exec: a program
    // this copy starts (the communication client, the updater) must not inherit the lock and keep
    // it after this copy has ended.
    const QByteArray folder = QFile::encodeName(m_programFolder);
    m_lockFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lockFd < 0) {
        m_error = QStringLiteral("%1: %2").arg(m_programFolder, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(m_lockFd);
        m_lockFd = -1;
        if (err != EWOULDBLOCK) {
            m_error = QStringLiteral("%1: %2").arg(m_programFolder, QString::fromLocal8Bit(std::strerror(err)));
            return Outcome::Failed;
        }
        // Nothing of the running copy is touched: it is only asked to come to the front, where
        // this copy can reach it.
        QString unused;
        if (m_folder.isEmpty())
            m_folder = defaultRuntimeFolder(unused);
        if (!m_folder.isEmpty())
            notifyFirstCopy();
        return Outcome::AnotherRunning;
    }
    // Without a runtime folder the copy runs all the same; only a later copy cannot bring it to
    // the front.
    if (m_folder.isEmpty())
        m_folder = defaultRuntimeFolder(m_error);
    if (m_folder.isEmpty())
        qWarning("Tessora: no single-instance socket: %s", qPrintable(m_error));
    else
        listen();
    return Outcome::First;
}

bool SingleInstance::notifyFirstCopy()
{
    // The first copy listens right after it took the lock; a socket that stays out of reach
    // belongs to a copy of another session.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverPath());
        if (socket.waitForConnected(500)) {
            socket.write("front\n");
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return written;
        }
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::listen()
{
    // Only the holder of the lock gets here, so a socket file left by a copy that was killed is
    // stale and may go.
    QLocalServer::removeServer(serverPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit activationRequested();
        }
    });
    if (!m_server->listen(serverPath()))
        qWarning("Tessora: no single-instance socket at %s: %s", qPrintable(serverPath()),
                 qPrintable(m_server->errorString()));
}

} // namespace core
