#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::db {

class DataSet;
class Statement;

// One column of a dataset's current row. Reading with no current row gives null; writing needs
// the dataset in edit or insert state and stores the value in the column's own form.
class DataSetField : public ValueReader<DataSetField>, public ValueWriter<DataSetField>
{
public:
    DataSetField(DataSet& dataSet, int column) : m_dataSet(&dataSet), m_column(column) {}
    const QString& name() const;
    const ColumnInfo& info() const;
    const Value& value() const;
    // The value as read from the database (what OLD_ parameters receive).
    const Value& oldValue() const;
    void assign(Value v);

private:
    DataSet* m_dataSet;
    int m_column;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A buffered result with its own change statements, in the manner of the component library the
// program was first written with: the select fills the buffer; edit/insert/delete change it; post
// (or applyUpdates with cached updates) writes through the insert, modify and delete statements.
// Their parameters take the row's values by field name, and "OLD_" + field name takes the
// value the row had when read. The refresh statement reads one row again by its parameters.
class DataSet
{
public:
    DataSet(Connection& connection, Transaction& transaction);
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    Connection& connection() const { return m_connection; }
    Transaction& transaction() const { return m_transaction; }

    void setSelectSql(const QString& sql);
    void setInsertSql(const QString& sql);
    void setModifySql(const QString& sql);
    void setDeleteSql(const QString& sql);
    void setRefreshSql(const QString& sql);
    const QString& selectSql() const { return m_sql[Select]; }
    const QString& insertSql() const { return m_sql[Insert]; }
    const QString& modifySql() const { return m_sql[Modify]; }
    const QString& deleteSql() const { return m_sql[Delete]; }
    const QString& refreshSql() const { return m_sql[Refresh]; }

    // Parameters of the select statement.
    Params& params();
    Param& paramByName(const QString& name) { return params().byName(name); }

    void open();
    void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    // 0-based index of the current row; -1 when there is none.
    int position() const { return m_position; }
    void setPosition(int row);
    // Moves to the first row whose field equals the value; stays put and returns false otherwise.
    bool locate(const QString& fieldName, const Value& value, bool caseInsensitive = false);

    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    DataSetField field(int column);
    // Case-insensitive; raises DbError for an unknown name.
    DataSetField fieldByName(const QString& name);
    std::optional<DataSetField> findField(const QString& name);
    const std::vector<ColumnInfo>& columns() const { return m_columns; }

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();

    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    bool updatesPending() const;
    // Writes every cached change, all or nothing (a savepoint covers the batch).
    void applyUpdates();
    void cancelUpdates();

    // Reads the current row again through the refresh statement.
    void refreshRow();

private:
    friend class DataSetField;
    enum Which { Select, Insert, Modify, Delete, Refresh, StatementCount };
    enum class RowStatus { Unchanged, Modified, Inserted };
    struct Row
    {
        std::vector<Value> current;
        std::vector<Value> original;
        RowStatus status = RowStatus::Unchanged;
    };

    void setSql(Which which, const QString& sql);
    Statement& statement(Which which);
    void requireOpen() const;
    void checkBrowseMode();
    void startInsert(int at);
    void writeRow(Which which, const Row& row);
    void bindRow(Statement& s, const Row& row);
    void markClean(Row& row);
    const Value& currentValue(int column) const;
    const Value& originalValue(int column) const;
    void setValue(int column, Value v);

    Connection& m_connection;
    Transaction& m_transaction;
    QString m_sql[StatementCount];
    std::unique_ptr<Statement> m_statements[StatementCount];
    std::vector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex;
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted; // cached deletions not yet applied
    int m_position = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<Value> m_editBackup; // the row before edit, for cancel
    int m_positionBeforeInsert = -1;
    bool m_cachedUpdates = false;
};

} // namespace platform::db
