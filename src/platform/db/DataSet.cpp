/*
 * Keeps a select's result in memory as rows that each hold current and original values, moves a
 * cursor over them, and writes changes back through separate insert, modify and delete statements.
 * Statements are made on first use and keep their SQL in step through setSql. Edits change the
 * buffer first; post writes the row at once, or with cached updates only marks it, and
 * applyUpdates later writes every marked row and every cached deletion under one savepoint.
 * Navigation and several other calls first post a pending edit or insert through checkBrowseMode,
 * so leaving a row posts it.
 */
#include "platform/db/DataSet.h"

#include "platform/db/FbApi.h"
#include "platform/db/Statement.h"

namespace platform::db {

namespace {

// Returned by reference when there is no current row, so readers of a field never need a row to
// exist.
const Value nullValue;

// Raised when the statement a change needs has empty or blank SQL.
DbError readOnly()
{
    return fb::layerError(QStringLiteral("Cannot modify a read-only dataset"));
}

} // namespace

const QString& DataSetField::name() const
{
    return info().name;
}

const ColumnInfo& DataSetField::info() const
{
    // m_column was range-checked by DataSet::field or came from m_columnIndex, so it indexes
    // m_columns directly.
    return m_dataSet->m_columns[static_cast<std::size_t>(m_column)];
}

const Value& DataSetField::value() const
{
    return m_dataSet->currentValue(m_column);
}

const Value& DataSetField::oldValue() const
{
    return m_dataSet->originalValue(m_column);
}

void DataSetField::assign(Value v)
{
    // Goes through setValue, which refuses the write outside edit or insert state and converts the
    // value to the column's form.
    m_dataSet->setValue(m_column, std::move(v));
}

DataSet::DataSet(Connection& connection, Transaction& transaction)
    : m_connection(connection), m_transaction(transaction)
{
}

DataSet::~DataSet() = default;

void DataSet::setSql(Which which, const QString& sql)
{
    m_sql[which] = sql;
    // A statement already made gets the new text too; one not yet made picks it up from m_sql when
    // statement() creates it.
    if (m_statements[which])
        m_statements[which]->setSql(sql);
}

void DataSet::setSelectSql(const QString& sql)
{
    setSql(Select, sql);
}

void DataSet::setInsertSql(const QString& sql)
{
    setSql(Insert, sql);
}

void DataSet::setModifySql(const QString& sql)
{
    setSql(Modify, sql);
}

void DataSet::setDeleteSql(const QString& sql)
{
    setSql(Delete, sql);
}

void DataSet::setRefreshSql(const QString& sql)
{
    setSql(Refresh, sql);
}

Statement& DataSet::statement(Which which)
{
    // Created on first use with the SQL held at that moment; later changes reach it through
    // setSql.
    if (!m_statements[which])
        m_statements[which] = std::make_unique<Statement>(m_connection, m_transaction, m_sql[which]);
    return *m_statements[which];
}

Params& DataSet::params()
{
    // Creates the select statement if needed, so parameters can be set before open().
    return statement(Select).params();
}

void DataSet::open()
{
    // Opening an open dataset does nothing; it must be closed to read again.
    if (isOpen())
        return;
    Statement& select = statement(Select);
    select.execute();
    m_columns = select.columns();
    m_columnIndex.clear();
    // Keys are upper-cased so field lookup ignores case; when two columns share a name, the first
    // keeps it. Example: columns ID, Name, NAME map key NAME to index 1.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QString key = m_columns[i].name.toUpper();
        if (!m_columnIndex.contains(key))
            m_columnIndex.insert(key, static_cast<int>(i));
    }
    m_rows.clear();
    m_deleted.clear();
    // The whole result is read before the statement closes; each row starts with original equal to
    // current, so OLD_ parameters see the values as read.
    for (; !select.eof(); select.next()) {
        Row row;
        row.current.reserve(m_columns.size());
        for (int i = 0; i < select.fieldCount(); ++i)
            row.current.push_back(select.field(i).value());
        row.original = row.current;
        m_rows.push_back(std::move(row));
    }
    select.close();
    // The state must be Browse before first(), whose checkBrowseMode needs an open dataset.
    m_state = DataSetState::Browse;
    first();
}

