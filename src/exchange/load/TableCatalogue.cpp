/*
 * Reads a table's columns from the engine's system tables RDB$RELATION_FIELDS and RDB$FIELDS in
 * their declared order. It also finds a column by exact name and builds the text parameter through
 * which the engine converts a value into the column's type.
 */
#include "exchange/load/TableCatalogue.h"

#include "platform/db/Statement.h"

namespace exchange {

namespace {
// The longest text a parameter can carry in UTF8 (32,765 bytes).
constexpr int BlobParameterLength = 8191;
// Long enough for any number, date or timestamp written as text.
constexpr int NonTextParameterLength = 64;
} // namespace

std::vector<CatalogueColumn> TableCatalogue::columns(platform::db::Connection& connection,
                                                     platform::db::Transaction& transaction, const QString& table)
{
    platform::db::Statement query(connection, transaction,
                                  QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) NAME, F.RDB$FIELD_TYPE FIELD_TYPE, "
                                                 "COALESCE(F.RDB$CHARACTER_LENGTH, 0) CHARS, "
                                                 "COALESCE(F.RDB$FIELD_SUB_TYPE, 0) SUB_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0) SCALE, "
                                                 "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL, 0, 1) HAS_DEFAULT "
                                                 "FROM RDB$RELATION_FIELDS RF "
                                                 "JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) "
                                                 "WHERE (RF.RDB$RELATION_NAME = :TABELA) "
                                                 "ORDER BY RF.RDB$FIELD_POSITION"));
    // The relation name is matched exactly, so a table whose name differs in case or spelling
    // yields no rows and an empty vector.
    query.param(QStringLiteral("TABELA")).setString(table);
    std::vector<CatalogueColumn> result;
    for (query.execute(); !query.eof(); query.next()) {
        CatalogueColumn column;
        column.name = query.field(0).asString();
        const int type = query.field(1).asInteger();
        column.text = type == platform::db::FieldType::Char || type == platform::db::FieldType::Varchar;
        // A BLOB has no character length of its own, so it gets BlobParameterLength, the most a
        // bound parameter carries.
        column.charLength = type == platform::db::FieldType::Blob ? BlobParameterLength : query.field(2).asInteger();
        column.fieldType = type;
        column.subType = query.field(3).asInteger();
        // The catalogue stores scale as a negative number, so -2 for NUMERIC(9,2) becomes 2; other
        // columns read 0.
        column.scale = -query.field(4).asInteger();
        column.hasDefault = query.field(5).asInteger() != 0;
        // text is set twice: first for CHAR and VARCHAR, then widened to cover BLOBs of every sub
        // type.
        column.text = column.text || type == platform::db::FieldType::Blob;
        result.push_back(std::move(column));
    }
    return result;
}

const CatalogueColumn* TableCatalogue::find(const std::vector<CatalogueColumn>& columns, const QString& name)
{
    // The comparison is exact and case-sensitive; the returned pointer points into `columns` and
    // stays valid only while that vector is unchanged.
    for (const auto& column : columns)
        if (column.name == name)
            return &column;
    return nullptr;
}

QString TableCatalogue::textParameter(const QString& name, const CatalogueColumn& column)
{
    // A text column with a length uses that length: a VARCHAR(40) column named NOME gives
    // CAST(:NOME AS VARCHAR(40) CHARACTER SET UTF8). Any other column gets VARCHAR(64).
    const int length = column.text && column.charLength > 0 ? column.charLength : NonTextParameterLength;
    return QStringLiteral("CAST(:%1 AS VARCHAR(%2) CHARACTER SET UTF8)").arg(name).arg(length);
}

} // namespace exchange
