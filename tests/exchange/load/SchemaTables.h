#pragma once

#include <QString>
#include <QStringList>

namespace testing_support {
class TempDatabase;
}

// Creates tables of the shipped schema file (deploy/db.XML) in a test database: their CREATE
// TABLE and CREATE INDEX texts, as the schema upgrade would run them.
void createSchemaTables(testing_support::TempDatabase& database, const QStringList& tables);
// The names of the tables the data load fills (the mapping file's tables).
QStringList loadTableNames();
