#pragma once

#include "platform/os/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace core {

// The schema file db.XML as the upgrade reads it. Element and attribute names are compared
// exactly. Entries are kept in document order, because the upgrade applies them in that order and
// stops at the first failure: an element that the file gets wrong is kept as a `problem` at its
// place, so that everything before it is still applied.

struct DatabaseSection
{
    QStringList names;                  // each `sql name="..."`: the database file without extension
};

struct TableIndex
{
    QString name;
    QString statement;
};

// One step of a table element of `tabelas`, in document order.
struct TableCreation { QString statements; };              // `sql`: ";"-separated
struct TableIndexes { QList<TableIndex> indexes; };        // `indice`
using TableStep = std::variant<TableCreation, TableIndexes>;

struct TableDefinition
{
    QString name;                       // as written
    QString problem;                    // not empty: the element cannot be applied
    QString restriction;                // its own `restricaoupd`, for the generated procedures
    QList<TableStep> steps;
    bool generatesProcedures = false;   // has an `sql` child
};

struct TablesSection
{
    QList<TableDefinition> tables;
};

struct FieldAddition
{
    QString field;
    QString statement;
};

struct FieldModification
{
    QString field;
    int id = 0;
    QString statement;
};

using AlterationStep = std::variant<FieldAddition, FieldModification>;

struct TableAlteration
{
    QString name;
    QString problem;
    QList<AlterationStep> steps;
    bool generatesProcedures = false;   // has an `sql` child (its text is not run)
};

struct AlterationsSection
{
    QList<TableAlteration> tables;
};

struct ProcedureDefinition
{
    QString name;
    QString problem;
    QStringList scripts;                // each `sql` child: "^"-separated
};

struct ProceduresSection
{
    QList<ProcedureDefinition> procedures;
};

using SchemaSection = std::variant<DatabaseSection, TablesSection, AlterationsSection, ProceduresSection>;

struct SchemaFile
{
    QString version;                    // root attribute `versao`
    QList<SchemaSection> sections;      // in document order; a section present twice is here twice
};

platform::os::Result<SchemaFile> parseSchemaFile(const QByteArray& xml);
platform::os::Result<SchemaFile> readSchemaFile(const QString& path);

// The CREATE TABLE and CREATE INDEX statements of the named tables, in file order, each ended by
// ";" and a line break: just those tables, without the upgrade's generated procedures.
QString tableCreationScript(const SchemaFile& schema, const QStringList& tables);

} // namespace core
