#pragma once

#include <QString>

namespace core {

// Names that must be spliced into SQL text (tables, columns, indexes, procedures) are never taken
// on trust: either they are regular identifiers, which Firebird folds to upper case and which
// carry no quote, blank or terminator, or they are quoted.

// A regular Firebird identifier of at most 31 characters: a letter, then letters, digits, "_" or "$".
bool isRegularIdentifier(const QString& name);

// The name in double quotes with inner quotes doubled: safe for any name the catalogue holds.
QString quotedIdentifier(const QString& name);

} // namespace core
