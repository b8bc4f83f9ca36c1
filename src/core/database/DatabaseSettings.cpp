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
    return platform::os::Paths::resolve(u"DB\\SB1.GDB");
}

platform::db::ConnectionParams StandardConnectionParams(const QString& databaseFile)
{
    platform::db::ConnectionParams params;
    params.database = databaseFile;
    params.user = QStringLiteral("SYSDBA");
    params.password = AdministratorPassword();
    params.dialect = 3;
    return params;
}

} // namespace core
