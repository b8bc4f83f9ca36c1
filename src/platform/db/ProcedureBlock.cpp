/*
 * Builds an EXECUTE BLOCK text from a selectable procedure's catalogue rows. Each parameter row
 * becomes a declaration, inputs are bound in row order to the caller's marker names, outputs go
 * into RETURNS, and the stored source follows AS. Any parameter that cannot be written out exactly
 * gives nullopt.
 */
#include "platform/db/ProcedureBlock.h"

#include "platform/db/Catalogue.h"
#include "platform/db/ColumnType.h"
#include "platform/db/Statement.h"

namespace platform::db {

std::optional<QString> selectableProcedureAsBlock(Connection& connection, Transaction& transaction,
                                                  const QString& procedure, const QStringList& inputNames)
{
    const auto stored = storedProcedure(connection, transaction, procedure);
    if (!stored || !stored->selectable || stored->source.trimmed().isEmpty())
        return std::nullopt;

    // The catalogue query's NOME parameter takes the procedure's name, and each row read is one of
    // its parameters.
    Statement parameters(connection, transaction, procedureParametersQuery());
    parameters.param(QStringLiteral("NOME")).setString(procedure);
    QStringList inputs;
    QStringList outputs;
    for (parameters.execute(); !parameters.eof(); parameters.next()) {
        CatalogueFieldType field = catalogueFieldType(parameters);
        // Written out, a text type does not depend on the default of the database or of the
        // connection (other types ignore it).
        field.characterSet = parameters.fieldByName(QStringLiteral("CONJUNTO")).asString();
        const auto type = parameterType(field);
        if (!type || !declaredWithPlainType(parameters) || parameters.fieldByName(QStringLiteral("NAO_NULO")).asInteger() != 0
            || !parameters.fieldByName(QStringLiteral("PADRAO")).isNull())
            return std::nullopt;
        const QString name = parameters.fieldByName(QStringLiteral("NOME")).asString();
        QString text = quotedIdentifier(name) + u' ' + type->declaration();
        if (parameters.fieldByName(QStringLiteral("SAIDA")).asInteger() == 1) {
            outputs.append(text);
        } else {
            // The name is written unquoted after ":" as a marker, so an input beyond inputNames or
            // a name that is not a regular identifier gives up.
            if (inputs.size() >= inputNames.size() || !isRegularIdentifier(inputNames[inputs.size()]))
                return std::nullopt;
            inputs.append(text + QStringLiteral(" = :") + inputNames[inputs.size()]);
        }
    }
    parameters.close();
    // Fewer inputs than names also fails, as does a procedure without outputs.
    if (inputs.size() != inputNames.size() || outputs.isEmpty())
        return std::nullopt;

    QString block = QStringLiteral("EXECUTE BLOCK");
    if (!inputs.isEmpty())
        block += QStringLiteral(" (") + inputs.join(QStringLiteral(", ")) + u')';
    // One input and one output give "EXECUTE BLOCK (<input> = :<name>) RETURNS (<output>)\nAS\n"
    // followed by the stored source.
    return block + QStringLiteral(" RETURNS (") + outputs.join(QStringLiteral(", ")) + QStringLiteral(")\nAS\n") +
           stored->source;
}

} // namespace platform::db
