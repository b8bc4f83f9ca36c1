/*
 * Backs the program settings window: it lists and reads PROGRAMAS rows, and reads and sets the
 * chosen program through a ConfigRow on the same session. save checks the file names first. It
 * then updates the PROGRAMAS row and LAYOUT_CORRENTE under one commit, and finally rewrites
 * tessora.ini from the CONFIG row.
 */
#include "core/config/ProgramSettings.h"

#include "core/database/Database.h"
#include "core/config/ConfigRow.h"
#include "core/config/TessoraIni.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"

namespace core {

using platform::db::Statement;
using platform::os::Status;

ProgramSettings::ProgramSettings(platform::db::Connection& db, platform::db::Transaction& sessao) : m_db(db), m_sessao(sessao) {}

QVector<ProgramChoice> ProgramSettings::programs()
{
    core::StartTransactionIfNeeded(m_sessao);
    QVector<ProgramChoice> list;
    // ORDER BY 2 sorts by the second selected column, the description.
    Statement all(m_db, m_sessao, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PROGRAMAS ORDER BY 2"));
    for (all.execute(); !all.eof(); all.next())
        list.push_back({all.field(0).asInteger(), all.field(1).asString()});
    return list;
}

ProgramRow ProgramSettings::program(int codigo)
{
    core::StartTransactionIfNeeded(m_sessao);
    Statement one(m_db, m_sessao,
                  QStringLiteral("SELECT CODIGO, DESCRICAO, DIRPEDIDO, ARQPEDIDO, DIRRETORNO, ARQRETORNO, ARQNFE, DIRPRECO, "
                                 "ARQPRECO, DIRDICIONA, ARQDICIONA FROM PROGRAMAS WHERE CODIGO = :CODIGO"));
    one.param(QStringLiteral("CODIGO")).setInteger(codigo);
    one.execute();
    ProgramRow row;
    if (one.eof())
        return row;
    row.CODIGO = one.field(0).asInteger();
    row.DESCRICAO = one.field(1).asString();
    // The pointers follow the SELECT order from the third column on, so field i+2 lands in pointer
    // i. Adding a column means changing the query, this array and the count 9 together.
    QString* fields[] = {&row.DIRPEDIDO, &row.ARQPEDIDO, &row.DIRRETORNO, &row.ARQRETORNO, &row.ARQNFE,
                         &row.DIRPRECO,  &row.ARQPRECO,  &row.DIRDICIONA, &row.ARQDICIONA};
    for (int i = 0; i < 9; ++i)
        *fields[i] = one.field(i + 2).asString();
    return row;
}

int ProgramSettings::current()
{
    // A fresh ConfigRow is built on each call; it holds only references, so this reads the stored
    // value from the database.
    return ConfigRow(m_db, m_sessao).programa();
}

void ProgramSettings::choose(int codigo)
{
    ConfigRow(m_db, m_sessao).setPrograma(codigo);
}

Status ProgramSettings::save(const ProgramRow& row)
{
    const std::pair<const char*, QString> names[] = {{"ARQ. PEDIDO", row.ARQPEDIDO}, {"ARQ. RETORNO", row.ARQRETORNO},
                                                     {"NF", row.ARQNFE},            {"ARQ. PRECO", row.ARQPRECO},
                                                     {"ARQ. DICIONARIO", row.ARQDICIONA}};
    for (const auto& [label, name] : names) {
        // Names are checked trimmed, and a blank name passes. The first offending name stops the
        // save before any statement runs, so nothing is written.
        if (!name.trimmed().isEmpty() && !platform::os::Paths::isBareName(name.trimmed()))
            return Status::failure(QStringLiteral("%1: \"%2\" deve ser apenas o nome do arquivo, sem pasta.")
                                       .arg(QLatin1String(label), name));
    }
    core::StartTransactionIfNeeded(m_sessao);
    Statement update(m_db, m_sessao,
                     QStringLiteral("UPDATE PROGRAMAS SET DIRPEDIDO = :DIRPEDIDO, ARQPEDIDO = :ARQPEDIDO, DIRRETORNO = :DIRRETORNO, "
                                    "ARQRETORNO = :ARQRETORNO, DIRPRECO = :DIRPRECO, ARQPRECO = :ARQPRECO, DIRDICIONA = :DIRDICIONA, "
                                    "ARQDICIONA = :ARQDICIONA, ARQNFE = :ARQNFE, LOCAL = 'S' WHERE CODIGO = :CODIGO"));
    update.param(QStringLiteral("DIRPEDIDO")).setString(row.DIRPEDIDO);
    // File names are stored upper-cased; folders are stored as typed.
    update.param(QStringLiteral("ARQPEDIDO")).setString(row.ARQPEDIDO.toUpper());
    update.param(QStringLiteral("DIRRETORNO")).setString(row.DIRRETORNO);
    update.param(QStringLiteral("ARQRETORNO")).setString(row.ARQRETORNO.toUpper());
    update.param(QStringLiteral("DIRPRECO")).setString(row.DIRPRECO);
    update.param(QStringLiteral("ARQPRECO")).setString(row.ARQPRECO.toUpper());
    update.param(QStringLiteral("DIRDICIONA")).setString(row.DIRDICIONA);
    update.param(QStringLiteral("ARQDICIONA")).setString(row.ARQDICIONA.toUpper());
    update.param(QStringLiteral("ARQNFE")).setString(row.ARQNFE.toUpper());
    update.param(QStringLiteral("CODIGO")).setInteger(row.CODIGO);
    update.execute();
    Statement layout(m_db, m_sessao, QStringLiteral("UPDATE LAYOUT_CORRENTE SET PROGRAMA = :PROGRAMA"));
    // The program in use, read from CONFIG, goes into every LAYOUT_CORRENTE row, because this
    // UPDATE has no WHERE clause.
    layout.param(QStringLiteral("PROGRAMA")).setInteger(current());
    layout.execute();
    // The commit comes before the tessora.ini step, so a failure to write the file still leaves
    // the database changes stored.
    m_sessao.commitRetaining();

    Statement config(m_db, m_sessao, QStringLiteral("SELECT PORTA, IP, USUARIO FROM CONFIG WHERE ID_CONFIG = 1"));
    config.execute();
    if (config.eof())
        return {};
    const QString user = config.field(2).asString().trimmed();
    if (user.isEmpty())
        return {};
    QString ip = config.field(1).asString().trimmed();
    if (const qsizetype blank = ip.indexOf(u' '); blank >= 0)
        ip.remove(blank, 1);
    return TessoraIni::write(config.field(0).asString().trimmed(), ip, user);
}

} // namespace core
