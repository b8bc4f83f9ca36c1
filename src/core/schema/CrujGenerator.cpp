#include "core/schema/CrujGenerator.h"

#include "core/schema/SchemaScript.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Statement.h"

#include <stdexcept>

namespace core {

namespace {

using platform::db::Statement;

QString databaseCharacterSet(platform::db::Connection& db, platform::db::Transaction& transaction)
{
    Statement query(db, transaction, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    query.execute();
    return query.eof() ? QString() : query.field(0).asString();
}

} // namespace

std::optional<CrujTable> readCrujTable(platform::db::Connection& db, platform::db::Transaction& transaction,
                                       const QString& table)
{
    const QString name = table.trimmed().toUpper();
    CrujTable result;
    result.name = name;

    result.keys = platform::db::primaryKeyColumns(db, transaction, name);

    const QString defaultCharacterSet = databaseCharacterSet(db, transaction);
    Statement columns(db, transaction,
                      QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO, "
                                     "F.RDB$FIELD_SUB_TYPE AS SUBTIPO, F.RDB$FIELD_PRECISION AS PRECISAO, "
                                     "COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA, F.RDB$FIELD_LENGTH AS TAMANHO, "
                                     "F.RDB$CHARACTER_LENGTH AS CARACTERES, TRIM(CS.RDB$CHARACTER_SET_NAME) AS CONJUNTO, "
                                     "IIF(F.RDB$COMPUTED_BLR IS NULL AND F.RDB$DIMENSIONS IS NULL, 0, 1) AS FORA "
                                     "FROM RDB$RELATION_FIELDS RF "
                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                                     "WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_POSITION"));
    columns.param(QStringLiteral("TABELA")).setString(name);
    bool anyColumn = false;
    for (columns.execute(); !columns.eof(); columns.next()) {
        anyColumn = true;
        if (columns.fieldByName(QStringLiteral("FORA")).asInteger() != 0)
            continue;
        platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(columns);
        const QString characterSet = columns.fieldByName(QStringLiteral("CONJUNTO")).asString();
        if (!characterSet.isEmpty() && characterSet != defaultCharacterSet)
            field.characterSet = characterSet;
        const QString column = columns.fieldByName(QStringLiteral("NOME")).asString();
        const auto type = platform::db::parameterType(field);
        if (!type)
            throw std::runtime_error(QStringLiteral("%1.%2: %3").arg(name, column, type.error()).toStdString());
        result.columns.append({column, *type});
    }
    if (!anyColumn)
        return std::nullopt;
    return result;
}

bool generateCrujProcedure(platform::db::Connection& db, platform::db::Transaction& transaction,
                           const QString& table, const QString& restriction, CrujMode mode)
{
    const std::optional<CrujTable> description = readCrujTable(db, transaction, table);
    if (!description || description->keys.isEmpty() || description->columns.isEmpty())
        return false;
    const auto script = crujScript(*description, restriction, mode);
    if (!script)
        throw std::runtime_error(script.error().toStdString());
    runSchemaScript(db, transaction, *script, QStringLiteral("^"), true);
    transaction.commitRetaining();
    return true;
}

} // namespace core
