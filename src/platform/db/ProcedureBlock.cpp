#include "platform/db/ProcedureBlock.h"

#include "platform/db/Catalogue.h"
#include "platform/db/ColumnType.h"
#include "platform/db/Statement.h"

namespace platform::db {

std::optional<QString> selectableProcedureAsBlock(Connection& connection, Transaction& transaction,
                                                  const QString& procedure, const QStringList& inputNames)
{
    Statement stored(connection, transaction,
                     QStringLiteral("SELECT RDB$PROCEDURE_SOURCE AS FONTE, RDB$PROCEDURE_TYPE AS TIPO, "
                                    "RDB$ENGINE_NAME AS MOTOR FROM RDB$PROCEDURES "
                                    "WHERE RDB$PROCEDURE_NAME = :NOME AND RDB$PACKAGE_NAME IS NULL"));
    stored.param(QStringLiteral("NOME")).setString(procedure);
    stored.execute();
    if (stored.eof() || stored.fieldByName(QStringLiteral("FONTE")).isNull()
        || !stored.fieldByName(QStringLiteral("MOTOR")).isNull()
        || stored.fieldByName(QStringLiteral("TIPO")).asInteger() != 1)
        return std::nullopt;
    const QString source = stored.fieldByName(QStringLiteral("FONTE")).asString();
    stored.close();
    if (source.trimmed().isEmpty())
        return std::nullopt;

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
            if (inputs.size() >= inputNames.size() || !isRegularIdentifier(inputNames[inputs.size()]))
                return std::nullopt;
            inputs.append(text + QStringLiteral(" = :") + inputNames[inputs.size()]);
        }
    }
    parameters.close();
    if (inputs.size() != inputNames.size() || outputs.isEmpty())
        return std::nullopt;

    QString block = QStringLiteral("EXECUTE BLOCK");
    if (!inputs.isEmpty())
        block += QStringLiteral(" (") + inputs.join(QStringLiteral(", ")) + u')';
    return block + QStringLiteral(" RETURNS (") + outputs.join(QStringLiteral(", ")) + QStringLiteral(")\nAS\n") +
           source;
}

} // namespace platform::db
