#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <utility>
#include <vector>

namespace exchange {

// One table of the mapping file CONF.json: which received file feeds it and which JSON key
// feeds each of its columns.
struct TableMapping
{
    QString table;     // database table, exactly as the catalogue spells it
    QString file;      // base name of the data file in receber/tudo (".json" added)
    QString deleteKey; // CHAVEDEL: rows whose value of this key is "-99" stay out
    QString label;     // INFIMPORT: shown while the table is imported (may hold accent codes)
    // (column, JSON key) pairs in the order the file writes them.
    std::vector<std::pair<QString, QString>> columns;
};

// The mapping file: {"VERSAO": "...", "CONF": [ {"TABLE": [ {"FILE": ..., "CHAVEDEL": ...,
// "INFIMPORT": ..., "COLUMN": "KEY", ...} ]}, ... ]}. FILE, CHAVEDEL and INFIMPORT are taken by
// name wherever they stand; the other members are the column pairs, in the order of the file.
struct LoadMapping
{
    QString version;
    std::vector<TableMapping> tables;

    static platform::os::Result<LoadMapping> read(const QString& path);
    static platform::os::Result<LoadMapping> parse(const QByteArray& bytes);
};

} // namespace exchange
