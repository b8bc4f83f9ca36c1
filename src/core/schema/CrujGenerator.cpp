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

struct StoredParameter
{
    QString name;
    platform::db::ParameterType type;
    bool operator==(const StoredParameter& other) const
    {
        return name == other.name && type.name == other.type.name && type.size == other.type.size
               && type.characterSet == other.type.characterSet;
    }
};

// The body of the generated procedure: what follows its " AS " line up to the terminator, which
// is what the engine keeps as the procedure's source.
QString generatedBody(const QString& script)
{
    const QString as = QStringLiteral("\r\n AS \r\n");
    const qsizetype start = script.indexOf(as);
    const qsizetype end = script.indexOf(u'^');
    if (start < 0 || end < start)
        return {};
    return script.mid(start + as.size(), end - start - as.size()).trimmed();
}

const QString ProcedureQuery = QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                               "WHERE RDB$PROCEDURE_NAME = :NOME AND RDB$PACKAGE_NAME IS NULL "
                                               "AND RDB$ENGINE_NAME IS NULL AND RDB$PROCEDURE_TYPE = 1 "
                                               "AND COALESCE(RDB$VALID_BLR, 1) = 1");
const QString GrantQuery = QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = :NOME "
                                          "AND RDB$OBJECT_TYPE = 5 AND RDB$PRIVILEGE = 'X' AND RDB$USER = 'SYSDBA'");
const QString ColumnsQuery = QStringLiteral(
    "SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO, "
    "F.RDB$FIELD_SUB_TYPE AS SUBTIPO, F.RDB$FIELD_PRECISION AS PRECISAO, "
    "COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA, F.RDB$FIELD_LENGTH AS TAMANHO, "
    "F.RDB$CHARACTER_LENGTH AS CARACTERES, TRIM(CS.RDB$CHARACTER_SET_NAME) AS CONJUNTO, "
    "IIF(F.RDB$COMPUTED_BLR IS NULL AND F.RDB$DIMENSIONS IS NULL, 0, 1) AS FORA "
    "FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
    "WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_POSITION");

} // namespace

// The catalogue queries of the generation, each prepared on first use and kept.
struct CrujGenerator::Catalogue
{
    Catalogue(platform::db::Connection& db_, platform::db::Transaction& transaction_)
        : db(db_), transaction(transaction_), keys(db, transaction), columns(db, transaction, ColumnsQuery),
          procedure(db, transaction, ProcedureQuery), parameters(db, transaction, platform::db::procedureParametersQuery()),
          grant(db, transaction, GrantQuery)
    {
    }

    const QString& characterSet()
    {
        if (!defaultCharacterSet)
            defaultCharacterSet = databaseCharacterSet(db, transaction);
        return *defaultCharacterSet;
    }

    std::optional<CrujTable> readTable(const QString& table);
    bool storedProcedureMatches(const QString& procedureName, const QString& script, const QList<CrujColumn>& tableColumns);

    platform::db::Connection& db;
    platform::db::Transaction& transaction;
    platform::db::PrimaryKeys keys;
    Statement columns;
    Statement procedure;
    Statement parameters;
    Statement grant;
    std::optional<QString> defaultCharacterSet;
    // The last table read, kept for its second procedure.
    std::optional<CrujTable> lastTable;
};

std::optional<CrujTable> CrujGenerator::Catalogue::readTable(const QString& table)
{
    const QString name = table.trimmed().toUpper();
    if (lastTable && lastTable->name == name)
        return lastTable;
    lastTable.reset();
    CrujTable result;
    result.name = name;

    result.keys = keys.of(name);

    columns.param(QStringLiteral("TABELA")).setString(name);
    bool anyColumn = false;
    for (columns.execute(); !columns.eof(); columns.next()) {
        anyColumn = true;
        if (columns.fieldByName(QStringLiteral("FORA")).asInteger() != 0)
            continue;
        platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(columns);
        const QString characterSet = columns.fieldByName(QStringLiteral("CONJUNTO")).asString();
        if (!characterSet.isEmpty() && characterSet != this->characterSet())
            field.characterSet = characterSet;
        const QString column = columns.fieldByName(QStringLiteral("NOME")).asString();
        const auto type = platform::db::parameterType(field);
        if (!type) {
            columns.close();
            throw std::runtime_error(QStringLiteral("%1.%2: %3").arg(name, column, type.error()).toStdString());
        }
        result.columns.append({column, *type});
    }
    columns.close();
    if (!anyColumn)
        return std::nullopt;
    lastTable = result;
    return result;
}

