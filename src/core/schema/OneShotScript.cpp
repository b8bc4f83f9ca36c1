#include "core/schema/OneShotScript.h"

#include "platform/os/Clock.h"
#include "core/schema/SchemaScript.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <stdexcept>

namespace core {

namespace {

Q_LOGGING_CATEGORY(lcOneShot, "tessora.schema.alter")

using platform::os::Paths;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()).toStdString());
    // Scripts are written in UTF-8; an older one in the system code page is read as such.
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? platform::os::CodePage::decode(bytes) : text;
}

} // namespace

bool runOneShotScript(platform::db::Connection& db, platform::db::Transaction& sessao, const ConnectionSettings& login,
                      const std::function<void()>& cleanReceiveFolders)
{
    const QString scriptPath = Paths::resolve(QStringLiteral("ALTER.CFG"));
    const QString databasePath = Paths::resolve(QStringLiteral("DB\\SB1.GDB"));
    if (!QFile::exists(scriptPath) || !QFile::exists(databasePath))
        return false;
    // Whether the file may be written to at all was judged before (DatabaseCheck).

    const QString stamp = platform::os::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString keptPath = scriptPath + u'.' + stamp + QStringLiteral(".falhou");
    bool movedAside = false;
    bool ran = false;
    // At this point of the start the session's automatic start is still off; the script starts
    // the work it needs (also again after a COMMIT of its own).
    const bool autoStart = sessao.autoStart();
    sessao.setAutoStart(true);
    try {
        if (db.isOpen())
            db.close();
        db.open(login.oneShot(databasePath));
        if (cleanReceiveFolders)
            cleanReceiveFolders();
        const QString text = readText(scriptPath);
        // Moved aside before it runs, so that it runs at most once whatever happens.
        if (!QFile::rename(scriptPath, keptPath))
            throw std::runtime_error(QStringLiteral("Não foi possível mover %1").arg(scriptPath).toStdString());
        movedAside = true;
        runSchemaScript(db, sessao, text, QStringLiteral("^"), true);
        sessao.commitRetaining();
        ran = true;
        QFile::remove(keptPath);
    } catch (const std::exception& error) {
        try {
            if (sessao.isActive())
                sessao.rollback();
        } catch (const std::exception&) {
            // The connection is closed below either way.
        }
        const QString text = errorText(error);
        qCWarning(lcOneShot).noquote() << "ALTER.CFG failed:" << text << "- kept as" << (movedAside ? keptPath : scriptPath);
        if (movedAside)
            (void)platform::os::ReplacingFile::writeWhole(keptPath + QStringLiteral(".log"), text.toUtf8() + "\r\n");
    }
    try {
        if (db.isOpen())
            db.close();
    } catch (const std::exception& error) {
        qCWarning(lcOneShot).noquote() << "closing after ALTER.CFG:" << errorText(error);
    }
    sessao.setAutoStart(autoStart);
    return ran;
}

} // namespace core
