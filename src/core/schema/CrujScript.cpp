/*
 * Builds the SQL script that creates or alters a table's CRUJ_ or CRUJ2_ procedure and grants it
 * to SYSDBA. crujScript checks every name with checkNames and then picks one of three line
 * templates: insert, the usual upsert, or the PROGRAMAS upsert. It joins the template's lines and
 * fills each <...> placeholder with text built from the table's columns and keys. Each template
 * ends its procedure and its grant with '^', the statement separator.
 */
#include "core/schema/CrujScript.h"

#include "platform/db/Catalogue.h"

#include <array>

namespace core {

namespace {

using platform::os::Result;
using platform::os::Status;

// Compared with the trimmed, upper-cased table name, so 'programas ' also gets the PROGRAMAS
// template, but only in Upsert mode.
const QString ProgramasTable = QStringLiteral("PROGRAMAS");
// Columns of PROGRAMAS that the load refreshes even on rows edited locally.
const QString RefreshableColumns = QStringLiteral("DLLFUNC;ARQRETORNADO;");

// Placeholders: <CAB_CAMPOS> holds the parameter declarations, <SET> the update list, <CHAVE> the
// key condition, and <CAMPOS> and <PCAMPOS> the insert columns and values. An UPDATE that touches
// no row falls through to the INSERT. RET_CRUJ ends as 1 after an insert and 2 after an update or
// a delete that found a row, and stays unset when a delete finds none.
constexpr std::array TemplateUpsert = {
    " CREATE or alter PROCEDURE CRUJ_<TABLE> ",
    "  (CRUJDEL INTEGER,<CAB_CAMPOS>) ",
    " RETURNS (RET_CRUJ INTEGER) ",
    " AS ",
    " begin ",
    " if (CRUJDEL >0) then ",
    "BEGIN ",
    "  RET_CRUJ = 1; ",
    "  UPDATE <TABLE> ",
    "  SET <SET> ",
    "  WHERE <CHAVE> ; ",
    " ",
    " if (row_count = 0) then ",
    " begin ",
    "  INSERT INTO <TABLE> (<CAMPOS>) ",
    "  VALUES  (<PCAMPOS>); ",
    " end ",
    " else ",
    " begin ",
    "   RET_CRUJ = 2; ",
    " end ",
    " END ",
    "ELSE ",
    "BEGIN ",
    "   DELETE FROM <TABLE> ",
    "  WHERE <CHAVE> ; ",
    "   if (ROW_COUNT > 0) then ",
    "      RET_CRUJ = 2; ",
    "END ",
    "  SUSPEND; ",
    "end^ GRANT EXECUTE ON PROCEDURE CRUJ_<TABLE> TO SYSDBA^",
};

// Like TemplateUpsert, except that the update first counts rows with the same CODIGO and LOCAL
// 'S'. When there is one, only the <SETPROGRAMAS> columns are set.
constexpr std::array TemplateUpsertProgramas = {
    " CREATE OR ALTER PROCEDURE CRUJ_<TABLE> ",
    " (CRUJDEL INTEGER, <CAB_CAMPOS>) ",
    " RETURNS (RET_CRUJ INTEGER) ",
    " AS ",
    " DECLARE VARIABLE P_COUNT INTEGER; ",
    " BEGIN ",
    " IF (CRUJDEL > 0) THEN ",
    " BEGIN ",
    " RET_CRUJ = 1; ",
    " SELECT COUNT(*) FROM <TABLE> WHERE COALESCE(LOCAL, 'N') = 'S' AND CODIGO = :P_CODIGO INTO :P_COUNT; ",
    " IF (P_COUNT = 0) THEN BEGIN ",
    " UPDATE <TABLE> ",
    " SET <SET> ",
    " WHERE <CHAVE> ; ",
    " END ",
    " ELSE BEGIN ",
    " UPDATE <TABLE> ",
    " SET <SETPROGRAMAS> ",
    " WHERE <CHAVE> ; ",
    " END ",
    " ",
    " IF (row_count = 0) THEN ",
    " BEGIN ",
    " INSERT INTO <TABLE> (<CAMPOS>) ",
    " VALUES (<PCAMPOS>); ",
    " END ",
    " ELSE ",
    " BEGIN ",
    " RET_CRUJ = 2; ",
    " END ",
    " END ",
    " ELSE ",
    " BEGIN ",
    " DELETE FROM <TABLE> ",
    " WHERE <CHAVE>; ",
    " IF (ROW_COUNT > 0) THEN ",
    " RET_CRUJ = 2; ",
    " END ",
    " SUSPEND; ",
    " END^ GRANT EXECUTE ON PROCEDURE CRUJ_<TABLE> TO SYSDBA^",
};

// Insert only: CRUJDEL is declared but never read, and RET_CRUJ is always 1.
constexpr std::array TemplateInsert = {
    "CREATE OR ALTER PROCEDURE CRUJ2_<TABLE> ",
    " (CRUJDEL INTEGER,<CAB_CAMPOS>) ",
    " RETURNS (RET_CRUJ INTEGER) ",
    " AS ",
    " BEGIN ",
    " RET_CRUJ = 1; ",
    " INSERT INTO <TABLE> (<CAMPOS>) ",
    " VALUES (<PCAMPOS>); ",
    " SUSPEND; ",
    " END^ GRANT EXECUTE ON PROCEDURE CRUJ2_<TABLE> TO SYSDBA^",
};

// Lines are read as Latin-1 and joined with CR LF, so the last line gets no line end.
template<std::size_t N>
QString joinLines(const std::array<const char*, N>& lines)
{
    QStringList joined;
    for (const char* line : lines)
        joined.append(QString::fromLatin1(line));
    return joined.join(QStringLiteral("\r\n"));
}

QString dropLast(QString text, int count)
{
    text.chop(count);
    return text;
}

QString columnDeclaration(const CrujColumn& column)
{
    const platform::db::ParameterType& type = column.type;
    // Gives ' p_NAME TYPE', then ' (size)' and ' CHARACTER SET cs' when present, then ' ,' without
    // a size or ',' with one. crujScript drops only the last character of the joined list, so ID
    // INTEGER and NOME VARCHAR of size 40 give ' p_ID INTEGER , p_NOME VARCHAR (40)'.
    QString text = QStringLiteral(" p_") + column.name + u' ' + type.name;
    if (!type.size.isEmpty())
        text += QStringLiteral(" (") + type.size + u')';
    if (!type.characterSet.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + type.characterSet;
    text += type.size.isEmpty() ? QStringLiteral(" ,") : QStringLiteral(",");
    return text;
}

Status checkNames(const CrujTable& table, CrujMode mode)
{
    // Each of these names is pasted into SQL unquoted, so each must pass isRegularIdentifier: the
    // table, the procedure name, each column and its P_ parameter, and each key. The first failure
    // is returned.
    if (!platform::db::isRegularIdentifier(table.name) || !platform::db::isRegularIdentifier(crujProcedureName(table.name, mode)))
        return Status::failure(QStringLiteral("Nome de tabela impróprio para o procedimento gerado: %1").arg(table.name));
    for (const CrujColumn& column : table.columns)
        if (!platform::db::isRegularIdentifier(column.name) || !platform::db::isRegularIdentifier(QStringLiteral("P_") + column.name))
            return Status::failure(QStringLiteral("Nome de campo impróprio para o procedimento gerado: %1.%2")
                                       .arg(table.name, column.name));
    for (const QString& key : table.keys)
        if (!platform::db::isRegularIdentifier(key))
            return Status::failure(QStringLiteral("Nome de chave impróprio: %1.%2").arg(table.name, key));
    return {};
}

} // namespace

QString crujProcedureName(const QString& table, CrujMode mode)
{
    return (mode == CrujMode::Insert ? QStringLiteral("CRUJ2_") : QStringLiteral("CRUJ_")) + table;
}

Result<QString> crujScript(const CrujTable& table, const QString& restriction, CrujMode mode)
{
    // Names are checked before emptiness, so a table with bad names and no key reports its names.
    if (const Status names = checkNames(table, mode); !names)
        return Result<QString>::failure(names.error());
    if (table.columns.isEmpty() || table.keys.isEmpty())
        return Result<QString>::failure(QStringLiteral("Tabela %1 sem campos ou sem chave primária").arg(table.name));

    const bool programas = mode == CrujMode::Upsert && table.name.trimmed().toUpper() == ProgramasTable;

    QString campos, cabCampos, pCampos, set, setProgramas, chave;
    for (const CrujColumn& column : table.columns) {
        const QString& name = column.name;
        campos += u' ' + name + u',';
        cabCampos += columnDeclaration(column);
        pCampos += QStringLiteral(" COALESCE(:p_") + name + QStringLiteral(",NULL),");
        // A NULL parameter keeps the stored value: ' NOME= COALESCE(:P_NOME,NOME),'.
        set += u' ' + name + QStringLiteral("= COALESCE(:P_") + name + u',' + name + QStringLiteral("),");
        if (programas && RefreshableColumns.contains(name.toUpper() + u';'))
            setProgramas += u' ' + name + QStringLiteral("= COALESCE(:P_") + name + u',' + name + QStringLiteral(") ,");
    }
    for (const QString& key : table.keys)
        chave += key + QStringLiteral(" = :p_") + key + QStringLiteral(" and ");
    // Removes the trailing ' and ', so keys ID and SERIE give 'ID = :p_ID and SERIE = :p_SERIE'. A
    // restriction X = 1 then adds ' AND X = 1'.
    chave = dropLast(chave, 5);
    if (!restriction.trimmed().isEmpty())
        chave += QStringLiteral(" AND ") + restriction;

    QString text = mode == CrujMode::Insert ? joinLines(TemplateInsert)
                   : programas             ? joinLines(TemplateUpsertProgramas)
                                           : joinLines(TemplateUpsert);
    text.replace(QStringLiteral("<TABLE>"), table.name);
    text.replace(QStringLiteral("<SET>"), dropLast(set, 1));
    text.replace(QStringLiteral("<SETPROGRAMAS>"), setProgramas.isEmpty() ? QString() : dropLast(setProgramas, 1));
    text.replace(QStringLiteral("<CAB_CAMPOS>"), dropLast(cabCampos, 1));
    text.replace(QStringLiteral("<CAMPOS>"), dropLast(campos, 1));
    text.replace(QStringLiteral("<PCAMPOS>"), dropLast(pCampos, 1));
    // Filled last, so the restriction's text is never searched for placeholders.
    text.replace(QStringLiteral("<CHAVE>"), chave);
    return text;
}

} // namespace core
