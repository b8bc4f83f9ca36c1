#pragma once

#include "platform/db/ColumnType.h"
#include "platform/os/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The two procedures generated for every table of the schema file:
//   CRUJ_<table>   updates a row by its primary key, inserting it when no row was updated
//                  (CRUJDEL > 0), or deletes it (CRUJDEL <= 0);
//   CRUJ2_<table>  inserts a row.
// The table PROGRAMAS gets an update that, for rows the user edited locally (LOCAL = 'S'),
// refreshes only DLLFUNC and ARQRETORNADO.
enum class CrujMode { Upsert = 0, Insert = 1 };

struct CrujColumn
{
    QString name;
    platform::db::ParameterType type;
};

// A table as the catalogue describes it: columns in field position order, without the computed
// and array columns, which cannot be written.
struct CrujTable
{
    QString name;
    QStringList keys;
    QList<CrujColumn> columns;
};

// The generated procedure's name ("CRUJ_PEDIDO", "CRUJ2_PEDIDO").
QString crujProcedureName(const QString& table, CrujMode mode);

// The script (procedure and grant, separated by "^", lines joined with CR LF), or an error when the
// table's names cannot be spliced safely or do not fit Firebird's 31 characters.
// The caller skips tables without columns or without a primary key.
platform::os::Result<QString> crujScript(const CrujTable& table, const QString& restriction, CrujMode mode);

} // namespace core
