#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace core {

// The database administrator's password: the setting "database/password" of settings.conf
// (the deployment's file ships it). Creating a database uses its upper-case form.
QString AdministratorPassword();
// Its key in settings.conf.
QString AdministratorPasswordKey();
QString CreationPassword();

// The program folder's database folder, with a trailing separator.
QString DatabaseFolder();
// The file the one-shot script runs on (program folder's DB\SB1.GDB, found in any letter case).
QString OneShotDatabaseFile();

// "user_name=sysdba", "password=" + the setting, dialect 3: how Tessora opens a database file.
platform::db::ConnectionParams StandardConnectionParams(const QString& databaseFile);

} // namespace core
