/*
 * Compares a parsed CREATE OR ALTER or ALTER header with what the catalogue holds, and lists which
 * of a given set of procedures a stored one depends on. AppliedProcedures prepares three catalogue
 * statements once, each keyed on :NOME. Every call binds the name, executes, reads and closes, so
 * the same statement serves the next call. applied checks the stored source first and reads the
 * parameters only when it matches.
 */
#include "core/schema/AppliedProcedure.h"

#include "platform/db/Catalogue.h"
#include "platform/db/ColumnType.h"
#include "platform/db/ProcedureHeader.h"
#include "platform/db/Statement.h"

namespace core {

namespace {

using platform::db::DeclaredParameter;
using platform::db::ParameterType;
using platform::db::ProcedureHeader;
using platform::db::ProcedureVerb;
using platform::db::Statement;

// Defaults are compared after trimming, so surrounding blanks do not matter. Character sets are
// compared exactly, after withoutDefaultSet has blanked the default one on both sides.
bool sameParameter(const DeclaredParameter& a, const DeclaredParameter& b)
{
    return a.name == b.name && a.type.name == b.type.name && a.type.size == b.type.size
           && a.type.characterSet == b.type.characterSet && a.notNull == b.notNull
           && a.defaultSource.trimmed() == b.defaultSource.trimmed();
}

// A character set that is the database's default counts as none: a parameter declared without
// one gets the default.
DeclaredParameter withoutDefaultSet(DeclaredParameter parameter, const QString& defaultSet)
{
    // The comparison ignores letter case, so a set written in the header in small letters still
    // counts as the default.
    if (parameter.type.characterSet.compare(defaultSet, Qt::CaseInsensitive) == 0)
        parameter.type.characterSet.clear();
    return parameter;
}

} // namespace

struct AppliedProcedures::Statements
{
    // The procedure query returns no row for a packaged or external procedure or for one whose
    // compiled body is flagged invalid (a NULL flag counts as valid). The CROSS JOIN brings the
    // database's default character set into the same row.
    Statements(platform::db::Connection& db, platform::db::Transaction& transaction)
        : procedure(db, transaction,
                    QStringLiteral("SELECT P.RDB$PROCEDURE_SOURCE, TRIM(D.RDB$CHARACTER_SET_NAME) "
                                   "FROM RDB$PROCEDURES P CROSS JOIN RDB$DATABASE D "
                                   "WHERE P.RDB$PROCEDURE_NAME = :NOME AND P.RDB$PACKAGE_NAME IS NULL "
                                   "AND P.RDB$ENGINE_NAME IS NULL AND COALESCE(P.RDB$VALID_BLR, 1) = 1")),
          parameters(db, transaction, platform::db::procedureParametersQuery()),
          // RDB$DEPENDENT_TYPE and RDB$DEPENDED_ON_TYPE 5: a procedure.
          calls(db, transaction,
                QStringLiteral("SELECT DISTINCT TRIM(RDB$DEPENDED_ON_NAME) FROM RDB$DEPENDENCIES "
                               "WHERE RDB$DEPENDENT_NAME = :NOME AND RDB$DEPENDENT_TYPE = 5 "
                               "AND RDB$DEPENDED_ON_TYPE = 5"))
    {
    }

    Statement procedure;
    Statement parameters;
    Statement calls;
};

AppliedProcedures::AppliedProcedures(platform::db::Connection& db, platform::db::Transaction& transaction)
    : m_statements(std::make_unique<Statements>(db, transaction))
{
}

// Defaulted here, where Statements is complete, because unique_ptr must see the full type to
// destroy it.
AppliedProcedures::~AppliedProcedures() = default;

bool AppliedProcedures::applied(const ProcedureHeader& header)
{
    // Any other verb returns false before any query runs.
    if (header.verb != ProcedureVerb::CreateOrAlter && header.verb != ProcedureVerb::Alter)
        return false;

    Statement& procedure = m_statements->procedure;
    procedure.param(QStringLiteral("NOME")).setString(header.name);
    procedure.execute();
    // A missing row or a NULL source means not applied. The stored source is trimmed, but the
    // header body is compared as it stands.
    const bool sameBody = !procedure.eof() && !procedure.field(0).isNull() && procedure.field(0).asString().trimmed() == header.body;
    // The default set is read before close, while the row is still current; without a matching
    // body it is not needed.
    const QString defaultSet = sameBody ? procedure.field(1).asString() : QString();
    procedure.close();
    if (!sameBody)
        return false;

    Statement& parameters = m_statements->parameters;
    parameters.param(QStringLiteral("NOME")).setString(header.name);
    QList<DeclaredParameter> inputs, outputs;
    bool plain = true;
    for (parameters.execute(); !parameters.eof(); parameters.next()) {
        platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(parameters);
        const auto type = platform::db::parameterType(field);
        // One parameter not declared with a plain type, or with a type parameterType rejects, ends
        // the loop and makes the whole answer false.
        if (!platform::db::declaredWithPlainType(parameters) || !type) {
            plain = false;
            break;
        }
        DeclaredParameter stored;
        stored.name = parameters.fieldByName(QStringLiteral("NOME")).asString();
        stored.type = *type;
        // Only text types carry a character set in a declaration.
        if (field.fieldType == platform::db::FieldType::Char || field.fieldType == platform::db::FieldType::Varchar
            || (field.fieldType == platform::db::FieldType::Blob && field.subType.value_or(0) == 1))
            stored.type.characterSet = parameters.fieldByName(QStringLiteral("CONJUNTO")).asString();
        stored.notNull = parameters.fieldByName(QStringLiteral("NAO_NULO")).asInteger() != 0;
        if (!parameters.fieldByName(QStringLiteral("PADRAO")).isNull())
            stored.defaultSource = parameters.fieldByName(QStringLiteral("PADRAO")).asString();
        const bool output = parameters.fieldByName(QStringLiteral("SAIDA")).asInteger() == 1;
        (output ? outputs : inputs).append(withoutDefaultSet(stored, defaultSet));
    }
    parameters.close();
    if (!plain)
        return false;

    // Parameters are compared position by position, so a reordered list counts as different. Only
    // the declared side is stripped here, because stored parameters were stripped as they were
    // read.
    const auto same = [&](const QList<DeclaredParameter>& declared, const QList<DeclaredParameter>& stored) {
        if (declared.size() != stored.size())
            return false;
        for (qsizetype i = 0; i < declared.size(); ++i)
            if (!sameParameter(withoutDefaultSet(declared[i], defaultSet), stored[i]))
                return false;
        return true;
    };
    return same(header.inputs, inputs) && same(header.outputs, outputs);
}

QSet<QString> AppliedProcedures::called(const QString& name, const QSet<QString>& procedures)
{
    QSet<QString> called;
    // An empty set returns at once without running the dependency query.
    if (procedures.isEmpty())
        return called;
    Statement& query = m_statements->calls;
    query.param(QStringLiteral("NOME")).setString(name);
    // The query trims the names, so they match set entries written without padding. DISTINCT and
    // the set both keep each called name once.
    for (query.execute(); !query.eof(); query.next())
        if (procedures.contains(query.field(0).asString()))
            called.insert(query.field(0).asString());
    query.close();
    return called;
}

bool procedureStatementApplied(platform::db::Connection& db, platform::db::Transaction& transaction,
                               const ProcedureHeader& header)
{
    // A temporary object prepares all three statements for a single check; use AppliedProcedures
    // directly to reuse them over many headers.
    return AppliedProcedures(db, transaction).applied(header);
}

} // namespace core
