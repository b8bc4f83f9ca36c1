#pragma once

#include <QString>

#include <optional>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// The main window's caption: the program's version, the distributor and the user, read again
// from PARAM_PE each time the window becomes active (a load may have changed them).
class MainCaption
{
public:
    struct User
    {
        QString USUARIO;
        QString NOME_USUARIO;
        QString NM_DISTRIB;
    };

    // The user of PARAM_PE's first row (all empty when the table has no row); nothing when the
    // table cannot be read.
    static std::optional<User> readUser(platform::db::Connection& db, platform::db::Transaction& sessao);

    // "Tessora - Versão 1.2.0.15.  ->  distributor  ->  Usuário: code - name", or only the version
    // part when PARAM_PE could not be read.
    static QString text(const QString& dottedVersion, const std::optional<User>& user);

    // This program's version with each of its four numbers followed by a point.
    static QString dottedVersion();
};

} // namespace core
