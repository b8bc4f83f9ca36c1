#pragma once

#include "exchange/shortageimport/ShortageImport.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

namespace exchange {

// The orders a shortage import stored (`infoped`).
class Tfrmresultimport : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmresultimport(QWidget* parent = nullptr);

    // Fills the list; `showModal` then shows it until one of its buttons closes it.
    void setOrders(const QVector<ImportedOrder>& orders);
    void showModal(const QVector<ImportedOrder>& orders);

    QTableView* DBGrid1() const { return m_grid; }

private:
    QStandardItemModel* m_infoped = nullptr;
    QTableView* m_grid = nullptr;
};

} // namespace exchange
