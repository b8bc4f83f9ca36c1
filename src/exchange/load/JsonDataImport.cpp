#include "exchange/load/JsonDataImport.h"

#include "core/cipher/PriceCipher.h"
#include "core/database/NewDatabase.h"
#include "core/directives/ReadDirectives.h"
#include "core/routines/TStr.h"
#include "exchange/load/JsonRowReader.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "exchange/load/ReceivedValue.h"
#include "exchange/load/TableCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/StepHold.h"
#include "shared/LoadMark.h"
#include "platform/os/QuotedPart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace exchange {

using platform::db::DbError;
using platform::db::Statement;
using platform::os::Status;

namespace {

// What each table took ("tessora.import", information; off unless asked for).
Q_LOGGING_CATEGORY(lcImport, "tessora.import", QtWarningMsg)

const QString ReceivedFolder = QStringLiteral("receber\\tudo");
const QString ProgramsTable = QStringLiteral("PROGRAMAS");
const QString ProgramsKey = QStringLiteral("CODIGO");
const QString DirectivesTable = QStringLiteral("PARAM_PE");
// The one row that names the load the database holds (its mark's name).
const QString ImportedLoadTable = QStringLiteral("CARGA_IMPORTADA");
// Rows between two looks at whether the import is to stop.
constexpr std::int64_t StopCheckRows = 256;
const std::string DeletedMark = "-99";

QString importingText(const TableMapping& mapping)
{
    return core::TStr::formatTemplate(QStringLiteral("Importando \"{0}\"."), {core::TStr::decodeAccentCodes(mapping.label)});
}

bool isDuplicateKey(const DbError& error)
{
    return error.hasGdsCode(platform::db::gds::uniqueKeyViolation) || error.hasGdsCode(platform::db::gds::duplicateValue);
}

// The data file of a table: "<FILE>.json" in receber/tudo, whatever its letter case.
QString findDataFile(const QString& folder, const QString& base)
{
    for (const QString& name : platform::os::Paths::list(folder, base + QStringLiteral(".json")))
        if (name.compare(base + QStringLiteral(".json"), Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(name);
    return {};
}

// Once its table is committed, a data file is kept as "<name>._json", replacing an older one
// (whatever the letter case of its name). The reason when it cannot be renamed.
QString markImported(const QString& path)
{
    const QFileInfo info(path);
    const QString doneName = info.completeBaseName() + QStringLiteral("._json");
    for (const QString& old : platform::os::Paths::list(info.dir().path(), doneName))
        if (old != doneName)
            QFile::remove(info.dir().filePath(old));
    const QString done = info.dir().filePath(doneName);
    // rename(2) replaces an older "._json" in one step.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(done).constData()) != 0)
        return QStringLiteral("não foi possível renomear %1 para %2: %3")
            .arg(path, done, QString::fromLocal8Bit(std::strerror(errno)));
    platform::os::pause(50);
    return {};
}

// One table's rows: the column list comes from the first row, the insert is prepared once and
// every row's values are bound to it in their columns' types.
class TableLoad
{
public:
    TableLoad(platform::db::Connection& connection, platform::db::Transaction& transaction, const TableMapping& mapping,
              std::vector<CatalogueColumn> catalogue, TableImportOutcome& outcome, const EncipheredTable* deciphering,
              const core::PriceCipher* cipher)
        : m_connection(connection), m_transaction(transaction), m_mapping(mapping), m_catalogue(std::move(catalogue)),
          m_outcome(outcome), m_deleteKey(mapping.deleteKey.toStdString()), m_deciphering(cipher ? deciphering : nullptr),
          m_cipher(cipher)
    {
    }

    // The deciphering as the rows arrive could not be done as the decoding would do it.
    bool decipheringFailed() const { return m_decipheringFailed; }

    Status add(const JsonRow& row)
    {
        ++m_outcome.rowsRead;
        if (!m_insert) {
            if (Status s = begin(row); !s)
                return s;
        }
        if (Status s = checkKeysOnce(row); !s)
            return s;
        if (const auto* mark = findKey(row, m_deleteKey, std::nullopt); mark && mark->value == DeletedMark) {
            ++m_outcome.rowsLeftOut;
            return {};
        }
        auto& params = m_insert->params();
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            const JsonField* field = findKey(row, m_keys[i], m_positions[i]);
            if (!field)
                return Status::failure(QStringLiteral("o registro %1 não tem a chave \"%2\"")
                                           .arg(m_outcome.rowsRead).arg(QString::fromStdString(m_keys[i])));
            if (!field->value) {
                params.at(int(i)).setNull();
                continue;
            }
            if (auto refused = receivedValue(*field->value, m_columns[i], params.at(int(i)).value()))
                return Status::failure(QStringLiteral("registro %1, coluna %2: %3").arg(m_outcome.rowsRead).arg(m_columns[i].column->name, *refused));
        }
        if (m_programCode && codeExists()) {
            ++m_outcome.rowsLeftOut; // the user's own settings of that program stay
            return {};
        }
        if (m_deciphering) {
            if (Status deciphered = decipherRow(); !deciphered)
                return deciphered;
        }
        try {
            m_insert->execute();
        } catch (const DbError& error) {
            // Whatever refused a row of a deciphered table is left to the decoding after the
            // import, which meets it as it always did.
            if (m_deciphering)
                return decipheringFailure(error.message());
            if (!isDuplicateKey(error))
                return Status::failure(QStringLiteral("registro %1: %2").arg(m_outcome.rowsRead).arg(error.message()));
            // The engine undid the failed insert alone. A row that repeats one already there
            // word for word is the same row sent twice; a key with other values is a conflict.
            if (!sameRowExists())
                return Status::failure(QStringLiteral("o registro %1 repete a chave de outro com valores diferentes (%2)")
                                           .arg(m_outcome.rowsRead).arg(error.message()));
            ++m_outcome.rowsRepeated;
            return {};
        }
        ++m_outcome.rowsInserted;
        return {};
    }

private:
    // The first row decides which mapped columns are imported: those whose key it has and that
    // the table has. The table is emptied only now, when rows have arrived.
    Status begin(const JsonRow& first)
    {
        QStringList columns, values;
        for (const auto& [column, key] : m_mapping.columns) {
            const CatalogueColumn* info = TableCatalogue::find(m_catalogue, column);
            const std::string k = key.toStdString();
            const JsonField* field = findKey(first, k, std::nullopt);
            if (!info || !field)
                continue;
            const ReceivedColumn received = ReceivedColumn::of(*info);
            values << received.parameter(QStringLiteral("V%1").arg(m_keys.size()));
            columns << platform::db::quotedIdentifier(info->name);
            m_columns.push_back(received);
            m_keys.push_back(k);
            m_positions.push_back(std::size_t(field - first.data()));
        }
        if (m_keys.empty())
            return Status::failure(QStringLiteral("o primeiro registro não tem nenhuma chave do mapeamento"));
        if (m_deciphering) {
            if (Status planned = planDeciphering(columns, values); !planned)
                return planned;
        }
        const QString table = platform::db::quotedIdentifier(m_mapping.table);

        if (m_mapping.table == ProgramsTable) {
            const auto code = std::find_if(m_columns.begin(), m_columns.end(), [](const ReceivedColumn& c) { return c.column->name == ProgramsKey; });
            if (code == m_columns.end())
                return Status::failure(QStringLiteral("o mapeamento de PROGRAMAS não traz a coluna CODIGO"));
            m_programCode = std::size_t(code - m_columns.begin());
            m_codeQuery = std::make_unique<Statement>(m_connection, m_transaction,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2 = %3)")
                    .arg(table, platform::db::quotedIdentifier(ProgramsKey), code->parameter(QStringLiteral("CODIGO"))));
        } else {
            try {
                Statement(m_connection, m_transaction, QStringLiteral("DELETE FROM %1").arg(table)).execute();
            } catch (const DbError& error) {
                m_outcome.clearingFailed = true;
                return Status::failure(error.message());
            }
        }
        m_insert = std::make_unique<Statement>(m_connection, m_transaction,
                                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), values.join(',')));
        m_insert->prepare();
        for (const JsonField& field : first)
            m_layout.push_back(field.key);
        return checkKeysOnce(first, true);
    }

    // Where the decoding's columns are among the insert's values. The plain columns and UPDATED
    // are added when the mapping leaves them out (null for a row left as received, as an insert
    // without them stores, which is why a column with a default of its own cannot be added).
    Status planDeciphering(QStringList& columns, QStringList& values)
    {
        const auto place = [&](const QString& name) -> int {
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                if (m_columns[i].column->name == name)
                    return int(i);
            return -1;
        };
        const auto placeOrAdd = [&](const QString& name) -> int {
            if (const int at = place(name); at >= 0)
                return at;
            const CatalogueColumn* info = TableCatalogue::find(m_catalogue, name);
            if (!info || info->hasDefault)
                return -1;
            const ReceivedColumn received = ReceivedColumn::of(*info);
            values << received.parameter(QStringLiteral("V%1").arg(m_columns.size()));
            columns << platform::db::quotedIdentifier(info->name);
            m_columns.push_back(received);
            m_added.push_back(int(m_columns.size() - 1));
            return int(m_columns.size() - 1);
        };
        // Values bound in the column's own type are stored as the decoding's update stores them.
        const auto bound = [&](int at, bool number) {
            if (at < 0)
                return false;
            const ReceivedKind kind = m_columns[std::size_t(at)].kind;
            return number ? kind == ReceivedKind::Integer || kind == ReceivedKind::Scaled || kind == ReceivedKind::Double
                          : kind == ReceivedKind::Text;
        };
        for (const QString& column : m_deciphering->cipherColumns) {
            const int at = place(column);
            if (at >= 0 && !bound(at, false))
                return decipheringFailure(QStringLiteral("coluna %1").arg(column));
            m_cipherAt.push_back(at);
        }
        for (const QString& column : m_deciphering->plainColumns) {
            const int at = placeOrAdd(column);
            if (!bound(at, true))
                return decipheringFailure(QStringLiteral("coluna %1").arg(column));
            m_plainAt.push_back(at);
        }
        m_updatedAt = placeOrAdd(QStringLiteral("UPDATED"));
        if (!bound(m_updatedAt, true) || m_columns[std::size_t(m_updatedAt)].kind != ReceivedKind::Integer)
            return decipheringFailure(QStringLiteral("coluna UPDATED"));
        return {};
    }

    // One row's plain columns from its enciphered ones, as the decoding after the import would
    // write them: only a row it would select (UPDATED null or 0), each enciphered value not null
    // deciphered and negated, the row's other plain values negated too where the whole row is,
    // and UPDATED 1. A row without any enciphered value stays as received.
    Status decipherRow()
    {
        auto& params = m_insert->params();
        for (const int at : m_added)
            params.at(at).setNull();
        const auto& updated = params.at(m_updatedAt).value();
        if (const auto* number = std::get_if<std::int64_t>(&updated); number && *number != 0)
            return {};
        unsigned mask = 0;
        for (std::size_t i = 0; i < m_cipherAt.size(); ++i) {
            if (m_cipherAt[i] < 0)
                continue;
            const auto& stored = params.at(m_cipherAt[i]).value();
            const auto* bytes = std::get_if<QByteArray>(&stored);
            if (!bytes)
                continue; // null
            auto value = decipheredPlainValue(*m_cipher, trimmedBlanks(*bytes), m_deciphering->quantities);
            if (!value)
                return decipheringFailure(QStringLiteral("%1 ilegível").arg(m_deciphering->cipherColumns[int(i)]));
            params.at(m_plainAt[i]).assign(std::move(value).value());
            mask |= 1u << i;
        }
        if (mask == 0)
            return {};
        if (m_deciphering->negateWholeRow)
            for (std::size_t i = 0; i < m_plainAt.size(); ++i)
                if (!(mask & (1u << i)) && !negate(params.at(m_plainAt[i]).value()))
                    return decipheringFailure(QStringLiteral("coluna %1").arg(m_deciphering->plainColumns[int(i)]));
        params.at(m_updatedAt).assign(std::int64_t(1));
        ++m_outcome.rowsDeciphered;
        return {};
    }

    // The stored text as the column holds it, without its surrounding blanks (one byte each in
    // UTF-8, so they go before the conversion).
    static QString trimmedBlanks(const QByteArray& bytes)
    {
        qsizetype from = 0, to = bytes.size();
        while (from < to && bytes[from] == ' ')
            ++from;
        while (to > from && bytes[to - 1] == ' ')
            --to;
        return QString::fromUtf8(bytes.constData() + from, to - from);
    }

    // value * (-1), as the engine computes it; false when it cannot be done here.
    static bool negate(platform::db::Value& value)
    {
        if (std::holds_alternative<std::monostate>(value))
            return true;
        if (auto* number = std::get_if<std::int64_t>(&value); number && *number != std::numeric_limits<std::int64_t>::min()) {
            *number = -*number;
            return true;
        }
        if (auto* number = std::get_if<double>(&value)) {
            *number = -*number;
            return true;
        }
        if (auto* number = std::get_if<platform::os::Decimal>(&value); number && number->raw() != std::numeric_limits<std::int64_t>::min()) {
            *number = platform::os::Decimal::fromScaled(-number->raw(), number->scale());
            return true;
        }
        return false;
    }

    Status decipheringFailure(const QString& reason)
    {
        m_decipheringFailed = true;
        return Status::failure(QStringLiteral("registro %1: %2").arg(m_outcome.rowsRead).arg(reason));
    }

    // A key given twice in one row leaves no sure value: the table is refused. Rows of one file
    // nearly always write the same keys in the same order as the first, which was checked once.
    Status checkKeysOnce(const JsonRow& row, bool first = false)
    {
        if (!first && row.size() == m_layout.size()) {
            bool same = true;
            for (std::size_t i = 0; same && i < row.size(); ++i)
                same = row[i].key == m_layout[i];
            if (same)
                return {};
        }
        std::vector<std::string_view> keys;
        keys.reserve(row.size());
        for (const JsonField& field : row)
            keys.push_back(field.key);
        std::sort(keys.begin(), keys.end());
        const auto repeated = std::adjacent_find(keys.begin(), keys.end());
        if (repeated != keys.end())
            return Status::failure(QStringLiteral("o registro %1 traz a chave \"%2\" mais de uma vez")
                                       .arg(m_outcome.rowsRead).arg(platform::os::quotedPartOfUtf8(QByteArrayView(repeated->data(), qsizetype(repeated->size())))));
        return {};
    }

    // Rows of one file nearly always write their keys in the same order: look where the first
    // row had the key before searching the whole row.
    static const JsonField* findKey(const JsonRow& row, const std::string& key, std::optional<std::size_t> hint)
    {
        if (hint && *hint < row.size() && row[*hint].key == key)
            return &row[*hint];
        for (const JsonField& field : row)
            if (field.key == key)
                return &field;
        return nullptr;
    }

    bool codeExists()
    {
        m_codeQuery->param(QStringLiteral("CODIGO")).setValue(m_insert->params().at(int(*m_programCode)).value());
        m_codeQuery->execute();
        const bool exists = m_codeQuery->field(0).asInt64() > 0;
        m_codeQuery->close();
        return exists;
    }

    bool sameRowExists()
    {
        if (!m_sameRow) {
            QStringList conditions;
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                conditions << QStringLiteral("(%1 IS NOT DISTINCT FROM %2)")
                                  .arg(platform::db::quotedIdentifier(m_columns[i].column->name), m_columns[i].parameter(QStringLiteral("V%1").arg(i)));
            m_sameRow = std::make_unique<Statement>(m_connection, m_transaction,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(platform::db::quotedIdentifier(m_mapping.table), conditions.join(QStringLiteral(" AND "))));
        }
        for (int i = 0; i < m_insert->params().count(); ++i)
            m_sameRow->params().at(i).setValue(m_insert->params().at(i).value());
        m_sameRow->execute();
        const bool same = m_sameRow->field(0).asInt64() > 0;
        m_sameRow->close();
        return same;
    }

    platform::db::Connection& m_connection;
    platform::db::Transaction& m_transaction;
    const TableMapping& m_mapping;
    std::vector<CatalogueColumn> m_catalogue;
    TableImportOutcome& m_outcome;
    std::string m_deleteKey;
    std::vector<ReceivedColumn> m_columns;
    std::vector<std::string> m_keys;
    std::vector<std::size_t> m_positions;
    std::vector<std::string> m_layout; // the keys of the first row, in its order
    std::unique_ptr<Statement> m_insert;
    std::unique_ptr<Statement> m_sameRow;
    std::unique_ptr<Statement> m_codeQuery;
    std::optional<std::size_t> m_programCode;
    const EncipheredTable* m_deciphering;
    const core::PriceCipher* m_cipher;
    std::vector<int> m_cipherAt; // per enciphered column: its value among the insert's, -1 when not imported
    std::vector<int> m_plainAt;  // per plain column: its value among the insert's
    std::vector<int> m_added;    // values the decoding added to the mapping's
    int m_updatedAt = -1;
    bool m_decipheringFailed = false;
};

} // namespace

