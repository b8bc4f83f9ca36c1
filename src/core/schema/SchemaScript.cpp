/*
 * Runs schema-file SQL through the database layer's script runner, and turns exceptions back into
 * display text. Both functions are shared by the upgrade's section appliers.
 */
#include "core/schema/SchemaScript.h"

#include "platform/db/DbError.h"
#include "platform/db/Script.h"

#include <stdexcept>

namespace core {

void runSchemaScript(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& text,
                     const QString& terminator, bool autoDdl)
{
    platform::db::Script script(db, transaction);
    script.setText(text);
    script.setTerminator(terminator);
    script.setAutoDdl(autoDdl);
    // Validation comes before execute, so a text that does not split runs none of its statements.
    if (const auto valid = script.validate(); !valid) {
        // The message quotes at most the first 80 characters of the text with its whitespace
        // collapsed.
        const QString start = text.simplified().left(80);
        throw std::runtime_error(QStringLiteral("Instrução inválida (%1): %2").arg(valid.error(), start).toStdString());
    }
    script.execute();
}

QString errorText(const std::exception& error)
{
    // For anything other than a database error, what() is decoded as UTF-8, matching the
    // toStdString texts the schema code throws.
    if (const auto* dbError = dynamic_cast<const platform::db::DbError*>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

} // namespace core
