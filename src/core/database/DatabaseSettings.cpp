/*
 * Builds the logins for database files from the administrator's password in the settings. The user
 * is always SYSDBA. The standard and creation logins use dialect 3, with creation taking the
 * password in upper case, and the one-shot login uses dialect 1. The database paths are resolved
 * under the program folder.
 */
#include "core/database/DatabaseSettings.h"

#include "platform/os/Paths.h"
#include "platform/os/Settings.h"

namespace core {

QString AdministratorPasswordKey()
{
    return QStringLiteral("database/password");
}

QString AdministratorPassword()
{
    return platform::os::Settings().text(AdministratorPasswordKey());
}

QString CreationPassword()
{
    return AdministratorPassword().toUpper();
}

QString DatabaseFolder()
{
    return platform::os::Paths::resolve(u"DB") + QLatin1Char('/');
}

QString OneShotDatabaseFile()
{
    // The path is written with a backslash; Paths::resolve turns it into the file on disk.
    return platform::os::Paths::resolve(u"DB\\SB1.GDB");
}

platform::db::ConnectionParams ConnectionSettings::standard(const QString& databaseFile) const
{
    return {databaseFile, QStringLiteral("SYSDBA"), m_password, 3};
}

platform::db::ConnectionParams ConnectionSettings::creation(const QString& databaseFile) const
{
    return {databaseFile, QStringLiteral("SYSDBA"), m_password.toUpper(), 3};
}

platform::db::ConnectionParams ConnectionSettings::oneShot(const QString& databaseFile) const
{
    return {databaseFile, QStringLiteral("SYSDBA"), m_password, 1};
}

platform::db::ConnectionParams StandardConnectionParams(const QString& databaseFile)
{
    return ConnectionSettings::fromSettings().standard(databaseFile);
}

} // namespace core
