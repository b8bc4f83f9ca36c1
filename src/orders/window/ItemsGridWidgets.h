#pragma once

#include "orders/OrderWindowSetup.h"
#include "orders/items/ItemList.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;
class QTableView;

namespace orders {

// The items grid's view of the item list: one column per field, the texts the list gives, kit
// items in blue, the quantity of an item bought on its own editable.
class ItemsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ItemsGridModel(items::ItemList& list, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The quantity cell's text posted (the cell editor closed with it, or the row was left).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int columnOf(const QString& field) const;
    QString fieldAt(int column) const;
    // The list's rows changed (all of them) or one row's values.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }
    void rowChanged(int row);

private:
    items::ItemList& m_list;
    QList<GridColumn> m_columns;
};

// dbGridItens of the order window: the model and the quantity editor over the item list, the
// typing rules, Delete and Enter. What belongs to the rest of the window comes in as functions.
class ItemsGridWidgets : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ItemsGridWidgets(items::ItemList& list, QTableView* grid, QList<GridColumn> columns, QObject* parent = nullptr);

    // Enter on an item: the product list is emptied and closed and the search box takes the focus.
    std::function<void()> enterDone;
    // The grid takes the focus: the quantities typed in the product list are committed first.
    std::function<void()> commitTypedQuantities;

    ItemsGridModel& model() { return *m_model; }
    // The cell editor of the quantity, while it is open.
    QLineEdit* editor() const { return m_editor; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    bool gridKey(int key, const QString& text);
    bool editorKey(QLineEdit* editor, int key, const QString& text);
    void enterPressed();
    void syncCurrent();
    bool isQuantityColumn(int column) const;

    items::ItemList& m_list;
    QTableView* m_grid;
    ItemsGridModel* m_model;
    mutable QPointer<QLineEdit> m_editor;
    mutable bool m_lastPostOk = true;
    bool m_inEnter = false;
};

} // namespace orders
