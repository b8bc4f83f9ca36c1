#include "platform/db/Connection.h"

#include "platform/db/FbApi.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace platform::db {

namespace {

// The engine opens the database file without close-on-exec, so a program started afterwards (the
// communication client, one left running) would hold a copy of it and with it the engine's lock
// on the file: until that program ended, the file could not be opened again nor its forced writes
// switched (the engine reopens it for that). The database file is kept from started programs.
void keepFromStartedPrograms(const QString& databaseFile)
{
    const QByteArray target = QFile::encodeName(QFileInfo(databaseFile).canonicalFilePath());
    if (target.isEmpty())
        return;
    const QString descriptors = QStringLiteral("/proc/self/fd");
    for (const QString& name : QDir(descriptors).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number)
            continue;
        char link[4096];
        const QByteArray path = QFile::encodeName(descriptors + u'/' + name);
        const ssize_t length = ::readlink(path.constData(), link, sizeof link);
        if (length <= 0 || QByteArray(link, qsizetype(length)) != target)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        close();
    } catch (const DbError&) {
        // Nothing sensible is left to do with a failing detach while being destroyed.
    }
}

void Connection::create(const ConnectionParams& params, const CreateOptions& options)
{
    close();
    m_params = params;
    attach(true, options);
}

void Connection::open(const ConnectionParams& params)
{
    close();
    m_params = params;
    attach(false, {});
}

void Connection::open()
{
    if (!isOpen())
        attach(false, {});
}

void Connection::switchForcedWrites(const ConnectionParams& params, bool on)
{
    Connection switching;
    switching.m_params = params;
    switching.attach(false, {}, on ? 1 : 0);
    switching.close();
}

void Connection::attach(bool createFile, const CreateOptions& options, int forcedWrites)
{
    if (m_params.database.isEmpty())
        throw fb::layerError(QStringLiteral("No database file given"));

    fb::EngineStatus status;
    const fb::FbRef<Firebird::IXpbBuilder> dpb(fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&status, isc_dpb_user_name, m_params.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, m_params.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&status, isc_dpb_sql_dialect, m_params.dialect);
    if (createFile) {
        dpb->insertInt(&status, isc_dpb_page_size, options.pageSize);
        dpb->insertString(&status, isc_dpb_set_db_charset, options.defaultCharSet.toUtf8().constData());
        dpb->insertInt(&status, isc_dpb_force_write, options.forcedWrites ? 1 : 0);
    } else if (forcedWrites >= 0) {
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites);
    }
    const QByteArray path = QFile::encodeName(m_params.database);
    const fb::FbRef<Firebird::IProvider> provider(fb::master()->getDispatcher());
    m_attachment = createFile
        ? provider->createDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status))
        : provider->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    keepFromStartedPrograms(m_params.database);
}

void Connection::close()
{
    if (!m_attachment)
        return;
    // Copies: a client may unregister itself while it lets go.
    const auto clients = m_clients;
    for (ConnectionClient* client : clients)
        client->connectionClosing();
    const auto transactions = m_transactions;
    std::exception_ptr failure;
    for (Transaction* transaction : transactions) {
        try {
            transaction->endImplicitly();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The handle is gone either way: a failed detach leaves nothing we could use again.
    fb::FbRef<Firebird::IAttachment> attachment(std::exchange(m_attachment, nullptr));
    fb::EngineStatus status;
    attachment->detach(&status);
    attachment.disown();
    if (failure)
        std::rethrow_exception(failure);
}

Firebird::IAttachment* Connection::attachment() const
{
    if (!m_attachment)
        throw fb::layerError(QStringLiteral("Database not open"), 335544324 /* isc_bad_db_handle */);
    return m_attachment;
}

void Connection::addClient(ConnectionClient* client)
{
    m_clients.push_back(client);
}

void Connection::removeClient(ConnectionClient* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void Connection::addTransaction(Transaction* transaction)
{
    m_transactions.push_back(transaction);
}

void Connection::removeTransaction(Transaction* transaction)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), transaction), m_transactions.end());
}

} // namespace platform::db
