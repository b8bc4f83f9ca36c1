/*
 * Builds a demo database once per load size by running the demo importer on the deploy files, and
 * keeps it in the test build folder under a name made from a digest of those inputs. Each
 * DemoOrderFolder then gets its own writable copy, beside fresh copies of the deploy files. The
 * template step is shared: a per-process map skips repeated work, and a lock file makes processes
 * that start together build it one at a time. The constructor opens the copy and starts the
 * working session, so every helper below uses that one connection and transaction.
 */
#include "DemoOrderFolder.h"

#include "orders/OrderSession.h"

#include "core/directives/ReadDirectives.h"
#include "platform/db/Statement.h"
#include "support/ShippedCipher.h"
#include "support/TempDatabase.h"
#include "tools/demoload/DemoImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// These files are hashed into the template's name and written into each folder, so a change to any
// of them leads to a new template.
const char* const Shipped[] = {"db.XML", "CONF.json", "settings.conf"};

// Reads a deploy file whole from the source tree; a file that cannot be opened throws rather than
// giving empty content.
QByteArray shipped(const char* name)
{
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read deploy/") + name);
    return file.readAll();
}

// The demo database of a load size, made once for the shipped files and the demo generator as
// they are (its name carries their digest and the size) and kept in the build folder for every
// later process; a lock lets the first of the processes running at once make it while the
// others wait.
QString templateDatabase(double scale)
{
    static QMap<double, QString> made;
    if (const auto found = made.constFind(scale); found != made.constEnd())
        return *found;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const char* name : Shipped)
        digest.addData(shipped(name));
    // The generator's sources join the digest so that a changed import makes a new template; a
    // source that cannot be opened is left out of the digest instead of failing.
    for (const char* source : {"/tools/demoload/DemoLoad.cpp", "/tools/demoload/DemoImport.cpp"}) {
        QFile file(QStringLiteral(TESSORA_SOURCE_DIR) + QLatin1String(source));
        if (file.open(QIODevice::ReadOnly))
            digest.addData(file.readAll());
    }
    const QString folder = QStringLiteral(TESSORA_TEST_BINARY_DIR "/demo-order-database");
    QDir().mkpath(folder);
    QString fileName = QString::fromLatin1(digest.result().toHex());
    // The test size keeps the bare digest; any other size appends the scale in 'g' form with six
    // significant digits, so a scale of 0.5 gives "<digest>-scale0.5.gdb".
    if (scale != DemoOrderFolder::TestScale)
        fileName += QStringLiteral("-scale%1").arg(scale, 0, 'g', 6);
    const QString target = folder + u'/' + fileName + QStringLiteral(".gdb");
    QLockFile lock(folder + QStringLiteral("/.lock"));
    // With a stale time of zero, Qt never treats the lock as stale because of its age, so a
    // waiting process does not take over a slow import; lock() blocks until the holder releases
    // it.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error("cannot lock the demo database folder");
    // Checked only while holding the lock, so a process that waited finds the file the first one
    // made and skips the import.
    if (!QFile::exists(target)) {
        QTemporaryDir dir;
        for (const char* name : Shipped) {
            QFile out(dir.filePath(QLatin1String(name)));
            if (!out.open(QIODevice::WriteOnly) || out.write(shipped(name)) < 0)
                throw std::runtime_error("cannot write the template folder");
        }
        // The import leaves its database at DB/SB1.gdb inside the temporary folder, which is
        // copied out below before the QTemporaryDir removes the folder.
        const auto status = tools::importDemoLoad(dir.path(), scale);
        if (!status)
            throw std::runtime_error("demo load: " + status.error().toStdString());
        // The database is copied under a side name and then renamed, so the target name only ever
        // holds a whole file; a leftover from an interrupted run is removed first, because
        // QFile::copy does not overwrite.
        const QString temporary = target + QStringLiteral(".new");
        QFile::remove(temporary);
        if (!QFile::copy(dir.filePath(QStringLiteral("DB/SB1.gdb")), temporary) || !QFile::rename(temporary, target))
            throw std::runtime_error("cannot keep the demo database");
        // A large load's database is kept for the files as they are now only.
        if (scale != DemoOrderFolder::TestScale)
            for (const QString& older : QDir(folder).entryList({QStringLiteral("*-scale%1.gdb").arg(scale, 0, 'g', 6)}, QDir::Files))
                if (older != QFileInfo(target).fileName())
                    QFile::remove(folder + u'/' + older);
    }
    made.insert(scale, target);
    return target;
}

} // namespace

