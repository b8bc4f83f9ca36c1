#pragma once

// A selectable procedure's stored text run as an anonymous block.
//
// The engine hands the rows of an EXECUTE BLOCK straight to the client, where a select from a
// selectable procedure copies every output column once more on its way out: for a procedure
// with tens of outputs and thousands of rows that is about a tenth of its time. Written from
// the catalogue at the moment of the call, the block runs exactly the text the database holds
// for the procedure (inputs, outputs, declarations and body), so it follows whatever version of
// the procedure the schema file installed.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {

class Connection;
class Transaction;

// "EXECUTE BLOCK (<inputs> = :<name>, ...) RETURNS (<outputs>) AS <stored source>", the i-th
// input bound to the parameter marker inputNames[i]. Empty when the procedure cannot be written
// as an equivalent block, for the caller to select from the procedure instead: no such
// procedure, not selectable, external or in a package, no stored source, a parameter declared
// with a domain, TYPE OF, a collation, NOT NULL or a default, or not exactly inputNames.size()
// inputs.
std::optional<QString> selectableProcedureAsBlock(Connection& connection, Transaction& transaction,
                                                  const QString& procedure, const QStringList& inputNames);

} // namespace platform::db
