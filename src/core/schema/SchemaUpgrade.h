#pragma once

#include "core/database/DatabaseFault.h"
#include "core/database/DatabaseSettings.h"
#include "core/schema/SchemaFile.h"
#include "platform/db/Connection.h"
#include "platform/os/Result.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Transaction;
}

namespace core {

class AppliedProcedures;
class CrujGenerator;

// Brings the local database up to the schema file at every start: creates the database when it
// is missing, the tables, indexes and fields that are missing, applies each field modification
// once (recorded in GRAVA_MODIFICACAO), (re)generates the CRUJ_/CRUJ2_ procedures, runs the
// procedure texts, and reactivates and re-measures the primary-key indexes (in one transaction).
// What the database already holds as the file would leave it is not written again: a procedure
// equal to its text (generated or of the file) is left alone, and a table that needed nothing
// costs no commit, so that a start on an unchanged schema writes no metadata.
// Nothing else uses the connection meanwhile.
class SchemaUpgrade
{
public:
    SchemaUpgrade(platform::db::Connection& db, platform::db::Transaction& sessao, ConnectionSettings login);

    // How a missing database is created (page size 16384, WIN1252, forced writes by default);
    // tests switch forced writes off. A database that is to have forced writes is created
    // without them as a new database (`NewDatabase`) and gets them with its first load; a new
    // database the last run left open is deleted and made again.
    void setCreateOptions(const platform::db::CreateOptions& options) { m_createOptions = options; }

    // Asked between the sections, the tables and the procedures: when it says so the upgrade
    // ends there as a success, what was applied committed; the next start goes on from there.
    void setStopRequested(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

    // Every procedure text of the file runs again, also those the database already holds as
    // they would leave it: the schema was changed before the upgrade (a one-shot script ran).
    void setEveryProcedureRunsAgain(bool every) { m_everyProcedure = every; }

    // After upgradeDatabase: whether it created or changed anything (the database, a table, an
    // index, a field, a procedure); the index statistics it re-measures at every start aside.
    bool changedSchema() const
    {
        return m_databaseCreated || m_relationsChanged || m_indexesChanged || !m_replacedProcedures.isEmpty();
    }

    // UpgradeDatabase. The first failure ends the upgrade (what was applied before stays
    // committed) and comes back as the text to show; the connection is then left as it is,
    // except on a file the engine found damaged: the open work is rolled back and the
    // connection closed, so that nothing more is written to it.
    // A table, field, modification or procedure statement that does not parse is no failure:
    // it is logged ("tessora.schema") and passed over, and the next entry applied.
    platform::os::Status upgradeDatabase(const QString& schemaFilePath, const QString& databaseFolder);

    // After a failed upgradeDatabase: whether the database file itself failed (damaged, or an
    // existing file that could not be opened); its text then says so in Portuguese.
    DatabaseFault fault() const { return m_fault; }

    // After upgradeDatabase: a note for support on each statement of the file passed over
    // because it does not parse (where it stands, why, its start).
    const QStringList& passedOver() const { return m_passedOver; }

    // The database files the schema file names (its `banco` section), as the upgrade opens them;
    // empty when the file cannot be read.
    static QStringList databaseFiles(const QString& schemaFilePath, const QString& databaseFolder);

    // The sections and the index step; each raises an exception carrying the text to show.
    void applyDatabaseSection(const DatabaseSection& section, const QString& databaseFolder);
    void applyTablesSection(const TablesSection& section);
    void applyAlterationsSection(const AlterationsSection& section);
    void applyProceduresSection(const ProceduresSection& section);
    void reactivateIndexes();

private:
    void commitIfActive();
    void leaveDamagedDatabase();
    // Rolls back open work and drops what a failed table creation made (objects not in
    // `before`); raises when something cannot be dropped.
    void undoCreation(const QStringList& before, const QString& failure);
    // True when the modification was applied.
    bool applyFieldModification(const TableAlteration& table, const FieldModification& modification);
    // The procedures the entry defines when each of its statements would leave the database as
    // it is; empty otherwise (the entry then runs).
    QStringList appliedProcedureNames(AppliedProcedures& applied, const ProcedureDefinition& procedure);
    void generateProcedures(CrujGenerator& generator, const QString& table);
    void collectRestrictions(const SchemaFile& file);
    bool stopping() const { return m_stopRequested && m_stopRequested(); }

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    ConnectionSettings m_login;
    platform::db::CreateOptions m_createOptions;
    // Each table's own update restriction, by upper-case table name.
    QHash<QString, QString> m_restrictions;
    // Procedures that a field modification left with an empty body because their text no
    // longer compiles; a later definition (generation or the procedures section) clears them.
    QMap<QString, QString> m_emptiedProcedures;
    std::function<bool()> m_stopRequested;
    bool m_everyProcedure = false;
    DatabaseFault m_fault = DatabaseFault::None;
    bool m_databaseCreated = false;
    // An index created or reactivated.
    bool m_indexesChanged = false;
    // A table was created or a field added or modified at this start.
    bool m_relationsChanged = false;
    // Procedures created or altered at this start (generated ones included); a procedure of the
    // file that calls one of them is compiled again.
    QSet<QString> m_replacedProcedures;
    QStringList m_passedOver;
};

// UpgradeDatabase on `db` and `sessao`, logging on with `login`; see setStopRequested.
platform::os::Status upgradeDatabase(platform::db::Connection& db, platform::db::Transaction& sessao,
                                     const QString& schemaFilePath, const QString& databaseFolder,
                                     const ConnectionSettings& login, std::function<bool()> stopRequested = {});

} // namespace core
