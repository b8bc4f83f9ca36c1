/*
 * Reads the mapping file CONF.json into a LoadMapping of per-table mappings. parse() checks the
 * root and its "CONF" array, then hands each element to readElement. readElement takes the
 * element's first member name as the table and that member's first array entry as the mapping
 * object. Any malformed element fails the whole mapping with a message naming its 1-based
 * position.
 */
#include "exchange/load/LoadMapping.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace exchange {

using platform::os::Result;

namespace {

// Non-string values are kept as their JSON text, e.g. 5 becomes "5" and true becomes "true"; null
// becomes an empty string.
QString text(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// Requires {"TABLE": [ {...}, ... ]}. Only the first member of the element and the first entry of
// its array are read; any further ones are ignored.
Result<TableMapping> readElement(const nlohmann::ordered_json& element, std::size_t index)
{
    const QString where = QStringLiteral("CONF.json, elemento %1").arg(index + 1);
    if (!element.is_object() || element.empty())
        return Result<TableMapping>::failure(where + QStringLiteral(": esperado um objeto com o nome da tabela"));
    // The first member, through an iterator that outlives the names taken from it (what
    // items().begin() points to lives only until the end of its expression).
    const auto first = element.begin();
    const std::string& tableName = first.key();
    const nlohmann::ordered_json& body = first.value();
    if (!body.is_array() || body.empty() || !body.front().is_object())
        return Result<TableMapping>::failure(where + QStringLiteral(": a tabela %1 não tem objeto de mapeamento")
                                                         .arg(QString::fromStdString(tableName)));
    const auto& object = body.front();
    TableMapping mapping;
    mapping.table = QString::fromStdString(tableName);
    // The three reserved members must be present, though their values may be null; only FILE is
    // then also required to be non-empty.
    if (!object.contains("FILE") || !object.contains("CHAVEDEL") || !object.contains("INFIMPORT"))
        return Result<TableMapping>::failure(where + QStringLiteral(": mapeamento incompleto da tabela %1 (FILE, CHAVEDEL e INFIMPORT)")
                                                         .arg(mapping.table));
    // FILE, CHAVEDEL and INFIMPORT wherever they stand; every other member maps a column.
    for (const auto& [key, value] : object.items()) {
        if (key == "FILE")
            mapping.file = text(value);
        else if (key == "CHAVEDEL")
            mapping.deleteKey = text(value);
        else if (key == "INFIMPORT")
            mapping.label = text(value);
        else
            mapping.columns.emplace_back(QString::fromStdString(key), text(value));
    }
    if (mapping.file.isEmpty())
        return Result<TableMapping>::failure(where + QStringLiteral(": a tabela %1 não tem arquivo").arg(mapping.table));
    return mapping;
}

} // namespace

Result<LoadMapping> LoadMapping::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<LoadMapping>::failure(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return parse(file.readAll());
}

Result<LoadMapping> LoadMapping::parse(const QByteArray& bytes)
{
    // Parsing without exceptions returns a discarded value on malformed input, so invalid JSON
    // becomes a failure result instead of a throw.
    const auto root = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return Result<LoadMapping>::failure(QStringLiteral("CONF.json não é um JSON válido"));
    LoadMapping mapping;
    if (const auto version = root.find("VERSAO"); version != root.end())
        mapping.version = text(*version);
    const auto conf = root.find("CONF");
    if (conf == root.end() || !conf->is_array())
        return Result<LoadMapping>::failure(QStringLiteral("CONF.json não tem a lista \"CONF\""));
    // The first bad element ends the parse; there is never a mapping holding only some of the
    // tables.
    for (std::size_t i = 0; i < conf->size(); ++i) {
        auto table = readElement((*conf)[i], i);
        if (!table)
            return Result<LoadMapping>::failure(table.error());
        mapping.tables.push_back(std::move(table).value());
    }
    return mapping;
}

} // namespace exchange