bool ImportReport::hasFailures() const
{
    return !mappingError.isEmpty() || !missingFiles.isEmpty() || cutLoad || stopped
        || std::any_of(tables.begin(), tables.end(), [](const TableImportOutcome& t) { return !t.imported || !t.fileError.isEmpty(); });
}

std::vector<QString> ImportReport::failureMessages() const
{
    std::vector<QString> messages;
    if (stopped)
        return messages; // asked for: nothing went wrong
    if (!mappingError.isEmpty())
        messages.push_back(mappingError);
    if (cutLoad)
        messages.push_back(QStringLiteral("A carga recebida foi interrompida antes de chegar inteira e não foi importada."));
    if (!missingFiles.isEmpty()) {
        // The names come from the mapping; a long list is cut to its first few.
        constexpr qsizetype shown = 6;
        QString names = missingFiles.mid(0, shown).join(QStringLiteral(", "));
        if (missingFiles.size() > shown)
            names += QStringLiteral(" e mais %1").arg(missingFiles.size() - shown);
        messages.push_back(QStringLiteral("A carga recebida está incompleta e não foi importada: falta(m) %1 arquivo(s) (%2).")
                               .arg(missingFiles.size()).arg(names));
    }
    for (const auto& table : tables)
        if (table.imported && !table.fileError.isEmpty())
            messages.push_back(core::TStr::formatTemplate(QStringLiteral("Tabela {0} importada;\rMotivo: {1}"), {table.table, table.fileError}));
        else if (table.imported || table.undone)
            continue;
        else if (table.clearingFailed)
            messages.push_back(core::TStr::formatTemplate(QStringLiteral("Falha ao limpar tabela: {0};\rMotivo: {1}"), {table.table, table.error}));
        else
            messages.push_back(core::TStr::formatTemplate(QStringLiteral("Falha ao importar: {0};\rContador de registros: {1}\rMotivo: {2}\r{3}"),
                                                          {table.table, QString::number(table.rowsRead), table.error,
                                                           QStringLiteral("Arquivo: ") + QFileInfo(table.file).fileName()}));
    return messages;
}

