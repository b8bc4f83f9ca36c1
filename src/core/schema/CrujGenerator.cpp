#include "core/schema/CrujGenerator.h"

#include "core/schema/SchemaScript.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <QSet>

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

// Every generated procedure's name starts so.
const QString GeneratedPrefix = QStringLiteral("CRUJ");

// The catalogue is read for many tables or procedures at once, those whose names start with
// :PREFIXO (all of them for an empty one), rows grouped by name.
const QString KeysQuery = QStringLiteral("SELECT TRIM(A.RDB$RELATION_NAME), TRIM(C.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS A "
                                         "JOIN RDB$INDICES B ON A.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                         "JOIN RDB$INDEX_SEGMENTS C ON C.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                         "WHERE A.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND A.RDB$RELATION_NAME STARTING WITH :PREFIXO "
                                         "AND B.RDB$UNIQUE_FLAG = 1 ORDER BY A.RDB$RELATION_NAME, C.RDB$FIELD_POSITION");
const QString ColumnsQuery = QStringLiteral(
    "SELECT TRIM(RF.RDB$RELATION_NAME) AS TABELA, TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO, "
    "F.RDB$FIELD_SUB_TYPE AS SUBTIPO, F.RDB$FIELD_PRECISION AS PRECISAO, "
    "COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA, F.RDB$FIELD_LENGTH AS TAMANHO, "
    "F.RDB$CHARACTER_LENGTH AS CARACTERES, TRIM(CS.RDB$CHARACTER_SET_NAME) AS CONJUNTO, "
    "IIF(F.RDB$COMPUTED_BLR IS NULL AND F.RDB$DIMENSIONS IS NULL, 0, 1) AS FORA "
    "FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
    "WHERE RF.RDB$RELATION_NAME STARTING WITH :PREFIXO ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
const QString ProceduresQuery = QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                               "WHERE RDB$PROCEDURE_NAME STARTING WITH :PREFIXO AND RDB$PACKAGE_NAME IS NULL "
                                               "AND RDB$ENGINE_NAME IS NULL AND RDB$PROCEDURE_TYPE = 1 "
                                               "AND COALESCE(RDB$VALID_BLR, 1) = 1");
const QString GrantsQuery = QStringLiteral("SELECT DISTINCT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                                           "WHERE RDB$RELATION_NAME STARTING WITH :PREFIXO "
                                           "AND RDB$OBJECT_TYPE = 5 AND RDB$PRIVILEGE = 'X' AND RDB$USER = 'SYSDBA'");

// A column as the catalogue holds it; its parameter type is worked out when its table is asked
// for, so that an odd column of a table nobody asks for is no error.
struct StoredColumn
{
    QString name;
    platform::db::CatalogueFieldType field;
    bool writable = true;
};

struct StoredTable
{
    QStringList keys;
    QList<StoredColumn> columns;
};

// A generated procedure as far as the comparison needs it: a parameter declared otherwise than
// the generator declares its own is kept as nothing.
struct StoredProcedure
{
    std::optional<QString> source;
    QList<std::optional<StoredParameter>> inputs, outputs;
    bool granted = false;
};

void setPrefix(Statement& query, const QString& prefix)
{
    query.param(QStringLiteral("PREFIXO")).setString(prefix);
}

template<typename Map>
void eraseStartingWith(Map& map, const QString& prefix)
{
    for (auto it = map.begin(); it != map.end();)
        it = it.key().startsWith(prefix) ? map.erase(it) : std::next(it);
}

} // namespace

// What the generation asks of the catalogue, read in a few passes over all tables and generated
// procedures (or, for one table, over those of its name) rather than query by query for each.
// Tables do not change during a generator's life; a procedure it generates is read again.
struct CrujGenerator::Catalogue
{
    Catalogue(platform::db::Connection& db_, platform::db::Transaction& transaction_, std::optional<QString> only_)
        : db(db_), transaction(transaction_), only(std::move(only_))
    {
    }

