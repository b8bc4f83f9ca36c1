/*
 * Applies a parsed schema file to a database, section by section in file order, with a one-second
 * pause after each. It creates and opens databases, creates tables and indexes with undo on
 * failure, adds and modifies fields while suspending dependent procedures, and recompiles
 * procedures only when needed. Per-run state is reset at the start of upgradeDatabase and shared
 * by the section methods: restrictions by table, procedures replaced at this start, procedures
 * left without a body, passed-over notes, and change flags. A failure inside an entry becomes a
 * SectionFailure carrying a fault class. upgradeDatabase uses that class to choose between rolling
 * back on a damaged or full disk and returning the message.
 */
#include "core/schema/SchemaUpgrade.h"

#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseFault.h"
#include "core/database/NewDatabase.h"
#include "core/schema/AppliedProcedure.h"
#include "core/schema/CrujGenerator.h"
#include "core/schema/DependentProcedures.h"
#include "core/schema/SchemaCatalogue.h"
#include "core/schema/SchemaScript.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/ProcedureHeader.h"
#include "platform/db/Script.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/StepHold.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace core {

namespace {

Q_LOGGING_CATEGORY(lcSchema, "tessora.schema")

using platform::db::Statement;
using platform::os::Paths;
using platform::os::Status;

// Used after each section, after index reactivation, and at the start of the alterations section.
constexpr int SectionPauseMs = 1000;

// A section's failure with the text the user is shown, and what it means for the file.
class SectionFailure : public std::runtime_error
{
public:
    // A fault of None marks an ordinary failure: upgradeDatabase only returns its text and does
    // not roll back.
    explicit SectionFailure(const QString& text, DatabaseFault fault = DatabaseFault::None)
        : std::runtime_error(text.toStdString()), m_fault(fault)
    {
    }
    DatabaseFault fault() const { return m_fault; }

private:
    DatabaseFault m_fault;
};

// Runs `work`, turning any failure into the section's message: prefix + the name of the entry
// being applied + "): " + the error's text.
template<typename Work>
void withinEntry(const QString& prefix, const QString& entry, Work&& work)
{
    try {
        work();
    } catch (const SectionFailure&) {
        throw;
    } catch (const std::exception& error) {
        // Example: prefix "Erro criando Tabelas(", entry CLIENTE and error E give "Erro criando
        // Tabelas(CLIENTE): E". The fault is classified from the original exception.
        throw SectionFailure(prefix + entry + QStringLiteral("): ") + errorText(error), databaseFault(error));
    }
}

// Each prefix ends with an open parenthesis; withinEntry and parses close it after the entry name.
const QString TablesError = QStringLiteral("Erro criando Tabelas(");
const QString AlterationsError = QStringLiteral("Erro criando Alterações(");
const QString ProceduresError = QStringLiteral("Erro criando Procedures(");

// Executes one statement as is, without splitting by a terminator.
void runStatement(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& sql)
{
    Statement statement(db, transaction, sql);
    statement.execute();
}

// A statement of the file that does not split into statements (an unclosed quote or comment) is
// passed over and the next entry applied, so that one typo never holds back the rest of the
// file; it is logged, once per start, with the entry it belongs to.
bool parses(const QString& prefix, const QString& entry, const QString& text, const QString& terminator,
            QStringList& notes)
{
    // Only the splitting is tested here; nothing is executed.
    const auto split = platform::db::splitScript(text, terminator);
    if (split)
        return true;
    // The entry as the section's messages name it: "Tabelas(CLIENTE)".
    const QString where = prefix.mid(prefix.lastIndexOf(u' ') + 1) + entry + u')';
    qCWarning(lcSchema).noquote() << QStringLiteral("db.XML, %1: statement passed over, it does not parse (%2): %3")
                                         .arg(where, split.error(), text.simplified());
    // The user-facing note gets quotedPart of the text, while the log above keeps the full
    // collapsed text.
    notes << QStringLiteral("db.XML, %1: instrução ignorada, não pôde ser lida (%2): %3")
                 .arg(where, split.error(), platform::os::quotedPart(text.simplified()));
    return false;
}

bool validDatabaseName(const QString& name)
{
    // A name with either slash, or one that is "." or "..", is refused, so name plus ".gdb" is a
    // single file name inside the folder. The same check filters databaseFiles.
    return !(name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..") || name == QLatin1String("."));
}

QString databaseFilePath(const QString& databaseFolder, const QString& name)
{
    return Paths::resolve(Paths::resolve(databaseFolder) + u'/' + name + QStringLiteral(".gdb"));
}

} // namespace

// The login settings are kept for the whole run. Creation uses their creation parameters and every
// open uses the standard ones.
SchemaUpgrade::SchemaUpgrade(platform::db::Connection& db, platform::db::Transaction& sessao, ConnectionSettings login)
    : m_db(db), m_sessao(sessao), m_login(std::move(login))
{
}

// A full commit that ends the transaction, unlike the commitRetaining used between steps.
void SchemaUpgrade::commitIfActive()
{
    if (m_sessao.isActive())
        m_sessao.commit();
}

// Keys are trimmed and upper-cased like the names the appliers compute. When a table appears in
// two tables sections, the later restriction wins.
void SchemaUpgrade::collectRestrictions(const SchemaFile& file)
{
    m_restrictions.clear();
    for (const SchemaSection& section : file.sections)
        if (const auto* tables = std::get_if<TablesSection>(&section))
            for (const TableDefinition& table : tables->tables)
                if (!table.restriction.isEmpty())
                    m_restrictions.insert(table.name.trimmed().toUpper(), table.restriction);
}

void SchemaUpgrade::applyDatabaseSection(const DatabaseSection& section, const QString& databaseFolder)
{
    // Declared outside the try so the catch can tell an existing database that would not open from
    // one that was being created.
    bool existed = false;
    QString path;
    try {
        for (const QString& name : section.names) {
            // The schema file comes with version packages: its database name stays a bare name.
            if (!validDatabaseName(name))
                throw std::runtime_error(QStringLiteral("Nome de banco inválido: %1").arg(name).toStdString());
            const QString folder = Paths::resolve(databaseFolder);
            if (!QDir().mkpath(folder))
                throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta %1").arg(folder).toStdString());
            path = databaseFilePath(databaseFolder, name);
            existed = false;
            // A database that must end with forced writes is made with them off and switched on
            // once its first load is on disk; one the last run left unfinished is made again.
            const bool durable = m_createOptions.forcedWrites;
            if (durable) {
                // The connection is closed first when it holds that very file, so
                // discardUnfinished can act on it.
                if (m_db.isOpen() && m_db.params().database == path)
                    m_db.close();
                const auto discarded = NewDatabase::discardUnfinished(path);
                if (!discarded)
                    throw std::runtime_error(discarded.error().toStdString());
            }
            existed = QFileInfo::exists(path);
            if (!existed) {
                if (m_db.isOpen())
                    m_db.close();
                // A copy of the options, so switching forced writes off for this creation leaves
                // m_createOptions untouched for the next name.
                platform::db::CreateOptions options = m_createOptions;
                if (durable) {
                    if (const Status marked = NewDatabase::begin(path); !marked)
                        throw std::runtime_error(marked.error().toStdString());
                    options.forcedWrites = false;
                }
                m_db.create(m_login.creation(path), options);
                // Closed right after creation so the open below uses the standard parameters
                // instead of the creation ones.
                m_db.close();
                m_databaseCreated = true;
            }
            if (m_db.isOpen())
                m_db.close();
            // Example: a folder named like the database exists in its place. The parameters are
            // set first so later messages that read m_db.params() name this path.
            if (existed && !QFileInfo(path).isFile()) {
                m_db.setParams(m_login.standard(path));
                throw SectionFailure(unopenedDatabaseMessage(path, QStringLiteral("%1 não é um arquivo.")
                                                                       .arg(QDir::toNativeSeparators(path))),
                                     DatabaseFault::Unopened);
            }
            // With several names, the connection ends open on the last one.
            m_db.open(m_login.standard(path));
        }
    } catch (const SectionFailure&) {
        throw;
    } catch (const std::exception& error) {
        // Only a database that was not there was being created.
        const DatabaseFault fault = databaseFault(error);
        // A damaged database keeps the engine's text without a section prefix, so upgradeDatabase
        // can give its own damaged-database message.
        if (fault == DatabaseFault::Damaged)
            throw SectionFailure(errorText(error), fault);
        if (existed)
            throw SectionFailure(unopenedDatabaseMessage(path, errorText(error)), DatabaseFault::Unopened);
        throw SectionFailure(QStringLiteral("Erro criando Banco de dados: ") + errorText(error));
    }
}

// Upsert and then Insert. Any outcome other than NoProcedure means the procedure has a body again,
// so it leaves the emptied list. A newly generated one counts as replaced, so procedures that call
// it are recompiled in the procedures section.
void SchemaUpgrade::generateProcedures(CrujGenerator& generator, const QString& table)
{
    const QString restriction = m_restrictions.value(table);
    // An unchanged procedure is left alone and costs no commit; a generated one is committed.
    for (CrujMode mode : {CrujMode::Upsert, CrujMode::Insert}) {
        const CrujOutcome outcome = generator.generate(table, restriction, mode);
        if (outcome != CrujOutcome::NoProcedure)
            m_emptiedProcedures.remove(crujProcedureName(table, mode));
        if (outcome == CrujOutcome::Generated)
            m_replacedProcedures.insert(crujProcedureName(table, mode));
    }
}

void SchemaUpgrade::applyTablesSection(const TablesSection& section)
{
    // The three cached catalogue statements are shared by every table of the section.
    const SchemaCatalogue catalogue(m_db, m_sessao);
    for (const TableDefinition& table : section.tables) {
        const QString name = table.name.trimmed().toUpper();
        platform::os::StepHold::at(QStringLiteral("table ") + name);
        // A table is whole or not begun when the upgrade stops.
        if (stopping())
            return;
        // Any throw ends the whole section at this table; later tables are left for the next
        // start.
        withinEntry(TablesError, name, [&] {
            if (!table.problem.isEmpty())
                throw std::runtime_error(table.problem.toStdString());
            // Checked once before the steps: an existing table skips all of its creation steps but
            // still has its indexes checked.
            const bool exists = catalogue.relationExists(name);
            // What the database held before this table's creation began: a creation that fails
            // half-way is undone back to it, so that the next start makes the table whole.
            std::optional<QStringList> before;
            bool changed = false;
            for (const TableStep& step : table.steps) {
                if (const auto* creation = std::get_if<TableCreation>(&step)) {
                    if (exists || !parses(TablesError, name, creation->statements, QStringLiteral(";"), m_passedOver))
                        continue;
                    // The snapshot is taken only before the first creation that will actually run,
                    // so tables that exist cost no catalogue scan.
                    if (!before)
                        before = catalogue.ownObjectDrops();
                    try {
                        runSchemaScript(m_db, m_sessao, creation->statements, QStringLiteral(";"), false);
                        m_sessao.commitRetaining();
                    } catch (const std::exception& error) {
                        // undoCreation throws its own message when it cannot undo everything.
                        // Otherwise the creation's original error propagates.
                        undoCreation(*before, errorText(error));
                        throw;
                    }
                    changed = m_relationsChanged = true;
                } else {
                    for (const TableIndex& index : std::get<TableIndexes>(step).indexes) {
                        // Index statements are not passed through parses, so one that does not
                        // split fails the table through runSchemaScript.
                        if (catalogue.indexExists(name, index.name.trimmed().toUpper()))
                            continue;
                        runSchemaScript(m_db, m_sessao, index.statement, QStringLiteral(";"), false);
                        m_sessao.commitRetaining();
                        changed = m_indexesChanged = true;
                    }
                }
            }
            // A table that needed nothing costs no commit.
            if (changed)
                m_sessao.commitRetaining();
        });
    }
    // Generation starts only after every table of the section has been created or skipped, and
    // stops at the first table whose generation throws.
    CrujGenerator generator(m_db, m_sessao);
    for (const TableDefinition& table : section.tables) {
        if (!table.generatesProcedures)
            continue;
        const QString name = table.name.trimmed().toUpper();
        withinEntry(TablesError, name, [&] { generateProcedures(generator, name); });
    }
    commitIfActive();
}

// Dropped are only the objects that appear in the catalogue now but not in the before snapshot,
// matched as whole DROP statements.
void SchemaUpgrade::undoCreation(const QStringList& before, const QString& failure)
{
    // Anything not yet committed from the failed statement is discarded before the catalogue is
    // read.
    if (m_sessao.isActive())
        m_sessao.rollbackRetaining();
    // Each statement of the creation was committed on its own (the engine shows a new table to
    // later statements only then): what they made is dropped again, dependent objects first,
    // passing again over what another new object still held.
    QStringList created;
    for (const QString& drop : SchemaCatalogue(m_db, m_sessao).ownObjectDrops())
        if (!before.contains(drop))
            created.append(drop);
    QString lastError;
    // Example: new tables A and B where B references A. By name, dropping A fails first, then B
    // succeeds; since that pass made progress, the next pass drops A.
    for (bool progress = true; progress && !created.isEmpty();) {
        progress = false;
        for (auto it = created.begin(); it != created.end();) {
            try {
                runStatement(m_db, m_sessao, *it);
                m_sessao.commitRetaining();
                it = created.erase(it);
                progress = true;
            } catch (const std::exception& error) {
                // A failed drop is rolled back on its own and retried on the next pass. Its error
                // is kept for the final message.
                if (m_sessao.isActive())
                    m_sessao.rollbackRetaining();
                lastError = errorText(error);
                ++it;
            }
        }
        // A trigger or sequence of a dropped table went with it.
        const QStringList remaining = SchemaCatalogue(m_db, m_sessao).ownObjectDrops();
        created.removeIf([&](const QString& drop) { return !remaining.contains(drop); });
    }
    // Reached when a whole pass dropped nothing. The message joins the original failure, the
    // leftover drops and the last drop error, separated by "\r".
    if (!created.isEmpty())
        throw std::runtime_error(QStringLiteral("%1\rNão foi possível desfazer a criação (%2): %3")
                                     .arg(failure, created.join(QStringLiteral(", ")), lastError)
                                     .toStdString());
}

// Returns true only when the change was run and recorded. It returns false when it was recorded
// earlier, when the field does not exist, or when the statement does not split.
bool SchemaUpgrade::applyFieldModification(const TableAlteration& table, const FieldModification& modification)
{
    const SchemaCatalogue catalogue(m_db, m_sessao);
    const QString tableName = table.name.trimmed().toUpper();
    const QString field = modification.field.toUpper();
    // Recorded under the table's name as the file writes it.
    if (catalogue.modificationRecorded(table.name, modification.id) || !catalogue.fieldExists(tableName, field))
        return false;
    // Never recorded as applied when it was passed over.
    if (!parses(AlterationsError, tableName, modification.statement, QStringLiteral(";"), m_passedOver))
        return false;
    // Set before the change runs, so the procedures section recompiles every procedure even if the
    // change fails.
    m_relationsChanged = true;

    // Firebird refuses to change a column that a procedure uses: the procedures give up their
    // bodies for the change and get them back afterwards. The table's own generated procedures
    // are generated again from the changed table instead (their old text would name a renamed
    // column).
    QList<ProcedureText> dependents;
    QList<CrujMode> generated;
    for (const QString& procedure : catalogue.proceduresUsingField(tableName, field)) {
        // A procedure whose text cannot be read is not suspended and not restored.
        if (auto text = readProcedureText(m_db, m_sessao, procedure)) {
            dependents.append(*text);
            for (CrujMode mode : {CrujMode::Upsert, CrujMode::Insert})
                if (procedure == crujProcedureName(tableName, mode))
                    generated.append(mode);
        }
    }
    // Each placeholder is committed on its own, so the column is free of dependents before the
    // change runs.
    for (const ProcedureText& dependent : dependents) {
        runStatement(m_db, m_sessao, dependent.placeholder);
        m_sessao.commitRetaining();
    }

    // Each dependent is restored independently. A failure is rolled back and recorded in
    // m_emptiedProcedures instead of thrown, so the remaining dependents still get their bodies
    // back, and upgradeDatabase reports the failures at the end.
    auto restoreDependents = [&] {
        for (const ProcedureText& dependent : dependents) {
            try {
                const auto mode = std::find_if(generated.cbegin(), generated.cend(), [&](CrujMode m) {
                    return dependent.name == crujProcedureName(tableName, m);
                });
                if (mode != generated.cend()) {
                    // The table's own generated procedures are rebuilt from the changed table.
                    // NoProcedure here means the table no longer has a primary key to generate
                    // from.
                    if (generateCrujProcedure(m_db, m_sessao, tableName, m_restrictions.value(tableName), *mode)
                        == CrujOutcome::NoProcedure)
                        throw std::runtime_error("a tabela ficou sem chave primária");
                } else
                    runStatement(m_db, m_sessao, dependent.definition);
                m_sessao.commitRetaining();
            } catch (const std::exception& error) {
                if (m_sessao.isActive())
                    m_sessao.rollbackRetaining();
                m_emptiedProcedures.insert(dependent.name, errorText(error));
            }
        }
    };

    try {
        // The change and its record are committed together: either both are there or neither.
        runSchemaScript(m_db, m_sessao, modification.statement, QStringLiteral(";"), false);
        catalogue.recordModification(table.name, modification.id);
        m_sessao.commitRetaining();
    } catch (...) {
        // On failure neither the change nor its record stays. The dependents get their saved
        // bodies back before the error propagates.
        if (m_sessao.isActive())
            m_sessao.rollbackRetaining();
        restoreDependents();
        throw;
    }
    restoreDependents();
    return true;
}

void SchemaUpgrade::applyAlterationsSection(const AlterationsSection& section)
{
    platform::os::pause(SectionPauseMs);
    const SchemaCatalogue catalogue(m_db, m_sessao);
    for (const TableAlteration& table : section.tables) {
        const QString name = table.name.trimmed().toUpper();
        withinEntry(AlterationsError, name, [&] {
            if (!table.problem.isEmpty())
                throw std::runtime_error(table.problem.toStdString());
            // Alterations for a table the database lacks are skipped silently, with no error.
            if (!catalogue.relationExists(name))
                return;
            bool changed = false;
            for (const AlterationStep& step : table.steps) {
                if (const auto* addition = std::get_if<FieldAddition>(&step)) {
                    // An existing field is skipped, so running the file again does not add it
                    // twice.
                    if (catalogue.fieldExists(name, addition->field.toUpper())
                        || !parses(AlterationsError, name, addition->statement, QStringLiteral(";"), m_passedOver))
                        continue;
                    runSchemaScript(m_db, m_sessao, addition->statement, QStringLiteral(";"), false);
                    m_sessao.commitRetaining();
                    changed = m_relationsChanged = true;
                } else if (applyFieldModification(table, std::get<FieldModification>(step))) {
                    changed = true;
                }
            }
            // A table that needed nothing costs no commit.
            if (changed)
                m_sessao.commitRetaining();
        });
    }
    CrujGenerator generator(m_db, m_sessao);
    for (const TableAlteration& table : section.tables) {
        if (!table.generatesProcedures)
            continue;
        const QString name = table.name.trimmed().toUpper();
        withinEntry(AlterationsError, name, [&] { generateProcedures(generator, name); });
    }
    commitIfActive();
}

// Returns the names of the procedures the entry defines, but only when every statement splits, has
// a readable procedure header and is already applied as written. Any failure returns an empty
// list, which tells the caller to run the entry.
QStringList SchemaUpgrade::appliedProcedureNames(AppliedProcedures& applied, const ProcedureDefinition& procedure)
{
    QStringList names;
    for (const QString& script : procedure.scripts) {
        const auto statements = platform::db::splitScript(script, QStringLiteral("^"));
        if (!statements)
            return {};
        for (const QString& statement : *statements) {
            const auto header = platform::db::readProcedureHeader(statement);
            if (!header || !applied.applied(*header))
                return {};
            names.append(header->name);
        }
    }
    return names;
}

void SchemaUpgrade::applyProceduresSection(const ProceduresSection& section)
{
    const SchemaCatalogue catalogue(m_db, m_sessao);
    // A procedure whose statements would leave it as the database holds it is not run again (it
    // would only write the same metadata anew), unless it calls one replaced at this start or
    // tables changed at this start: then it is compiled again as every procedure used to be.
    const bool everyProcedure = m_everyProcedure || m_relationsChanged;
    AppliedProcedures applied(m_db, m_sessao);
    auto callsReplaced = [&](const QStringList& names) {
        for (const QString& name : names)
            if (!applied.called(name, m_replacedProcedures).isEmpty())
                return true;
        return false;
    };
    auto run = [&](const ProcedureDefinition& procedure, const QString& name) {
        for (const QString& script : procedure.scripts) {
            // A script that does not split is passed over. The entry's other scripts still run,
            // and the entry still leaves the emptied list below.
            if (!parses(ProceduresError, name, script, QStringLiteral("^"), m_passedOver))
                continue;
            runSchemaScript(m_db, m_sessao, script, QStringLiteral("^"), true);
            m_sessao.commitRetaining();
            // Both the entry name and every procedure named in a header of its statements count as
            // replaced. That is what makes callers compiled earlier or left alone run again.
            m_replacedProcedures.insert(name);
            const auto statements = platform::db::splitScript(script, QStringLiteral("^"));
            if (statements)
                for (const QString& statement : *statements)
                    if (const auto header = platform::db::readProcedureHeader(statement))
                        m_replacedProcedures.insert(header->name);
        }
        m_emptiedProcedures.remove(name);
    };

    struct LeftAlone { const ProcedureDefinition* procedure; QString name; QStringList defined; };
    QList<LeftAlone> leftAlone;
    for (const ProcedureDefinition& procedure : section.procedures) {
        if (stopping())
            return;
        const QString name = procedure.name.trimmed().toUpper();
        withinEntry(ProceduresError, name, [&] {
            if (!procedure.problem.isEmpty())
                throw std::runtime_error(procedure.problem.toStdString());
            // An entry whose name is a table or view is skipped without error.
            if (catalogue.relationExists(name))
                return;
            if (!everyProcedure) {
                const QStringList defined = appliedProcedureNames(applied, procedure);
                if (!defined.isEmpty() && !callsReplaced(defined)) {
                    leftAlone.append({&procedure, name, defined});
                    return;
                }
            }
            run(procedure, name);
        });
    }
    // One left alone that calls a procedure replaced after it is compiled again against it.
    for (bool again = true; again;) {
        again = false;
        for (auto it = leftAlone.begin(); it != leftAlone.end();) {
            if (!callsReplaced(it->defined)) {
                ++it;
                continue;
            }
            withinEntry(ProceduresError, it->name, [&] { run(*it->procedure, it->name); });
            it = leftAlone.erase(it);
            again = true;
        }
    }
    commitIfActive();
}

void SchemaUpgrade::reactivateIndexes()
{
    // Earlier work is committed before the index query starts.
    commitIfActive();
    struct Index { QString name; bool inactive; };
    QList<Index> indexes;
    {
        // The block closes the query before any ALTER INDEX runs.
        Statement query(m_db, m_sessao,
                        QStringLiteral("SELECT DISTINCT A.RDB$INDEX_NAME PK,B.RDB$INDEX_INACTIVE TIPO FROM "
                                       "RDB$RELATION_CONSTRAINTS A JOIN RDB$INDICES B ON(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"
                                       "JOIN RDB$INDEX_SEGMENTS C ON(C.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"
                                       "WHERE(A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')"));
        for (query.execute(); !query.eof(); query.next())
            indexes.append({query.field(0).asString().trimmed().toUpper(), query.field(1).asInteger() != 0});
    }
    try {
        for (const Index& index : indexes) {
            if (index.inactive) {
                runStatement(m_db, m_sessao, QStringLiteral("ALTER INDEX ") + platform::db::quotedIdentifier(index.name) + QStringLiteral(" ACTIVE"));
                m_indexesChanged = true;
            }
            // Statistics are recomputed for every primary-key index, active or reactivated.
            runStatement(m_db, m_sessao, QStringLiteral("SET STATISTICS INDEX ") + platform::db::quotedIdentifier(index.name));
        }
    } catch (...) {
        // Statements that succeeded before the failure are committed before the error propagates.
        if (m_sessao.isActive())
            m_sessao.commitRetaining();
        throw;
    }
    if (m_sessao.isActive())
        m_sessao.commitRetaining();
}

Status SchemaUpgrade::upgradeDatabase(const QString& schemaFilePath, const QString& databaseFolder)
{
    const auto file = readSchemaFile(schemaFilePath);
    if (!file)
        return Status::failure(file.error());
    // Restrictions come from all tables sections before any section runs, so an alterations or
    // procedures step can use a table declared later in the file.
    collectRestrictions(*file);
    m_emptiedProcedures.clear();
    m_replacedProcedures.clear();
    m_passedOver.clear();
    // Per-run state is cleared, so a reused object starts each run clean.
    m_relationsChanged = m_databaseCreated = m_indexesChanged = false;
    m_fault = DatabaseFault::None;
    try {
        for (const SchemaSection& section : file->sections) {
            // A stop request is honoured only between sections, after committing. It returns
            // success.
            if (stopping()) {
                commitIfActive();
                return {};
            }
            std::visit([&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, DatabaseSection>)
                    applyDatabaseSection(s, databaseFolder);
                else if constexpr (std::is_same_v<S, TablesSection>)
                    applyTablesSection(s);
                else if constexpr (std::is_same_v<S, AlterationsSection>)
                    applyAlterationsSection(s);
                else
                    applyProceduresSection(s);
            }, section);
            platform::os::pause(SectionPauseMs);
        }
        if (stopping()) {
            commitIfActive();
            return {};
        }
        reactivateIndexes();
        platform::os::pause(SectionPauseMs);

        // The connection ends open with the standard parameters (those of the database section
        // already; anything else is opened again with them).
        commitIfActive();
        const auto params = m_db.params();
        const auto standard = m_login.standard(params.database);
        // The user is compared without regard to case, while the password and dialect must match
        // exactly.
        if (!m_db.isOpen() || params.user.compare(standard.user, Qt::CaseInsensitive) != 0
            || params.password != standard.password || params.dialect != standard.dialect) {
            if (m_db.isOpen())
                m_db.close();
            m_db.open(standard);
        }
    } catch (const std::exception& error) {
        const auto* failure = dynamic_cast<const SectionFailure*>(&error);
        // A SectionFailure carries its own fault. Any other exception is classified here.
        m_fault = failure ? failure->fault() : databaseFault(error);
        if (m_fault == DatabaseFault::Damaged) {
            // Nothing more is written to it: the open work is rolled back, not committed.
            leaveDamagedDatabase();
            return Status::failure(damagedDatabaseMessage(m_db.params().database));
        }
        // A full disk is handled like damage: the open work is rolled back and the connection
        // closed. The message names the database's folder and the minimum free space.
        if (m_fault == DatabaseFault::DiskFull) {
            // What the engine could not write is undone; the file stays as the last commit left it.
            leaveDamagedDatabase();
            return Status::failure(diskFullMessage(QFileInfo(m_db.params().database).absolutePath(),
                                                   DatabaseCheck::MinimumFreeBytes));
        }
        // Other failures leave the transaction and connection as they are.
        return Status::failure(errorText(error));
    }

