#pragma once

// What this system knows of Firebird's system catalogue, in one place: identifiers that may be
// spliced into SQL, the field-type codes, a table's columns and its primary key.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {

class Connection;
class Statement;
class Transaction;

// RDB$FIELD_TYPE values of the system catalogue.
namespace FieldType {
constexpr int Smallint = 7;
constexpr int Integer = 8;
constexpr int Float = 10;
constexpr int Date = 12;
constexpr int Time = 13;
constexpr int Char = 14;
constexpr int Bigint = 16;
constexpr int Double = 27;
constexpr int Timestamp = 35;
constexpr int Varchar = 37;
constexpr int Blob = 261;
} // namespace FieldType

// Names that must be spliced into SQL text (tables, columns, indexes, procedures) are never taken
// on trust: either they are regular identifiers, which Firebird folds to upper case and which
// carry no quote, blank or terminator, or they are quoted.

// A regular Firebird identifier of at most 31 characters: a letter, then letters, digits, "_" or "$".
bool isRegularIdentifier(const QString& name);

// The name in double quotes with inner quotes doubled: safe for any name the catalogue holds, and
// it means exactly the catalogue's spelling.
QString quotedIdentifier(const QString& name);

// The user columns of a table or view (catalogue names, upper case for regular ones), in their
// order; empty when the database has no such relation or it is one of the engine's own.
QStringList tableColumnNames(Connection& connection, Transaction& transaction, const QString& table);

// The columns of a table's primary key, in key order; empty without one.
QStringList primaryKeyColumns(Connection& connection, Transaction& transaction, const QString& table);

// A stored procedure outside packages as the catalogue holds it: its body (the text after AS)
// and whether it is selectable. Nothing for a missing procedure, an external one or one stored
// without its source.
struct StoredProcedure
{
    QString source;
    bool selectable = false;
};
std::optional<StoredProcedure> storedProcedure(Connection& connection, Transaction& transaction, const QString& name);

// The parameters of a stored procedure (bound as :NOME), inputs then outputs in declaration
// order. Each row: PROCEDIMENTO (the procedure's name), NOME, SAIDA (1 for an output), DOMINIO (the field source), TABELA and CAMPO (a
// TYPE OF COLUMN), MECANISMO (1 for TYPE OF), COLACAO, NAO_NULO, PADRAO (the default as written),
// CONJUNTO (the character set's name) and the type columns `catalogueFieldType` reads.
QString procedureParametersQuery();
// The same rows for every procedure outside packages whose name starts with :PREFIXO, procedure
// by procedure, so that many procedures are read in one pass.
QString proceduresParametersQuery();

// A row of that query declares its parameter with a plain type: no domain of its own, no TYPE OF
// and no collation (the engine records a parameter's COLLATE on its implicit domain).
bool declaredWithPlainType(const Statement& row);

} // namespace platform::db