    const QString& characterSet()
    {
        if (!defaultCharacterSet)
            defaultCharacterSet = databaseCharacterSet(db, transaction);
        return *defaultCharacterSet;
    }

    Statement& prepared(std::unique_ptr<Statement>& statement, const QString& sql)
    {
        if (!statement)
            statement = std::make_unique<Statement>(db, transaction, sql);
        return *statement;
    }

    void readTables(const QString& prefix);
    void readProcedures(const QString& prefix);
    const StoredProcedure* storedProcedure(const QString& name);
    std::optional<CrujTable> readTable(const QString& table);
    bool storedProcedureMatches(const QString& procedureName, const QString& script, const QList<CrujColumn>& tableColumns);

    platform::db::Connection& db;
    platform::db::Transaction& transaction;
    // The one table asked for, when the generator serves a single one.
    std::optional<QString> only;
    std::unique_ptr<Statement> keysQuery, columnsQuery, proceduresQuery, parametersQuery, grantsQuery;
    std::optional<QString> defaultCharacterSet;
    // By table name; a table without columns is not there.
    std::optional<QHash<QString, StoredTable>> tables;
    // By procedure name; a missing procedure (or not one the generator could have made) is not there.
    std::optional<QHash<QString, StoredProcedure>> procedures;
    // Generated by this generator since the procedures were read.
    QSet<QString> generated;
};

void CrujGenerator::Catalogue::readTables(const QString& prefix)
{
    tables.emplace();
    const QString defaultSet = characterSet();
    Statement& keys = prepared(keysQuery, KeysQuery);
    setPrefix(keys, prefix);
    for (keys.execute(); !keys.eof(); keys.next())
        (*tables)[keys.field(0).asString().trimmed()].keys.append(keys.field(1).asString().trimmed());
    keys.close();

    Statement& columns = prepared(columnsQuery, ColumnsQuery);
    setPrefix(columns, prefix);
    for (columns.execute(); !columns.eof(); columns.next()) {
        StoredColumn column{columns.fieldByName(QStringLiteral("NOME")).asString(), platform::db::catalogueFieldType(columns),
                            columns.fieldByName(QStringLiteral("FORA")).asInteger() == 0};
        const QString characterSet = columns.fieldByName(QStringLiteral("CONJUNTO")).asString();
        if (!characterSet.isEmpty() && characterSet != defaultSet)
            column.field.characterSet = characterSet;
        (*tables)[columns.fieldByName(QStringLiteral("TABELA")).asString()].columns.append(std::move(column));
    }
    columns.close();
    // Keys without a column cannot be, but a table without columns must read as missing.
    tables->removeIf([](const auto& entry) { return entry.value().columns.isEmpty(); });
}

void CrujGenerator::Catalogue::readProcedures(const QString& prefix)
{
    if (!procedures)
        procedures.emplace();
    eraseStartingWith(*procedures, prefix);
    const QString defaultSet = characterSet();

    Statement& source = prepared(proceduresQuery, ProceduresQuery);
    setPrefix(source, prefix);
    for (source.execute(); !source.eof(); source.next())
        (*procedures)[source.field(0).asString().trimmed()].source =
            source.field(1).isNull() ? std::nullopt : std::optional<QString>(source.field(1).asString());
    source.close();

    Statement& parameters = prepared(parametersQuery, platform::db::proceduresParametersQuery());
    setPrefix(parameters, prefix);
    for (parameters.execute(); !parameters.eof(); parameters.next()) {
        const auto found = procedures->find(parameters.fieldByName(QStringLiteral("PROCEDIMENTO")).asString());
        if (found == procedures->end())
            continue;
        std::optional<StoredParameter> parameter;
        // A generated parameter has a plain type, no default and no NOT NULL.
        if (platform::db::declaredWithPlainType(parameters) && parameters.fieldByName(QStringLiteral("PADRAO")).isNull()
            && parameters.fieldByName(QStringLiteral("NAO_NULO")).asInteger() == 0) {
            platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(parameters);
            const QString characterSet = parameters.fieldByName(QStringLiteral("CONJUNTO")).asString();
            if (!characterSet.isEmpty() && characterSet != defaultSet)
                field.characterSet = characterSet;
            if (const auto type = platform::db::parameterType(field))
                parameter = StoredParameter{parameters.fieldByName(QStringLiteral("NOME")).asString(), *type};
        }
        const bool output = parameters.fieldByName(QStringLiteral("SAIDA")).asInteger() == 1;
        (output ? found->outputs : found->inputs).append(parameter);
    }
    parameters.close();

    Statement& grants = prepared(grantsQuery, GrantsQuery);
    setPrefix(grants, prefix);
    for (grants.execute(); !grants.eof(); grants.next())
        if (const auto found = procedures->find(grants.field(0).asString().trimmed()); found != procedures->end())
            found->granted = true;
    grants.close();

    generated.removeIf([&](const QString& name) { return name.startsWith(prefix); });
}