JsonDataImport::JsonDataImport(platform::db::Connection& connection, platform::db::Transaction& transaction, ImportProgress progress)
    : m_connection(connection), m_transaction(transaction), m_progress(std::move(progress))
{
}

void JsonDataImport::tell(const QString& text) const
{
    if (m_progress)
        m_progress(text);
}

ImportReport JsonDataImport::run()
{
    ImportReport report;
    const QString folder = platform::os::Paths::resolve(ReceivedFolder);
    report.filesPresent = !platform::os::Paths::list(folder, QStringLiteral("*.json")).isEmpty();
    if (!report.filesPresent)
        return report;
    const QString mappingPath = platform::os::Paths::resolve(QStringLiteral("CONF.json"));
    if (!QFileInfo::exists(mappingPath))
        return report; // nothing to import, as without a mapping nothing is known
    const auto mapping = LoadMapping::read(mappingPath);
    if (!mapping) {
        report.mappingError = mapping.error();
        return report;
    }
    std::vector<std::pair<const TableMapping*, QString>> received;
    for (const TableMapping& table : mapping->tables) {
        if (QString path = findDataFile(folder, table.file); !path.isEmpty())
            received.emplace_back(&table, std::move(path));
    }
    // The load's mark says what happened to the files: a route cut half-way ("in progress") left
    // a set of unknown whole; a complete one names every file it placed. Without a mark each
    // table whose file is there is imported and the others stay as they are.
    std::optional<shared::LoadMark> mark = shared::ReadLoadMark(folder);
    if (m_completeLoadsOnly && mark && mark->inProgress) {
        report.cutLoad = true;
        return report;
    }
    // The database already holds this very load: the program ended after its commit, before
    // every file was renamed. The renaming is finished; nothing is imported twice.
    if (mark && !mark->id.isEmpty() && mark->id == importedLoad()) {
        for (const auto& [table, path] : received)
            if (mark->dataFiles.contains(QFileInfo(path).fileName(), Qt::CaseInsensitive)) {
                TableImportOutcome outcome;
                outcome.table = table->table;
                outcome.file = path;
                outcome.imported = true;
                outcome.fileError = markImported(path);
                report.tables.push_back(std::move(outcome));
            }
        report.finishedEarlier = true;
        if (std::all_of(report.tables.begin(), report.tables.end(), [](const TableImportOutcome& t) { return t.fileError.isEmpty(); }))
            shared::RemoveLoadMark(folder);
        return report;
    }
    QStringList missing;
    if (mark) {
        for (const QString& name : mark->dataFiles)
            if (platform::os::Paths::findEntry(folder, name).isEmpty())
                missing << name;
    }
    if (m_completeLoadsOnly && !missing.isEmpty()) {
        report.missingFiles = missing;
        return report;
    }
    // CPT is settled once the last PARAM_PE of the load is imported (or kept).
    std::size_t settled = 0;
    for (std::size_t i = 0; i < received.size(); ++i)
        if (received[i].first->table == DirectivesTable)
            settled = i + 1;

    // The load is one piece: every table goes in under one savepoint, and the first table that
    // fails takes the whole import back, so the previous load stays whole and no table holds rows
    // of another load than its neighbours.
    std::optional<platform::db::SavepointGuard> whole;
    whole.emplace(m_transaction);
    bool failed = false;
    // Deciphering as the rows arrive starts where CPT is settled; undone to there when it fails.
    std::vector<const EncipheredTable*> plan;
    std::optional<platform::db::SavepointGuard> deciphered;
    std::size_t decipheredFrom = 0;
    bool planned = m_cipher == nullptr;
    for (std::size_t i = 0; i < received.size() && !failed; ++i) {
        if (stopping()) {
            report.stopped = failed = true;
            break;
        }
        const TableMapping& table = *received[i].first;
        if (!planned && i >= settled) {
            planned = true;
            plan = decipheringPlan();
            if (!plan.empty()) {
                deciphered.emplace(m_transaction);
                decipheredFrom = i;
            }
        }
        const auto found = std::find_if(plan.begin(), plan.end(), [&](const EncipheredTable* t) { return t->table == table.table; });
        tell(importingText(table));
        platform::os::StepHold::at(QStringLiteral("import: table ") + table.table);
        bool decipheringFailed = false;
        QElapsedTimer clock;
        clock.start();
        TableImportOutcome outcome = importTable(table, received[i].second, found == plan.end() ? nullptr : *found, decipheringFailed);
        qCInfo(lcImport).noquote() << QStringLiteral("%1: %2 rows, %3 deciphered, %4 ms%5")
                                          .arg(table.table).arg(outcome.rowsInserted).arg(outcome.rowsDeciphered)
                                          .arg(clock.elapsed()).arg(decipheringFailed ? QStringLiteral(", imported again as received") : QString());
        if (decipheringFailed) {
            deciphered.reset();
            plan.clear();
            report.tables.erase(report.tables.begin() + std::ptrdiff_t(decipheredFrom), report.tables.end());
            i = decipheredFrom - 1; // the loop's step brings it back to the first deciphered table
            continue;
        }
        failed = !outcome.imported;
        report.stopped = report.stopped || (failed && stopping());
        report.tables.push_back(std::move(outcome));
    }
    if (failed) {
        deciphered.reset();
        whole.reset(); // back to before the first table
        for (auto& table : report.tables)
            if (table.imported) {
                table.imported = false;
                table.undone = true;
            }
        tell(QString());
        return report;
    }
    if (deciphered)
        deciphered->release();
    // The load's name goes in with its rows, and on disk beside its files before the commit: a
    // start after the commit knows the load is in and only finishes the renaming.
    shared::LoadMark done = mark.value_or(shared::LoadMark{});
    done.inProgress = false;
    if (done.id.isEmpty())
        done.id = shared::LoadMark::newId();
    done.dataFiles.clear();
    for (const auto& [table, path] : received)
        done.dataFiles << QFileInfo(path).fileName();
    if (Status marked = shared::WriteLoadMark(folder, done); !marked)
        qCWarning(lcImport).noquote() << marked.error();
    try {
        recordImportedLoad(done.id);
    } catch (const DbError& error) {
        qCWarning(lcImport).noquote() << error.message(); // the load goes in all the same
    }
    whole->release();
    // The files go only once their rows are committed: until then an end of the program leaves
    // the whole load in place for the next import.
    QElapsedTimer clock;
    clock.start();
    try {
        if (m_transaction.isActive())
            m_transaction.commitRetaining();
        qCInfo(lcImport).noquote() << QStringLiteral("commit: %1 ms").arg(clock.restart());
    } catch (const DbError& error) {
        for (auto& table : report.tables)
            if (table.imported) {
                table.imported = false;
                table.error = QStringLiteral("a gravação final falhou: %1").arg(error.message());
            }
        try {
            m_transaction.rollbackRetaining();
        } catch (const DbError&) {
            // The transaction is gone with the failure; nothing of the import was kept.
        }
    }
    platform::os::StepHold::at(u"import: committed");
    // A new database gets its forced writes once a load is committed in it.
    if (std::any_of(report.tables.begin(), report.tables.end(), [](const TableImportOutcome& t) { return t.imported; }))
        if (core::NewDatabase::isNew(m_connection.params().database)) {
            if (Status finished = core::NewDatabase::finish(m_connection.params()); !finished)
                report.finishError = finished.error();
            qCInfo(lcImport).noquote() << QStringLiteral("new database on disk with forced writes: %1 ms").arg(clock.restart());
        }
    for (auto& table : report.tables)
        if (table.imported) {
            table.fileError = markImported(table.file);
            platform::os::StepHold::at(QStringLiteral("import: renamed ") + QFileInfo(table.file).fileName());
        }
    // The mark went with the load it spoke for.
    if (std::all_of(report.tables.begin(), report.tables.end(), [](const TableImportOutcome& t) { return t.imported; }))
        shared::RemoveLoadMark(folder);
    tell(QString());
    return report;
}

