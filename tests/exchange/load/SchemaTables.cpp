/*
 * Builds test fixtures from the shipped deploy files: the schema's table DDL is run in a test
 * database, and the load mapping supplies the table names.
 */
#include "SchemaTables.h"

#include "core/schema/SchemaFile.h"
#include "exchange/load/LoadMapping.h"
#include "support/Assertions.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

void createSchemaTables(testing_support::TempDatabase& database, const QStringList& tables)
{
    const auto schema = core::readSchemaFile(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    ASSERT_OK(schema);
    database.exec(core::tableCreationScript(*schema, tables));
}

QStringList loadTableNames()
{
    const auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    QStringList names;
    // A mapping that fails to read gives an empty list, not a failure.
    if (mapping)
        for (const auto& table : mapping->tables)
            names << table.table;
    return names;
}
