/*
 * Loads the paths of the order program chosen in CONFIG by joining it to its PROGRAMAS row, making
 * folders end in a backslash. Order file paths are built from these values only when the file name
 * is a bare name.
 */
#include "core/config/ProgramPaths.h"

#include "core/database/Database.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"

namespace core {

using platform::os::Paths;

namespace {

QString asFolder(const QString& value)
{
    const QString trimmed = value.trimmed();
    // Example: " C:\Ped " becomes "C:\Ped\", "C:\Ped\" stays as it is, and a blank value stays
    // empty rather than turning into a lone backslash.
    if (trimmed.isEmpty() || trimmed.endsWith(u'\\'))
        return trimmed;
    return trimmed + u'\\';
}

} // namespace

QString PathConfig::pendingOrderFile() const
{
    if (!Paths::isBareName(ARQPEDIDO))
        return {};
    return Paths::resolve(ARQPEDIDO);
}

QString PathConfig::orderFiles() const
{
    if (!Paths::isBareName(ARQPEDIDO))
        return {};
    // The folder is prefixed by plain concatenation, which is why asFolder makes DIRPEDIDO end in
    // a backslash.
    return Paths::resolve(QString(DIRPEDIDO + ARQPEDIDO));
}

bool LoadProgramPaths(platform::db::Connection& db, platform::db::Transaction& sessao, PathConfig& paths)
{
    core::StartTransactionIfNeeded(sessao);
    platform::db::Statement row(db, sessao,
                                QStringLiteral("SELECT C.PROGRAMA, P.ARQPEDIDO, P.DIRPEDIDO, P.DIRRETORNO, P.DIRDICIONA, "
                                               "P.ARQDICIONA, P.ARQNFE, P.DIRPRECO, P.ARQPRECO, P.ARQRETORNO, "
                                               "P.ARQRETORNADO, P.DLLFUNC FROM CONFIG C "
                                               "JOIN PROGRAMAS P ON P.CODIGO = C.PROGRAMA WHERE C.ID_CONFIG = 1"));
    row.execute();
    if (!row.eof()) {
        paths.PROGRAMA = row.field(0).asInteger();
        paths.ARQPEDIDO = row.field(1).asString().trimmed();
        paths.DIRPEDIDO = asFolder(row.field(2).asString());
        paths.DIRRETORNO = asFolder(row.field(3).asString());
        paths.DIRDICIONA = asFolder(row.field(4).asString());
        paths.ARQDICIONA = row.field(5).asString().trimmed();
        paths.ARQNFE = row.field(6).asString().trimmed();
        paths.DIRPRECO = row.field(7).asString();
        paths.ARQPRECO = row.field(8).asString();
        paths.ARQRETORNO = row.field(9).asString().trimmed();
        paths.ARQRETORNADO = row.field(10).asString().trimmed();
        paths.DLLFUNC = row.field(11).asString().trimmed().toUpper();
    }
    // The result depends on DIRDICIONA whether or not a row was found. Without a row, a folder
    // still set from an earlier load can make this true.
    return !paths.DIRDICIONA.isEmpty() && Paths::isFolder(paths.DIRDICIONA);
}

} // namespace core