    // Even when every section applied, procedures left without a body make the run fail, with one
    // line per procedure joined by "\r".
    if (!m_emptiedProcedures.isEmpty()) {
        QStringList lines;
        for (auto it = m_emptiedProcedures.cbegin(); it != m_emptiedProcedures.cend(); ++it)
            lines.append(QStringLiteral("Procedure %1 ficou sem corpo após a modificação de campo: %2").arg(it.key(), it.value()));
        return Status::failure(lines.join(u'\r'));
    }
    return {};
}

void SchemaUpgrade::leaveDamagedDatabase()
{
    // Each step has its own try, so the close is still attempted when the rollback throws. Both
    // errors are logged, not raised.
    try {
        if (m_sessao.isActive())
            m_sessao.rollback();
    } catch (const std::exception& error) {
        qCWarning(lcSchema).noquote() << "rolling back on a damaged database:" << errorText(error);
    }
    try {
        if (m_db.isOpen())
            m_db.close();
    } catch (const std::exception& error) {
        qCWarning(lcSchema).noquote() << "closing a damaged database:" << errorText(error);
    }
}

// Reads the schema file again without touching any database. An unreadable file gives an empty
// list, invalid names are skipped, and a name listed in two sections appears once.
QStringList SchemaUpgrade::databaseFiles(const QString& schemaFilePath, const QString& databaseFolder)
{
    QStringList files;
    const auto file = readSchemaFile(schemaFilePath);
    if (!file)
        return files;
    for (const SchemaSection& section : file->sections)
        if (const auto* database = std::get_if<DatabaseSection>(&section))
            for (const QString& name : database->names)
                if (validDatabaseName(name))
                    files << databaseFilePath(databaseFolder, name);
    files.removeDuplicates();
    return files;
}

Status upgradeDatabase(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& schemaFilePath,
                       const QString& databaseFolder, const ConnectionSettings& login,
                       std::function<bool()> stopRequested)
{
    // A fresh object for each call, so no run's state carries over into the next.
    SchemaUpgrade upgrade(db, sessao, login);
    upgrade.setStopRequested(std::move(stopRequested));
    return upgrade.upgradeDatabase(schemaFilePath, databaseFolder);
}

} // namespace core
