#pragma once

#include "orders/manager/OrderManager.h"

#include <QAbstractTableModel>

namespace orders {

// The order list of the order manager: the check column "X" is the only editable cell, and a
// billed order can be neither marked nor shown with a check box.
class OrderListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit OrderListModel(QObject* parent = nullptr);

    void setRows(QVector<OrderListRow> rows);
    const QVector<OrderListRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The payment columns as "Plano Etico" and "Plano Generico".
    void setPlanTitles(bool plans) { m_plans = plans; }

private:
    QVector<OrderListRow> m_rows;
    bool m_plans = false;
};

} // namespace orders
