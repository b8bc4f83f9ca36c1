#pragma once

#include "platform/db/Connection.h"

#include <QString>

#include <utility>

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

// How Tessora logs on to its database files, built in one place from the administrator's
// password: the start-up, the schema upgrade and the one-shot script receive one of these.
class ConnectionSettings
{
public:
    explicit ConnectionSettings(QString password) : m_password(std::move(password)) {}
    // With the password of settings.conf.
    static ConnectionSettings fromSettings() { return ConnectionSettings(AdministratorPassword()); }

    // "user_name=sysdba", "password=" + the setting, dialect 3: how a database file is opened.
    platform::db::ConnectionParams standard(const QString& databaseFile) const;
    // Creating a database takes the password in upper case.
    platform::db::ConnectionParams creation(const QString& databaseFile) const;
    // The one-shot script runs in dialect 1.
    platform::db::ConnectionParams oneShot(const QString& databaseFile) const;

    const QString& password() const { return m_password; }

private:
    QString m_password;
};

// ConnectionSettings::fromSettings().standard(databaseFile).
platform::db::ConnectionParams StandardConnectionParams(const QString& databaseFile);

} // namespace core
