/*
 * Turns a field type read from the Firebird catalogue into the text that declares a parameter of
 * that type. catalogueFieldType fills a CatalogueFieldType from the current row of a catalogue
 * query and leaves the character set to the caller. parameterType maps its codes to a name, a size
 * and a character set, and declaration joins those into one string. Codes the switch does not list
 * come back as a failed Result.
 */
#include "platform/db/ColumnType.h"

#include "platform/db/Statement.h"

namespace platform::db {

namespace {

using platform::os::Result;

// RDB$FIELD_TYPE codes of Firebird 3.
enum FieldTypeCode {
    // Values mirror RDB$FIELD_TYPE; this list adds Boolean and CString to the ones in Catalogue.h.
    Short = 7, Long = 8, Float = 10, Date = 12, Time = 13, Text = 14, Int64 = 16,
    Boolean = 23, Double = 27, Timestamp = 35, Varying = 37, CString = 40, Blob = 261,
};

// Sub-type 0 with scale 0 is a plain integer. Sub-type 2 is DECIMAL and anything else is NUMERIC,
// with the precision taken from the catalogue when positive and otherwise from the given default.
// A BIGINT with sub-type 1, precision 15 and scale -2 gives NUMERIC with size "15,2"; an INTEGER
// with scale -2 and no sub-type or precision gives NUMERIC "9,2".
ParameterType exactNumeric(const CatalogueFieldType& field, const QString& integerName, int defaultPrecision)
{
    const int subType = field.subType.value_or(0);
    // Scaled values without a recorded sub-type come from dialect 1 definitions: NUMERIC.
    if (subType == 0 && field.scale == 0)
        return {integerName, {}, {}};
    const int precision = field.precision.value_or(0) > 0 ? *field.precision : defaultPrecision;
    const QString name = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
    return {name, QStringLiteral("%1,%2").arg(precision).arg(-field.scale), {}};
}

// Prefers the length in characters and falls back to the byte length when the catalogue records
// none.
int characters(const CatalogueFieldType& field)
{
    return field.characterLength.value_or(field.length);
}

} // namespace

QString ParameterType::declaration() const
{
    QString text = name;
    if (!size.isEmpty())
        text += QStringLiteral(" (") + size + u')';
    if (!characterSet.isEmpty())
        text += QStringLiteral(" CHARACTER SET ") + characterSet;
    return text;
}

Result<ParameterType> parameterType(const CatalogueFieldType& field)
{
    switch (field.fieldType) {
    case Short: return exactNumeric(field, QStringLiteral("SMALLINT"), 4);
    case Long: return exactNumeric(field, QStringLiteral("INTEGER"), 9);
    case Int64: return exactNumeric(field, QStringLiteral("BIGINT"), 18);
    case Float: return ParameterType{QStringLiteral("FLOAT"), {}, {}};
    case Double: return ParameterType{QStringLiteral("DOUBLE PRECISION"), {}, {}};
    case Date: return ParameterType{QStringLiteral("DATE"), {}, {}};
    case Time: return ParameterType{QStringLiteral("TIME"), {}, {}};
    case Timestamp: return ParameterType{QStringLiteral("TIMESTAMP"), {}, {}};
    case Boolean: return ParameterType{QStringLiteral("BOOLEAN"), {}, {}};
    case Text: return ParameterType{QStringLiteral("CHAR"), QString::number(characters(field)), field.characterSet};
    case Varying:
    // CString is declared as VARCHAR too, with the same character count.
    case CString:
        return ParameterType{QStringLiteral("VARCHAR"), QString::number(characters(field)), field.characterSet};
    // A missing sub-type counts as 0. Only text blobs carry the character set; other sub-types are
    // written by number without one, so sub-type 0 gives "BLOB SUB_TYPE 0".
    case Blob: {
        const int subType = field.subType.value_or(0);
        if (subType == 1)
            return ParameterType{QStringLiteral("BLOB SUB_TYPE TEXT"), {}, field.characterSet};
        return ParameterType{QStringLiteral("BLOB SUB_TYPE %1").arg(subType), {}, {}};
    }
    default:
        // Any other code yields a failed Result whose message carries the code.
        return Result<ParameterType>::failure(QStringLiteral("Tipo de campo %1 não suportado").arg(field.fieldType));
    }
}

CatalogueFieldType catalogueFieldType(const Statement& row)
{
    // A null column becomes an empty optional instead of a number, so later value_or calls can
    // pick defaults. TIPO, ESCALA and TAMANHO are read without this check.
    const auto optionalInt = [&row](const char* column) {
        const Field& field = row.fieldByName(QLatin1String(column));
        return field.isNull() ? std::nullopt : std::optional<int>(field.asInteger());
    };
    CatalogueFieldType field;
    field.fieldType = row.fieldByName(QStringLiteral("TIPO")).asInteger();
    field.subType = optionalInt("SUBTIPO");
    field.precision = optionalInt("PRECISAO");
    field.scale = row.fieldByName(QStringLiteral("ESCALA")).asInteger();
    field.length = row.fieldByName(QStringLiteral("TAMANHO")).asInteger();
    field.characterLength = optionalInt("CARACTERES");
    return field;
}

} // namespace platform::db