// True when the stored procedure is exactly the one the script would make, parameters written as
// the generator writes them: plain types, no domains, defaults, NOT NULL or collations.
bool CrujGenerator::Catalogue::storedProcedureMatches(const QString& procedureName, const QString& script,
                                                      const QList<CrujColumn>& tableColumns)
{
    const QString body = generatedBody(script);
    if (body.isEmpty())
        return false;
    procedure.param(QStringLiteral("NOME")).setString(procedureName);
    procedure.execute();
    const bool sameBody = !procedure.eof() && !procedure.field(0).isNull() && procedure.field(0).asString().trimmed() == body;
    procedure.close();
    if (!sameBody)
        return false;

    QList<StoredParameter> inputs{{QStringLiteral("CRUJDEL"), {QStringLiteral("INTEGER"), {}, {}}}};
    for (const CrujColumn& column : tableColumns)
        inputs.append({QStringLiteral("P_") + column.name.toUpper(), column.type});
    const QList<StoredParameter> outputs{{QStringLiteral("RET_CRUJ"), {QStringLiteral("INTEGER"), {}, {}}}};

    parameters.param(QStringLiteral("NOME")).setString(procedureName);
    QList<StoredParameter> storedInputs, storedOutputs;
    bool plain = true;
    for (parameters.execute(); plain && !parameters.eof(); parameters.next()) {
        // A generated parameter has a plain type, no default and no NOT NULL.
        if (!platform::db::declaredWithPlainType(parameters) || !parameters.fieldByName(QStringLiteral("PADRAO")).isNull()
            || parameters.fieldByName(QStringLiteral("NAO_NULO")).asInteger() != 0) {
            plain = false;
            break;
        }
        platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(parameters);
        const QString characterSet = parameters.fieldByName(QStringLiteral("CONJUNTO")).asString();
        if (!characterSet.isEmpty() && characterSet != this->characterSet())
            field.characterSet = characterSet;
        const auto type = platform::db::parameterType(field);
        if (!type) {
            plain = false;
            break;
        }
        const bool output = parameters.fieldByName(QStringLiteral("SAIDA")).asInteger() == 1;
        (output ? storedOutputs : storedInputs).append({parameters.fieldByName(QStringLiteral("NOME")).asString(), *type});
    }
    parameters.close();
    if (!plain || storedInputs != inputs || storedOutputs != outputs)
        return false;

    grant.param(QStringLiteral("NOME")).setString(procedureName);
    grant.execute();
    const bool granted = !grant.eof() && grant.field(0).asInteger() > 0;
    grant.close();
    return granted;
}

CrujGenerator::CrujGenerator(platform::db::Connection& db, platform::db::Transaction& transaction)
    : m_catalogue(std::make_unique<Catalogue>(db, transaction))
{
}

CrujGenerator::~CrujGenerator() = default;

CrujOutcome CrujGenerator::generate(const QString& table, const QString& restriction, CrujMode mode)
{
    const std::optional<CrujTable> description = m_catalogue->readTable(table);
    if (!description || description->keys.isEmpty() || description->columns.isEmpty())
        return CrujOutcome::NoProcedure;
    const auto script = crujScript(*description, restriction, mode);
    if (!script)
        throw std::runtime_error(script.error().toStdString());
    if (m_catalogue->storedProcedureMatches(crujProcedureName(description->name, mode), *script, description->columns))
        return CrujOutcome::Unchanged;
    runSchemaScript(m_catalogue->db, m_catalogue->transaction, *script, QStringLiteral("^"), true);
    m_catalogue->transaction.commitRetaining();
    return CrujOutcome::Generated;
}

std::optional<CrujTable> CrujGenerator::describe(const QString& table)
{
    return m_catalogue->readTable(table);
}

std::optional<CrujTable> readCrujTable(platform::db::Connection& db, platform::db::Transaction& transaction,
                                       const QString& table)
{
    return CrujGenerator(db, transaction).describe(table);
}

CrujOutcome generateCrujProcedure(platform::db::Connection& db, platform::db::Transaction& transaction,
                                  const QString& table, const QString& restriction, CrujMode mode)
{
    return CrujGenerator(db, transaction).generate(table, restriction, mode);
}

} // namespace core
