#pragma once

#include <QString>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {

// `PathConfig`: the folders, files and conversion code of the order program in use.
struct PathConfig
{
    QString ARQPEDIDO;
    QString DIRPEDIDO;
    QString DIRRETORNO;
    QString DIRDICIONA;
    QString ARQDICIONA;
    QString ARQNFE;
    QString DIRPRECO;
    QString ARQPRECO;
    QString ARQRETORNO;
    QString ARQRETORNADO;
    QString DLLFUNC;
    int PROGRAMA = 0;

    // The pending order file: `ARQPEDIDO` in the program folder, the one place every writer and
    // deleter of that file uses. Empty when `ARQPEDIDO` is not a bare name (it comes with the
    // server's data and must never lead elsewhere).
    QString pendingOrderFile() const;
    // `DIRPEDIDO` + `ARQPEDIDO` resolved against the program folder (`ARQPEDIDO` may be a mask);
    // empty when `ARQPEDIDO` is not a bare name.
    QString orderFiles() const;
};

// `LoadProgramPaths`: the `PROGRAMAS` row of `PROGRAMA` of `CONFIG` into `paths` (texts trimmed
// but for the price folder and file, folders ending with "\" when not empty, the conversion code
// in upper case). Without such a row the previous values stay. True when the dictionary folder
// exists.
bool LoadProgramPaths(platform::db::Connection& db, platform::db::Transaction& sessao, PathConfig& paths);

} // namespace core
