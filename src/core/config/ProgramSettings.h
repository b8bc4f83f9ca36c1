#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QVector>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {

// The row of `PROGRAMAS` that the settings window edits.
struct ProgramRow
{
    int CODIGO = 0;
    QString DESCRICAO;
    QString DIRPEDIDO, ARQPEDIDO, DIRRETORNO, ARQRETORNO, ARQNFE, DIRPRECO, ARQPRECO, DIRDICIONA, ARQDICIONA;
};

struct ProgramChoice
{
    int CODIGO = 0;
    QString DESCRICAO;
};

// The settings of the order program in use (the settings window's rules, without widgets).
class ProgramSettings
{
public:
    ProgramSettings(platform::db::Connection& db, platform::db::Transaction& sessao);

    // `Vkprogramas`: every program by its description.
    QVector<ProgramChoice> programs();
    ProgramRow program(int codigo);

    // The program in use (`PROGRAMA` of `CONFIG`), stored at once when chosen.
    int current();
    void choose(int codigo);

    // `FormClose`: the program's folders and file names are stored (the row becomes `LOCAL`
    // "S"), `LAYOUT_CORRENTE` follows the choice, and with a user code `tessora.ini` is written
    // from the configuration row. File names must be bare names (a mask is allowed); a row with
    // another is refused whole, with the reason.
    platform::os::Status save(const ProgramRow& row);

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
};

} // namespace core
