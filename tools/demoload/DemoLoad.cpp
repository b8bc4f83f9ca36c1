/*
 * Writes a demo load as one JSON file per mapped table, each shaped {"CAD":[...]} with one object
 * per row. DemoLoadWriter walks the mapping's tables in order, asks a Generator built from the
 * size, seed, cipher, enciphered table list and directives to produce each table's rows, and hands
 * every row to a TableFileWriter that serializes it under the mapping's keys. setCipher and
 * setDirective only affect later calls to write. writeLoadAgeFile separately writes the three-line
 * file that dates the load.
 */
#include "tools/demoload/DemoLoad.h"

#include "tools/demoload/DemoLoadGenerator.h"

#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tools {

using platform::os::Status;

// Counts proportional to the factor get only a floor; counts scaled by its square root are clamped
// between a floor and the full count, so with factor 4 the square root is 2 and groups would
// double but stay capped at full().groups.
DemoLoadSize DemoLoadSize::scaled(double factor)
{
    const DemoLoadSize f = full();
    DemoLoadSize s;
    s.products = std::max(20, int(std::lround(f.products * factor)));
    s.customers = std::max(5, int(std::lround(f.customers * factor)));
    s.branches = std::clamp(int(std::lround(f.branches * std::sqrt(factor))), 2, f.branches);
    s.conditions = std::clamp(int(std::lround(f.conditions * std::sqrt(factor))), 4, f.conditions);
    s.terms = std::clamp(int(std::lround(f.terms * std::sqrt(factor))), 3, f.terms);
    s.suppliers = std::max(5, int(std::lround(f.suppliers * factor)));
    s.groups = std::clamp(int(std::lround(f.groups * std::sqrt(factor))), 4, f.groups);
    s.kits = std::max(3, int(std::lround(f.kits * factor)));
    return s;
}

namespace {

using demo::Cell;
using demo::Generator;
using demo::Row;
using demo::appendJsonString;

// Writes one table's file: the mapping's keys in the mapping's order, then the extra members.
class TableFileWriter
{
public:
    // Copies the column and key pairs once as std::string so that each row is matched without
    // converting QStrings again.
    TableFileWriter(const exchange::TableMapping& mapping) : m_mapping(mapping)
    {
        for (const auto& [column, key] : mapping.columns)
            m_columns.emplace_back(column.toStdString(), key.toStdString());
    }

    Status open(const QString& path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly))
            return Status::failure(QStringLiteral("Não foi possível criar %1: %2").arg(path, m_file.errorString()));
        m_buffer = "{\"CAD\":[";
        return {};
    }

    // A row lacking any mapped column fails the whole table; the QSaveFile is then never
    // committed, so no partial file replaces the target.
    Status add(const Row& row)
    {
        // The post-increment gives the first row "\n{" and every later row ",\n{", so rows are
        // comma-separated with no leading comma.
        m_buffer += m_rows++ ? ",\n{" : "\n{";
        bool first = true;
        for (const auto& [column, key] : m_columns) {
            const Cell* cell = row.find(column);
            if (!cell)
                return Status::failure(QStringLiteral("O gerador não preenche %1.%2").arg(m_mapping.table, QString::fromStdString(column)));
            if (!first)
                m_buffer += ',';
            first = false;
            appendJsonString(m_buffer, key);
            m_buffer += ':';
            switch (cell->kind) {
            case Cell::Null: m_buffer += "null"; break;
            // Number cells are copied verbatim, so their text must already be a valid JSON number.
            case Cell::Number: m_buffer += cell->text; break;
            case Cell::Text: appendJsonString(m_buffer, cell->text); break;
            }
        }
        // Extra members follow the mapped keys and are always written as JSON strings, whatever
        // their content.
        for (const auto& [key, value] : row.extraMembers()) {
            if (!first)
                m_buffer += ',';
            first = false;
            appendJsonString(m_buffer, key);
            m_buffer += ':';
            appendJsonString(m_buffer, value);
        }
        m_buffer += '}';
        // Flushing once the buffer passes 1 MiB keeps memory bounded for large tables while still
        // writing in big chunks.
        return m_buffer.size() > (1 << 20) ? flush() : Status();
    }

    Status finish()
    {
        m_buffer += "\n]}\n";
        if (Status s = flush(); !s)
            return s;
        // Only the commit makes the finished file appear at its name; a failure before it leaves
        // any earlier file in place.
        if (!m_file.commit())
            return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return {};
    }

    std::int64_t rows() const { return m_rows; }

private:
    Status flush()
    {
        if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            return Status::failure(QStringLiteral("Erro gravando %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
        return {};
    }

    const exchange::TableMapping& m_mapping;
    std::vector<std::pair<std::string, std::string>> m_columns;
    QSaveFile m_file;
    std::string m_buffer;
    std::int64_t m_rows = 0;
};

} // namespace

DemoLoadWriter::DemoLoadWriter(exchange::LoadMapping mapping, DemoLoadSize size, std::uint64_t seed)
    : m_mapping(std::move(mapping)), m_size(size), m_seed(seed)
{
}

void DemoLoadWriter::setCipher(const core::PriceCipher* cipher, QStringList encipheredTables)
{
    m_cipher = cipher;
    m_enciphered = std::move(encipheredTables);
}

void DemoLoadWriter::setDirective(const std::string& column, const std::string& value)
{
    m_directives[column] = value;
}

QStringList DemoLoadWriter::defaultEncipheredTables()
{
    return {"PRODUTO", "PRECO_CONDICAO", "COND_PROD", "PROGRESSIVO", "KIT_PROMOCAO_PRODUTO", "LIMITE_PROD_VENDA"};
}

Status DemoLoadWriter::write(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    Generator generator(m_size, m_seed, m_cipher, m_enciphered, m_directives);
    // Cleared so the counts describe this call only; if a table fails, the counts of the tables
    // already written remain.
    m_rowCounts.clear();
    for (const auto& table : m_mapping.tables) {
        if (!generator.knows(table.table))
            return Status::failure(QStringLiteral("Tabela sem gerador: %1").arg(table.table));
        TableFileWriter writer(table);
        if (Status s = writer.open(QDir(folder).filePath(table.file + ".json")); !s)
            return s;
        if (Status s = generator.produce(table.table, [&](const Row& row) { return writer.add(row); }); !s)
            return s;
        if (Status s = writer.finish(); !s)
            return s;
        // The count is taken after finish, so it covers exactly the rows written to the committed
        // file.
        m_rowCounts[table.table] = writer.rows();
    }
    return {};
}

Status writeLoadAgeFile(const QString& path, const QDateTime& loadTime, int validityHours)
{
    // Whole seconds, so that the check reads back the very time written (ten decimals of a day
    // are far below a millisecond).
    const QDateTime at = loadTime.addMSecs(-(loadTime.time().msec()));
    // Days since 1899-12-30 plus the fraction of the day: noon one day after that epoch gives 1 +
    // 43200000/86400000 = 1.5, written as NX1.5000000000.
    const double days = double(QDate(1899, 12, 30).daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
    // NX carries the load time as days, HR the validity in hours, and XX the same time in the
    // program's date-time format.
    return platform::os::LineFile::write(path, {QStringLiteral("NX") + QString::number(days, 'f', 10),
                                                QStringLiteral("HR") + QString::number(validityHours),
                                                QStringLiteral("XX") + platform::os::Formats::dateTime(at)});
}

} // namespace tools
