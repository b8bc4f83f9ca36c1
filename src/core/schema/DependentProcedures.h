#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// A procedure as the catalogue holds it, written back out as statements: `definition` recreates
// it as it is; `placeholder` keeps its name, parameters and kind with an empty body, so that it
// no longer uses any table column while a field it reads is changed (Firebird refuses to rename
// or drop a column that a procedure uses, and its dependency records cannot be edited).
struct ProcedureText
{
    QString name;
    QString definition;
    QString placeholder;
};

// Nothing for a procedure without stored source (external or source-less), which cannot be
// written back.
std::optional<ProcedureText> readProcedureText(platform::db::Connection& db, platform::db::Transaction& transaction,
                                               const QString& name);

} // namespace core