void DataSet::close()
{
    m_rows.clear();
    m_deleted.clear();
    // Statements, columns and the column index stay; a pending edit or insert is dropped, not
    // posted.
    m_editBackup.clear();
    m_position = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Inactive;
}

void DataSet::requireOpen() const
{
    if (!isOpen())
        throw fb::layerError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkBrowseMode()
{
    requireOpen();
    // A row being edited or inserted is posted before the cursor moves; if the post throws, the
    // cursor stays.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void DataSet::first()
{
    checkBrowseMode();
    // On empty data the position is -1 and both bof and eof are set.
    m_position = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::last()
{
    checkBrowseMode();
    // On empty data this gives position -1 with eof and bof both set.
    m_position = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::next()
{
    checkBrowseMode();
    // At the last row the position stays and only eof is set; with 3 rows at position 2, next sets
    // eof and keeps 2.
    if (m_position + 1 < recordCount()) {
        ++m_position;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkBrowseMode();
    if (m_position > 0) {
        --m_position;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void DataSet::setPosition(int row)
{
    checkBrowseMode();
    if (row < 0 || row >= recordCount())
        throw fb::layerError(QStringLiteral("Row %1 out of range").arg(row));
    m_position = row;
    m_bof = m_eof = false;
}

bool DataSet::locate(const QString& fieldName, const Value& value, bool caseInsensitive)
{
    checkBrowseMode();
    // An unknown name raises an error instead of returning false; the search compares buffered
    // current values, including changes still waiting under cached updates.
    const int column = m_columnIndex.value(fieldName.toUpper(), -1);
    if (column < 0)
        throw fb::layerError(QStringLiteral("Field '%1' not found").arg(fieldName));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (convert::sameValue(m_rows[i].current[static_cast<std::size_t>(column)], value, caseInsensitive)) {
            m_position = static_cast<int>(i);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

DataSetField DataSet::field(int column)
{
    if (column < 0 || column >= fieldCount())
        throw fb::layerError(QStringLiteral("Field index %1 out of range").arg(column));
    return DataSetField(*this, column);
}

std::optional<DataSetField> DataSet::findField(const QString& name)
{
    const auto it = m_columnIndex.constFind(name.toUpper());
    if (it == m_columnIndex.constEnd())
        return std::nullopt;
    return DataSetField(*this, *it);
}

DataSetField DataSet::fieldByName(const QString& name)
{
    if (auto f = findField(name))
        return *f;
    throw fb::layerError(QStringLiteral("Field '%1' not found").arg(name));
}

const Value& DataSet::currentValue(int column) const
{
    // -1 means no current row, which reads as null.
    if (m_position < 0)
        return nullValue;
    return m_rows[static_cast<std::size_t>(m_position)].current[static_cast<std::size_t>(column)];
}

const Value& DataSet::originalValue(int column) const
{
    if (m_position < 0)
        return nullValue;
    return m_rows[static_cast<std::size_t>(m_position)].original[static_cast<std::size_t>(column)];
}

void DataSet::setValue(int column, Value v)
{
    // Edit and Insert are entered only with m_position on a row, so it indexes m_rows directly.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw fb::layerError(QStringLiteral("Dataset not in edit or insert mode"));
    const ColumnInfo& info = m_columns[static_cast<std::size_t>(column)];
    m_rows[static_cast<std::size_t>(m_position)].current[static_cast<std::size_t>(column)] = convert::toColumn(v, info);
}

void DataSet::edit()
{
    requireOpen();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty dataset starts an insert instead, which needs insert SQL rather than modify
    // SQL.
    if (m_rows.empty()) {
        insert();
        return;
    }
    if (m_sql[Modify].trimmed().isEmpty())
        throw readOnly();
    // The row before this edit, restored by cancel; original is left alone so OLD_ parameters
    // still take the values as read.
    m_editBackup = m_rows[static_cast<std::size_t>(m_position)].current;
    m_state = DataSetState::Edit;
}

void DataSet::startInsert(int at)
{
    // Posts any pending change before a new row is added.
    checkBrowseMode();
    if (m_sql[Insert].trimmed().isEmpty())
        throw readOnly();
    Row row;
    // A new row starts all null in both current and original, so OLD_ parameters of an insert bind
    // nulls.
    row.current.resize(m_columns.size());
    row.original.resize(m_columns.size());
    row.status = RowStatus::Inserted;
    m_positionBeforeInsert = m_position;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_position = at;
    m_bof = m_eof = false;
    m_state = DataSetState::Insert;
}

void DataSet::insert()
{
    requireOpen();
    // Inserts before the current row, or at the start of an empty dataset.
    startInsert(m_position < 0 ? 0 : m_position);
}

void DataSet::append()
{
    requireOpen();
    startInsert(recordCount());
}

void DataSet::post()
{
    requireOpen();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    Row& row = m_rows[static_cast<std::size_t>(m_position)];
    // With cached updates nothing is written now; an inserted row keeps Inserted and only an
    // unchanged row becomes Modified.
    if (m_cachedUpdates) {
        if (row.status == RowStatus::Unchanged)
            row.status = RowStatus::Modified;
    } else {
        // If the write throws, the state stays Edit or Insert, so the caller can correct values or
        // cancel.
        writeRow(m_state == DataSetState::Insert ? Insert : Modify, row);
        // The written values become the original ones, so the next modify's OLD_ parameters match
        // the database.
        markClean(row);
    }
    m_state = DataSetState::Browse;
    m_editBackup.clear();
}

void DataSet::cancel()
{
    requireOpen();
    if (m_state == DataSetState::Insert) {
        m_rows.erase(m_rows.begin() + m_position);
        // The cursor returns to its row before the insert, clamped into range: 5 with 3 rows left
        // gives 2, and -1 gives 0.
        m_position = m_rows.empty() ? -1 : qBound(0, m_positionBeforeInsert, recordCount() - 1);
    } else if (m_state == DataSetState::Edit) {
        m_rows[static_cast<std::size_t>(m_position)].current = m_editBackup;
    }
    m_editBackup.clear();
    m_state = DataSetState::Browse;
    m_eof = m_bof = m_rows.empty();
}

void DataSet::deleteRecord()
{
    requireOpen();
    // A row not yet posted is just discarded.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    // An edit in progress is undone first, so the row deleted is the one last posted.
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_rows.empty())
        throw fb::layerError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_sql[Delete].trimmed().isEmpty())
        throw readOnly();
    const auto at = m_rows.begin() + m_position;
    // An inserted row never reached the database under cached updates, so it is dropped; any other
    // row is kept with its original values for the delete's OLD_ parameters.
    if (m_cachedUpdates) {
        if (at->status != RowStatus::Inserted)
            m_deleted.push_back(std::move(*at));
    } else {
        // A failing delete throws before the row leaves the buffer.
        writeRow(Delete, *at);
    }
    m_rows.erase(at);
    // Deleting the last row moves the cursor to the new last row, or to -1 when none remain.
    if (m_position >= recordCount())
        m_position = recordCount() - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
}

void DataSet::setCachedUpdates(bool on)
{
    // Switching off is refused while any change waits; switching on always succeeds.
    if (!on && updatesPending())
        throw fb::layerError(QStringLiteral("Apply or cancel the cached updates first"));
    m_cachedUpdates = on;
}

bool DataSet::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    for (const Row& row : m_rows) {
        if (row.status != RowStatus::Unchanged)
            return true;
    }
    return false;
}

void DataSet::applyUpdates()
{
    // Posts an edit in progress first, so it is part of the batch.
    checkBrowseMode();
    if (!updatesPending())
        return;
    // Deletions go first, then inserts and modifies in buffer order; if a write throws, the
    // unreleased guard covers the batch and the buffer keeps every status, so the whole apply can
    // run again.
    SavepointGuard all(m_transaction);
    for (const Row& row : m_deleted)
        writeRow(Delete, row);
    for (const Row& row : m_rows) {
        if (row.status == RowStatus::Inserted)
            writeRow(Insert, row);
        else if (row.status == RowStatus::Modified)
            writeRow(Modify, row);
    }
    all.release();
    // Only after every write succeeded are deletions forgotten and rows marked clean.
    m_deleted.clear();
    for (Row& row : m_rows)
        markClean(row);
}

void DataSet::cancelUpdates()
{
    requireOpen();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    // Inserted rows are dropped; every other row goes back to its values as read.
    std::vector<Row> kept;
    for (Row& row : m_rows) {
        if (row.status == RowStatus::Inserted)
            continue;
        row.current = row.original;
        row.status = RowStatus::Unchanged;
        kept.push_back(std::move(row));
    }
    // Deleted rows come back at the end; their order among the others is not kept.
    for (Row& row : m_deleted) {
        row.current = row.original;
        row.status = RowStatus::Unchanged;
        kept.push_back(std::move(row));
    }
    m_deleted.clear();
    m_rows = std::move(kept);
    // Positions have shifted, so the cursor goes back to the first row.
    first();
}

void DataSet::refreshRow()
{
    checkBrowseMode();
    // No current row or blank refresh SQL makes this a no-op.
    if (m_position < 0 || m_sql[Refresh].trimmed().isEmpty())
        return;
    Row& row = m_rows[static_cast<std::size_t>(m_position)];
    Statement& refresh = statement(Refresh);
    // Refresh parameters bind the way writes do: by field name, by OLD_ name, or else from the
    // select's parameters.
    bindRow(refresh, row);
    refresh.execute();
    // When the statement finds no row, the buffer is left as it was.
    if (!refresh.eof()) {
        for (int i = 0; i < refresh.fieldCount(); ++i) {
            const auto it = m_columnIndex.constFind(refresh.field(i).name().toUpper());
            if (it == m_columnIndex.constEnd())
                continue;
            row.current[static_cast<std::size_t>(*it)] = refresh.field(i).value();
            // A changed row keeps its original so its pending OLD_ values are unchanged; an
            // unchanged row takes the new values as original too.
            if (row.status == RowStatus::Unchanged)
                row.original[static_cast<std::size_t>(*it)] = refresh.field(i).value();
        }
    }
    refresh.close();
}

void DataSet::writeRow(Which which, const Row& row)
{
    // Checked again because the SQL may have been cleared after the change was buffered.
    if (m_sql[which].trimmed().isEmpty())
        throw readOnly();
    Statement& s = statement(which);
    bindRow(s, row);
    s.execute();
    s.close();
}

void DataSet::bindRow(Statement& s, const Row& row)
{
    Params& target = s.params();
    Params* selectParams = m_statements[Select] ? &m_statements[Select]->params() : nullptr;
    for (int i = 0; i < target.count(); ++i) {
        Param& p = target.at(i);
        const QString key = p.name().toUpper();
        // OLD_X takes the original value of field X; if X is not a field, the full name is tried
        // next. Example: OLD_ID binds original[ID].
        if (key.startsWith(QLatin1String("OLD_"))) {
            const auto it = m_columnIndex.constFind(key.mid(4));
            if (it != m_columnIndex.constEnd()) {
                p.setValue(row.original[static_cast<std::size_t>(*it)]);
                continue;
            }
        }
        const auto it = m_columnIndex.constFind(key);
        if (it != m_columnIndex.constEnd()) {
            p.setValue(row.current[static_cast<std::size_t>(*it)]);
            continue;
        }
        // A name matching no field takes the select's parameter of that name, so a value given to
        // the select reaches the write too; with neither, the parameter is null.
        const Param* fromSelect = selectParams ? selectParams->find(key) : nullptr;
        p.setValue(fromSelect ? fromSelect->value() : Value{});
    }
}

void DataSet::markClean(Row& row)
{
    row.original = row.current;
    row.status = RowStatus::Unchanged;
}

} // namespace platform::db