QString JsonDataImport::importedLoad()
{
    try {
        if (TableCatalogue::columns(m_connection, m_transaction, ImportedLoadTable).empty())
            return {};
        Statement query(m_connection, m_transaction, QStringLiteral("SELECT MARCA FROM CARGA_IMPORTADA WHERE ID = 1"));
        query.execute();
        const QString id = query.eof() ? QString() : query.field(0).asString();
        query.close();
        return id;
    } catch (const DbError& error) {
        qCWarning(lcImport).noquote() << error.message();
        return {};
    }
}

// Inside the import's transaction: the name goes or stays with the rows.
void JsonDataImport::recordImportedLoad(const QString& id)
{
    if (TableCatalogue::columns(m_connection, m_transaction, ImportedLoadTable).empty())
        return;
    Statement record(m_connection, m_transaction,
                     QStringLiteral("UPDATE OR INSERT INTO CARGA_IMPORTADA (ID, MARCA) VALUES (1, :MARCA) MATCHING (ID)"));
    record.param(QStringLiteral("MARCA")).setString(id);
    record.execute();
}

std::vector<const EncipheredTable*> JsonDataImport::decipheringPlan()
{
    std::vector<const EncipheredTable*> plan;
    const auto directives = core::readDirectives(m_connection, m_transaction);
    if (!directives || !directives->pricesEnciphered())
        return plan;
    const QStringList names = directives->CPT.split(QLatin1Char(';'));
    try {
        for (const EncipheredTable& table : PriceColumnDecoder::tables()) {
            if (!names.contains(table.cptName))
                continue;
            // What is left from before is decoded after the import, in CPT's order, and where
            // that fails no later table may be decoded: then none is deciphered here.
            if (PriceColumnDecoder::hasRowsToDecode(m_connection, m_transaction, table))
                return {};
            plan.push_back(&table);
        }
    } catch (const DbError&) {
        return {};
    }
    return plan;
}

