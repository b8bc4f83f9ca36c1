#include "SchemaTables.h"

#include "exchange/load/LoadMapping.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

void createSchemaTables(testing_support::TempDatabase& database, const QStringList& tables)
{
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString script;
    QString table;
    int depth = 0;
    bool inTables = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2)
                inTables = xml.name() == QLatin1String("tabelas");
            else if (inTables && depth == 3)
                table = xml.attributes().value(QLatin1String("name")).toString();
            else if (inTables && tables.contains(table) && ((depth == 4 && xml.name() == QLatin1String("sql")) || depth == 5))
                script += xml.readElementText().trimmed() + QStringLiteral(";\n"), --depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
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
