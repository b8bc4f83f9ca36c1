/*
 * Reads a stored procedure back from the catalogue as two CREATE OR ALTER statements.
 * readProcedureText takes the source and kind from storedProcedure, then one row per parameter
 * from procedureParametersQuery. header then assembles the name and both parameter lists ahead of
 * the body.
 */
#include "core/schema/DependentProcedures.h"

#include "platform/db/ColumnType.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Statement.h"

#include <stdexcept>

namespace core {

namespace {

using platform::db::Statement;

struct ParameterText
{
    QString asDefined;   // as the procedure declares it (domain, TYPE OF, TYPE OF COLUMN)
    QString resolved;    // with the type written out, so that it refers to no column
};

// An empty list is left out together with its parentheses, so a procedure without parameters gives
// just the quoted name followed by ' AS '.
QString header(const QString& name, const QStringList& inputs, const QStringList& outputs)
{
    QString text = QStringLiteral("CREATE OR ALTER PROCEDURE ") + platform::db::quotedIdentifier(name);
    if (!inputs.isEmpty())
        text += QStringLiteral(" (") + inputs.join(QStringLiteral(", ")) + u')';
    if (!outputs.isEmpty())
        text += QStringLiteral(" RETURNS (") + outputs.join(QStringLiteral(", ")) + u')';
    return text + QStringLiteral(" AS ");
}

} // namespace

std::optional<ProcedureText> readProcedureText(platform::db::Connection& db, platform::db::Transaction& transaction,
                                               const QString& name)
{
    const auto stored = platform::db::storedProcedure(db, transaction, name);
    if (!stored)
        return std::nullopt;
    const QString& source = stored->source;
    const bool selectable = stored->selectable;

    Statement parameters(db, transaction, platform::db::procedureParametersQuery());
    parameters.param(QStringLiteral("NOME")).setString(name);
    QStringList inputsDefined, inputsResolved, outputsDefined, outputsResolved;
    for (parameters.execute(); !parameters.eof(); parameters.next()) {
        auto text = [&](const char* column) { return parameters.fieldByName(QLatin1String(column)).asString(); };
        platform::db::CatalogueFieldType field = platform::db::catalogueFieldType(parameters);
        // Written out always: the parameter then does not depend on the database's default.
        field.characterSet = text("CONJUNTO");
        const auto type = platform::db::parameterType(field);
        if (!type)
            throw std::runtime_error(QStringLiteral("%1: %2").arg(name, type.error()).toStdString());

        const QString domain = text("DOMINIO");
        const bool typeOf = parameters.fieldByName(QStringLiteral("MECANISMO")).asInteger() == 1;
        QString declared;
        // The declared form keeps how the parameter refers to its type. It is TYPE OF COLUMN when
        // the row names a table and field, and the domain (with TYPE OF when MECANISMO is 1)
        // unless the domain's name starts with RDB$. Otherwise it is the written-out type.
        if (!text("TABELA").isEmpty() && !text("CAMPO").isEmpty())
            declared = QStringLiteral("TYPE OF COLUMN ") + platform::db::quotedIdentifier(text("TABELA")) + u'.'
                       + platform::db::quotedIdentifier(text("CAMPO"));
        else if (!domain.startsWith(QLatin1String("RDB$")))
            declared = (typeOf ? QStringLiteral("TYPE OF ") : QString()) + platform::db::quotedIdentifier(domain);
        else
            declared = type->declaration();

        QString suffix;
        if (parameters.fieldByName(QStringLiteral("NAO_NULO")).asInteger() != 0)
            suffix += QStringLiteral(" NOT NULL");
        const bool output = parameters.fieldByName(QStringLiteral("SAIDA")).asInteger() == 1;
        // Defaults are kept on input parameters only, and the stored default text is appended
        // trimmed.
        if (!output && !parameters.fieldByName(QStringLiteral("PADRAO")).isNull())
            suffix += u' ' + text("PADRAO").trimmed();

        const QString parameter = platform::db::quotedIdentifier(text("NOME")) + u' ';
        (output ? outputsDefined : inputsDefined).append(parameter + declared + suffix);
        (output ? outputsResolved : inputsResolved).append(parameter + type->declaration() + suffix);
    }

    ProcedureText result;
    result.name = name;
    result.definition = header(name, inputsDefined, outputsDefined) + source;
    // A selectable procedure keeps SUSPEND, so the placeholder stays selectable; its parameters
    // use only written-out types.
    result.placeholder = header(name, inputsResolved, outputsResolved)
                         + (selectable ? QStringLiteral("BEGIN SUSPEND; END") : QStringLiteral("BEGIN END"));
    return result;
}

} // namespace core
