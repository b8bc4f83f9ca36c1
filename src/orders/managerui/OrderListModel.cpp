/*
 * Serves OrderListRow values to a Qt table view. setRows and sort both rearrange m_rows through
 * arrange(), which first orders the rows by key, newest first, then stable-sorts them by the
 * chosen column, so ties keep key order. Only column X is editable, and only for unbilled rows,
 * where checking writes ENVIADO "1" or "0" into the row itself; listOrder returns a copy in the
 * procedure's order, marks included.
 */
#include "orders/managerui/OrderListModel.h"

#include "platform/os/Formats.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace orders {

namespace {

// The enumerators' order is the column order and the order of the header titles; Count is the
// number of columns.
enum Column { X, Pedido, Cliente, Cond, Pz, Pz2, Empresa, Faturado, Arquivo, Criacao, Original, Total, TotalSemST, Count };

} // namespace

OrderListModel::OrderListModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderListModel::setRows(QVector<OrderListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Sorting inside the reset means views only ever see arranged rows.
    arrange();
    endResetModel();
}

QVector<OrderListRow> OrderListModel::listOrder() const
{
    QVector<OrderListRow> rows = m_rows;
    // Restores the procedure's order: positions 2, 0, 1 come back as 0, 1, 2.
    std::stable_sort(rows.begin(), rows.end(), [](const OrderListRow& a, const OrderListRow& b) { return a.position < b.position; });
    return rows;
}

void OrderListModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1, leaves the rows and the sort unchanged.
    if (column < 0 || column >= Count)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QStringList keys;
    // Persistent indexes are remembered by order ID, since arrange moves rows.
    for (const QModelIndex& index : before)
        keys << m_rows[index.row()].order.ID;
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        int row = -1;
        // The first row with the remembered ID wins; an ID no longer present maps to an invalid
        // index.
        for (int r = 0; r < m_rows.size() && row < 0; ++r)
            if (m_rows[r].order.ID == keys[i])
                row = r;
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void OrderListModel::arrange()
{
    // -1, 0 or 1 as a comes before, with or after b in the chosen column.
    const auto compare = [this](const OrderListRow& a, const OrderListRow& b) {
        const auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
        const auto number = [&three](const QString& x, const QString& y) {
            bool okX = false, okY = false;
            // Compares as numbers only when both sides parse as integers after trimming, so "9"
            // comes before "10"; otherwise as text.
            const qlonglong nx = x.trimmed().toLongLong(&okX), ny = y.trimmed().toLongLong(&okY);
            return okX && okY ? three(nx, ny) : three(x, y);
        };
        switch (m_sortColumn) {
        case X: return three(a.order.ENVIADO, b.order.ENVIADO);
        case Pedido: return number(a.order.ID, b.order.ID);
        case Cliente: return three(a.RAZAO, b.RAZAO);
        case Cond: return number(a.order.FATURAMENT, b.order.FATURAMENT);
        case Pz: return three(a.NMPZ, b.NMPZ);
        case Pz2: return three(a.NMPZ2, b.NMPZ2);
        case Empresa: return three(a.DESTINO, b.DESTINO);
        case Faturado: return three(a.order.FATURADO, b.order.FATURADO);
        case Arquivo: return three(a.ARQUIVO, b.ARQUIVO);
        case Criacao: return three(a.order.DTCRIACAO, b.order.DTCRIACAO);
        case Original: return three(a.PEDORIGINA, b.PEDORIGINA);
        case Total: return three(a.PRECO_TOTAL, b.PRECO_TOTAL);
        case TotalSemST: return three(a.TOTAL_SEM_ST, b.TOTAL_SEM_ST);
        default: return 0;
        }
    };
    // The designed order first (the order key, newest first), then the chosen column over it.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const OrderListRow& a, const OrderListRow& b) {
        // Zero padding to 10 makes text order match number order for keys up to 10 digits: "9"
        // becomes "0000000009", below "0000000010"; the greater key comes first.
        return a.order.ID.trimmed().rightJustified(10, u'0') > b.order.ID.trimmed().rightJustified(10, u'0');
    });
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const OrderListRow& a, const OrderListRow& b) {
        const int c = compare(a, b);
        // Equal rows keep the key order from the first pass; for the default Pedido column,
        // descending, both passes agree.
        return descending ? c > 0 : c < 0;
    });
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
    // With plan titles the two payment columns are renamed; the other titles come from the array
    // by column index.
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
    // Billed rows show red text on grey.
    if (role == Qt::BackgroundRole && r.billed())
        return QBrush(QColor(0xC0, 0xC0, 0xC0));
    if (role == Qt::TextAlignmentRole && (index.column() == Total || index.column() == TotalSemST))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The names, which their columns may cut, whole in their hints.
    if (role == Qt::ToolTipRole && (index.column() == Cliente || index.column() == Empresa))
        return index.column() == Cliente ? r.RAZAO : r.DESTINO;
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
    // An invalid creation date shows as blank.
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
    // Checkable only in column X of an unbilled row, the same rule setData enforces.
    if (index.column() == X && !m_rows[index.row()].billed())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != X || role != Qt::CheckStateRole || m_rows[index.row()].billed())
        return false;
    // Any value other than Checked stores "0"; the change stays in the row in memory.
    m_rows[index.row()].order.ENVIADO = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    emit dataChanged(index, index, {role});
    return true;
}

} // namespace orders