TableImportOutcome JsonDataImport::importTable(const TableMapping& mapping, const QString& path,
                                               const EncipheredTable* deciphering, bool& decipheringFailed)
{
    TableImportOutcome outcome;
    outcome.table = mapping.table;
    outcome.file = path;
    try {
        auto catalogue = TableCatalogue::columns(m_connection, m_transaction, mapping.table);
        if (catalogue.empty()) {
            outcome.error = QStringLiteral("a tabela %1 não existe no banco de dados").arg(mapping.table);
            return outcome;
        }
        platform::db::SavepointGuard savepoint(m_transaction);
        TableLoad load(m_connection, m_transaction, mapping, std::move(catalogue), outcome, deciphering, m_cipher);
        const Status read = JsonRowReader::readFile(path, [&](const JsonRow& row) {
            if (outcome.rowsRead % StopCheckRows == 0 && stopping())
                return Status::failure(QStringLiteral("importação interrompida"));
            Status added = load.add(row);
            if (added && m_progressInterval > 0 && outcome.rowsRead % m_progressInterval == 0)
                tell(importingText(mapping) + QLatin1Char('\r') +
                     platform::os::Formats::formatFloat(u"###,###,##0", outcome.rowsRead) + QStringLiteral(" registros"));
            return added;
        });
        if (!read) {
            decipheringFailed = load.decipheringFailed();
            outcome.error = read.error();
            return outcome; // the guard goes back to the savepoint
        }
        savepoint.release();
        outcome.imported = true;
        outcome.pricesDeciphered = deciphering && m_cipher;
    } catch (const DbError& error) {
        decipheringFailed = deciphering && m_cipher;
        outcome.error = error.message();
    }
    return outcome;
}

ImportReport importJsonData(platform::db::Connection& connection, platform::db::Transaction& transaction, const ImportProgress& progress)
{
    return JsonDataImport(connection, transaction, progress).run();
}

} // namespace exchange
