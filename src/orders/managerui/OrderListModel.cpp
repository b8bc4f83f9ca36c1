#include "orders/managerui/OrderListModel.h"

#include "platform/os/Formats.h"

#include <QBrush>
#include <QColor>

namespace orders {

namespace {

enum Column { X, Pedido, Cliente, Cond, Pz, Pz2, Empresa, Faturado, Arquivo, Criacao, Original, Total, TotalSemST, Count };

} // namespace

OrderListModel::OrderListModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderListModel::setRows(QVector<OrderListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OrderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OrderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"X", "Pedido", "Cliente", "Cond. comerc.", "Cond. pgto.", "Cond. pgto. 2", "Empresa",
                                         "Faturado", "Arquivo", "Criação", "Ped. Original", "Total", "Total s/ ST"};
    if (m_plans && section == Pz)
        return QStringLiteral("Plano Etico");
    if (m_plans && section == Pz2)
        return QStringLiteral("Plano Generico");
    return QString::fromUtf8(titles[section]);
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const OrderListRow& r = m_rows[index.row()];
    if (role == Qt::CheckStateRole && index.column() == X)
        return r.billed() ? QVariant() : QVariant(r.marked() ? Qt::Checked : Qt::Unchecked);
    if (role == Qt::ForegroundRole && r.billed())
        return QBrush(Qt::red);
    if (role == Qt::BackgroundRole && r.billed())
        return QBrush(QColor(0xC0, 0xC0, 0xC0));
    if (role == Qt::TextAlignmentRole && (index.column() == Total || index.column() == TotalSemST))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Pedido: return r.order.ID;
    case Cliente: return r.RAZAO;
    case Cond: return r.order.FATURAMENT;
    case Pz: return r.NMPZ;
    case Pz2: return r.NMPZ2;
    case Empresa: return r.DESTINO;
    case Faturado: return r.order.FATURADO;
    case Arquivo: return r.ARQUIVO;
    case Criacao: return r.order.DTCRIACAO.isValid() ? platform::os::Formats::dateTime(r.order.DTCRIACAO) : QString();
    case Original: return r.PEDORIGINA;
    case Total: return platform::os::Formats::formatFloat(u"###,###,##0.00", r.PRECO_TOTAL);
    case TotalSemST: return platform::os::Formats::formatFloat(u"###,###,##0.00", r.TOTAL_SEM_ST);
    default: return {};
    }
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == X && !m_rows[index.row()].billed())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != X || role != Qt::CheckStateRole || m_rows[index.row()].billed())
        return false;
    m_rows[index.row()].order.ENVIADO = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    emit dataChanged(index, index, {role});
    return true;
}

} // namespace orders
