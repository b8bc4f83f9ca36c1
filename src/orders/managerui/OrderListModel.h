#pragma once

#include "orders/manager/OrderManager.h"

#include <QAbstractTableModel>
#include <QVector>

namespace orders {

// The order list of the order manager: the check column "X" is the only editable cell, and a
// billed order can be neither marked nor shown with a check box.
class OrderListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit OrderListModel(QObject* parent = nullptr);

    // The rows of the list, shown newest order first until a column title sorts them otherwise.
    void setRows(QVector<OrderListRow> rows);
    // In the order shown.
    const QVector<OrderListRow>& rows() const { return m_rows; }
    // In the order the list gave them (with the marks made since): what is scanned and sent.
    QVector<OrderListRow> listOrder() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // By a column, ties kept in the designed order; the sort stays for the next list.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The payment columns as "Plano Etico" and "Plano Generico".
    void setPlanTitles(bool plans) { m_plans = plans; }

private:
    void arrange();

    QVector<OrderListRow> m_rows;
    int m_sortColumn = 1; // the order key, newest first
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_plans = false;
};

} // namespace orders