const StoredProcedure* CrujGenerator::Catalogue::storedProcedure(const QString& name)
{
    if (!procedures)
        readProcedures(only ? name : GeneratedPrefix);
    else if (generated.contains(name) || (only && !procedures->contains(name)))
        readProcedures(name);
    const auto found = procedures->constFind(name);
    return found == procedures->cend() ? nullptr : &*found;
}

std::optional<CrujTable> CrujGenerator::Catalogue::readTable(const QString& table)
{
    const QString name = table.trimmed().toUpper();
    if (!tables)
        readTables(only ? name : QString());
    const auto stored = tables->constFind(name);
    if (stored == tables->cend())
        return std::nullopt;
    CrujTable result;
    result.name = name;
    result.keys = stored->keys;
    for (const StoredColumn& column : stored->columns) {
        if (!column.writable)
            continue;
        const auto type = platform::db::parameterType(column.field);
        if (!type)
            throw std::runtime_error(QStringLiteral("%1.%2: %3").arg(name, column.name, type.error()).toStdString());
        result.columns.append({column.name, *type});
    }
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
    const StoredProcedure* stored = storedProcedure(procedureName);
    if (!stored || !stored->source || stored->source->trimmed() != body)
        return false;

    QList<std::optional<StoredParameter>> inputs{StoredParameter{QStringLiteral("CRUJDEL"), {QStringLiteral("INTEGER"), {}, {}}}};
    for (const CrujColumn& column : tableColumns)
        inputs.append(StoredParameter{QStringLiteral("P_") + column.name.toUpper(), column.type});
    const QList<std::optional<StoredParameter>> outputs{StoredParameter{QStringLiteral("RET_CRUJ"), {QStringLiteral("INTEGER"), {}, {}}}};
    return stored->inputs == inputs && stored->outputs == outputs && stored->granted;
}

CrujGenerator::CrujGenerator(platform::db::Connection& db, platform::db::Transaction& transaction)
    : m_catalogue(std::make_unique<Catalogue>(db, transaction, std::nullopt))
{
}

CrujGenerator::CrujGenerator(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& table)
    : m_catalogue(std::make_unique<Catalogue>(db, transaction, table.trimmed().toUpper()))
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
    const QString name = crujProcedureName(description->name, mode);
    if (m_catalogue->storedProcedureMatches(name, *script, description->columns))
        return CrujOutcome::Unchanged;
    m_catalogue->generated.insert(name);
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
    return CrujGenerator(db, transaction, table).describe(table);
}

CrujOutcome generateCrujProcedure(platform::db::Connection& db, platform::db::Transaction& transaction,
                                  const QString& table, const QString& restriction, CrujMode mode)
{
    return CrujGenerator(db, transaction, table).generate(table, restriction, mode);
}

} // namespace core
