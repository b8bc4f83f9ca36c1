#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <optional>

namespace platform::db {

// A field's type as the system catalogue (RDB$FIELDS) records it.
struct CatalogueFieldType
{
    int fieldType = 0;                  // RDB$FIELD_TYPE
    std::optional<int> subType;         // RDB$FIELD_SUB_TYPE
    std::optional<int> precision;       // RDB$FIELD_PRECISION
    int scale = 0;                      // RDB$FIELD_SCALE, zero or negative
    int length = 0;                     // RDB$FIELD_LENGTH, in bytes
    std::optional<int> characterLength; // RDB$CHARACTER_LENGTH, in characters
    // The field's character set when it differs from the database's default, else empty: a
    // parameter declared without one takes the default, which could not hold every value.
    QString characterSet;
};

// How a parameter of that type is declared: "NUMERIC" with size "15,2", "VARCHAR" with "40",
// "DOUBLE PRECISION", "BLOB SUB_TYPE TEXT" without size.
struct ParameterType
{
    QString name;
    QString size;
    QString characterSet;

    // "NUMERIC (15,2)", "VARCHAR (40) CHARACTER SET UTF8", "INTEGER".
    QString declaration() const;
};

// Every column type Firebird 3 accepts; an array or an unknown code is an error.
platform::os::Result<ParameterType> parameterType(const CatalogueFieldType& field);

class Statement;
// The field type of the current row of a catalogue query that names the RDB$FIELDS columns TIPO
// (RDB$FIELD_TYPE), SUBTIPO, PRECISAO, ESCALA, TAMANHO and CARACTERES; the character set is left to
// the caller, who knows which default applies.
CatalogueFieldType catalogueFieldType(const Statement& row);

} // namespace platform::db
