/*
 * Shows a read-only table of the orders a shortage import stored: one row per ImportedOrder, in
 * five text columns of a QStandardItemModel. setOrders replaces the model's rows. showModal fills
 * them, centres the dialog over its parent and runs it modally.
 */
#include "exchange/windows/Tfrmresultimport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace exchange {

// The hints give a title bar without the usual window buttons and, on Windows, a fixed-size frame.
// The size is set by the resize at the end.
Tfrmresultimport::Tfrmresultimport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmresultimport"));
    setWindowTitle(QStringLiteral("Pedidos Importados"));
    auto* layout = new QVBoxLayout(this);
    m_infoped = new QStandardItemModel(0, 5, this);
    m_infoped->setObjectName(QStringLiteral("infoped"));
    m_infoped->setHorizontalHeaderLabels({QStringLiteral("pedido"), QStringLiteral("faturamento"), QStringLiteral("cliente"),
                                          QStringLiteral("qtdeitens"), QStringLiteral("pedidoorig")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_infoped);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Both only close the list: the orders are stored already.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 300);
}

void Tfrmresultimport::setOrders(const QVector<ImportedOrder>& orders)
{
    // Rows are cleared first, so a second call replaces the list instead of adding to it. An empty
    // vector leaves only the headers.
    m_infoped->setRowCount(0);
    for (const ImportedOrder& order : orders) {
        QList<QStandardItem*> row;
        // The value order must follow the header labels: pedido, faturamento, cliente, qtdeitens,
        // pedidoorig. Numeric fields become their decimal text.
        for (const QString& value : {order.pedido, QString::number(order.faturamento), QString::number(order.cliente),
                                     QString::number(order.qtdeitens), order.pedidoorig})
            row << new QStandardItem(value);
        m_infoped->appendRow(row);
    }
}

void Tfrmresultimport::showModal(const QVector<ImportedOrder>& orders)
{
    setOrders(orders);
    // Without a parent the dialog keeps the position the window manager gives it.
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    exec();
}

} // namespace exchange