// Returns the path of the shared template itself, not a copy; the constructor below copies it
// before opening it.
QString demoOrderDatabase(double scale)
{
    return templateDatabase(scale);
}

// The template must exist before it is copied, and the deploy files and DB/SB1.gdb must be in
// place before the Database is created and the working session started.
DemoOrderFolder::DemoOrderFolder(double scale)
{
    const QString source = templateDatabase(scale);
    for (const char* name : Shipped)
        m_folder.write(QLatin1String(name), shipped(name));
    QDir().mkpath(m_folder.file(QStringLiteral("DB")));
    if (!QFile::copy(source, m_folder.file(QStringLiteral("DB/SB1.gdb"))))
        throw std::runtime_error("cannot copy the demo database");
    // The copy becomes readable and writable by its owner, whatever permissions it came with,
    // since tests write to it.
    QFile::setPermissions(m_folder.file(QStringLiteral("DB/SB1.gdb")), QFile::ReadOwner | QFile::WriteOwner);
    m_database = std::make_unique<core::Database>();
    core::StartWorkingSession(m_database->db(), m_database->Sessao());
}

// The database is closed in the destructor body, before any member goes, so the connection is gone
// before the temporary folder and its copy are removed.
DemoOrderFolder::~DemoOrderFolder()
{
    m_database.reset();
}

core::TDiretivas DemoOrderFolder::directives()
{
    auto read = core::readDirectives(db(), sessao());
    if (!read)
        throw std::runtime_error(read.error().toStdString());
    return std::move(read).value();
}

core::TDiretivas DemoOrderFolder::plainDirectives()
{
    core::TDiretivas d = directives();
    d.CPT = QStringLiteral("NULL");
    d.ITEM_SEM_ESTQ = QStringLiteral("S");
    d.REGRA_LIMITE_PROD_VENDA = QStringLiteral("N");
    return d;
}

// Commits while keeping the session's transaction open, so later statements, and an order session
// on the same transaction, see the change.
void DemoOrderFolder::exec(const QString& sql)
{
    platform::db::Statement statement(db(), sessao(), sql);
    statement.execute();
    sessao().commitRetaining();
}

QStringList DemoOrderFolder::rows(const QString& sql)
{
    return testing_support::queryRows(db(), sessao(), sql);
}

// Gives the first field of the first row, or an empty string when there are no rows; a null field
// comes back as "<null>", as rows renders it.
QString DemoOrderFolder::scalar(const QString& sql)
{
    const QStringList r = rows(sql);
    return r.isEmpty() ? QString() : r.first().section(u'|', 0, 0);
}

// The cipher is built on first use from the folder's settings.conf and then kept, so the returned
// reference stays valid for the fixture's life.
const core::PriceCipher& DemoOrderFolder::priceCipher()
{
    if (!m_cipher)
        m_cipher.emplace(testing_support::priceCipherFromSettings(m_folder.file(QStringLiteral("settings.conf"))));
    return *m_cipher;
}

std::unique_ptr<orders::OrderSession> DemoOrderFolder::openDemoOrder(const core::TDiretivas& directives)
{
    auto session = std::make_unique<orders::OrderSession>(db(), sessao(), directives, m_folder.path());
    if (!session->open(-1))
        throw std::runtime_error("a new demo order did not open");
    chooseDemoHeader(*session);
    return session;
}

// Each choice is followed by its exit, top down, since a row below is only enabled once the row
// above is confirmed; false is the exit of the first term list, while the second list's exit
// passes true.
void chooseDemoHeader(orders::OrderSession& session)
{
    session.chooseCustomer(10001);
    session.customerExit();
    session.chooseBranch(2);
    session.branchExit();
    session.chooseCondition(1);
    session.conditionExit();
    session.chooseTerm(3);
    session.termExit(false);
}
