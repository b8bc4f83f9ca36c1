#include "SchemaTables.h"

#include "core/schema/SchemaFile.h"
#include "exchange/load/LoadMapping.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

void createSchemaTables(testing_support::TempDatabase& database, const QStringList& tables)
{
    const auto schema = core::readSchemaFile(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
    QString script;
    for (const auto& section : schema->sections) {
        const auto* tablesSection = std::get_if<core::TablesSection>(&section);
        if (!tablesSection)
            continue;
        for (const auto& table : tablesSection->tables) {
            if (!tables.contains(table.name))
                continue;
            for (const auto& step : table.steps) {
                if (const auto* creation = std::get_if<core::TableCreation>(&step))
                    script += creation->statements.trimmed() + QStringLiteral(";\n");
                else
                    for (const auto& index : std::get<core::TableIndexes>(step).indexes)
                        script += index.statement.trimmed() + QStringLiteral(";\n");
            }
        }
    }
    database.exec(script);
}

QStringList loadTableNames()
{
    const auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    QStringList names;
    if (mapping)
        for (const auto& table : mapping->tables)
            names << table.table;
    return names;
}
