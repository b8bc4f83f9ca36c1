/*
 * Reads the directives record from PARAM_PE. The catalogue's column list decides which fields are
 * selected, and one SELECT FIRST 1 row fills them. Defaults and then the load-date marker are
 * applied, in that order. Database errors and standard exceptions are turned into a failure text,
 * so the caller only sees a Result.
 */
#include "core/directives/ReadDirectives.h"

#include "core/directives/DirectiveFields.h"
#include "core/directives/LoadDateMarker.h"
#include "platform/db/Catalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QSet>

namespace core {

using platform::os::Result;

namespace {

const QString Table = QStringLiteral("PARAM_PE");

// An empty set means the catalogue has no such table.
QSet<QString> columnsOf(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& table)
{
    const QStringList names = platform::db::tableColumnNames(db, transaction, table);
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

Result<TDiretivas> readDirectives(platform::db::Connection& db, platform::db::Transaction& transaction)
{
    using R = Result<TDiretivas>;
    try {
        const QSet<QString> columns = columnsOf(db, transaction, Table);
        if (columns.isEmpty())
            return R::failure(QStringLiteral("A tabela %1 não existe.").arg(Table));
        if (!columns.contains(QStringLiteral("CPT")))
            return R::failure(QStringLiteral("A tabela %1 não tem a coluna CPT.").arg(Table));

        // Only names of the catalogue reach the statement.
        std::vector<const DirectiveField*> read;
        QStringList selected;
        for (const DirectiveField& field : directiveTextFields()) {
            // Columns absent from the table leave their field empty, so it takes its default
            // later. None fields are never selected even when a column of that name exists.
            if (field.source != DirectiveSource::None && columns.contains(field.column.toString())) {
                read.push_back(&field);
                selected << field.column.toString();
            }
        }
        const bool readsLimitDays = columns.contains(LimitDaysColumn.toString());
        if (readsLimitDays)
            selected << LimitDaysColumn.toString();

        // The selected list always holds CPT here, because CPT passed the check above and is not a
        // None field. With columns CPT and USA_ST the text is "SELECT FIRST 1 CPT,USA_ST FROM
        // PARAM_PE".
        platform::db::Statement row(db, transaction,
                                    QStringLiteral("SELECT FIRST 1 %1 FROM %2").arg(selected.join(QLatin1Char(',')), Table));
        row.execute();
        TDiretivas directives;
        // An empty table leaves every field empty, so all of them take their defaults.
        if (!row.eof()) {
            for (const DirectiveField* field : read)
                directives.*field->member = row.fieldByName(field->column.toString()).asString();
            if (readsLimitDays)
                directives.LIMITEDIASDELPED = row.fieldByName(LimitDaysColumn.toString()).asInteger();
        }
        row.close();
        // Defaults go first because the marker only replaces DtCargaUsu while it holds its "-"
        // default.
        applyDirectiveDefaults(directives);
        readLoadDateMarker(directives);
        return directives;
    } catch (const platform::db::DbError& e) {
        return R::failure(QStringLiteral("Erro lendo as diretivas (%1): %2").arg(Table, e.message()));
    } catch (const std::exception& e) {
        return R::failure(QStringLiteral("Erro lendo as diretivas (%1): %2").arg(Table, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace core
