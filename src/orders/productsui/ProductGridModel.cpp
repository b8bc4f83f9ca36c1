/*
 * Presents the rows of a ProductRowStore as a table model for the product grid. The constructor
 * takes its columns from defaultProductGridColumns(), caches for each column its field, tag and
 * alignment in describeColumns(), and hooks the store's callbacks so that resets, appends and row
 * changes reach views as model signals; the destructor unhooks them. data() and multiData() fetch
 * the row once and answer each role through roleData(), whose colours and fonts depend on the
 * directives, the focus flag and the row's own flags. Quantity edits pass the refusal rule and
 * text parsing in setData() before quantityChanged is emitted, and sorting is handed to the store.
 */
#include "orders/productsui/ProductGridModel.h"

#include "orders/pricing/PriceMath.h"
#include "orders/products/ProductGridKeys.h"
#include "orders/products/TextRules.h"
#include "platform/os/Formats.h"

#include <QFont>

namespace orders {

using platform::os::Formats;

const QColor ProductGridModel::BtnFace = QColor(0xF0, 0xF0, 0xF0);
const QColor ProductGridModel::InfoBk = QColor(0xFF, 0xFF, 0xE1);
const QColor ProductGridModel::Light3D = QColor(0xE3, 0xE3, 0xE3);

namespace {

bool same(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A money column's text: an amount as the totals count it (the ST of 14.1575 reads 14,15 here as
// in the items grid and in "Vr.liq.+ST"), a percentage by its display format.
QString money(const ProductField& f, Money value)
{
    // A field without a display format shows two decimals.
    return Formats::formatFloat(f.displayFormat.isEmpty() ? u"0.00" : QStringView(f.displayFormat),
                                f.amount ? pricing::shownAmount(value) : value);
}

} // namespace

QList<ProductGridColumn> defaultProductGridColumns(const core::TDiretivas& d)
{
    const auto R = Qt::AlignRight;
    const auto L = Qt::AlignLeft;
    // Only an exact "M" selects unit mode, which shows the sold unit (QTDEPROD, "Venda") in the
    // third column instead of the box (CAIXA).
    const bool unitMode = d.TIPO_UNID_PROD == QLatin1String("M");
    const bool usesST = isSOrO(d.USA_ST);
    // Each entry is field, title, title alignment, width and visible flag. "Preço" and "% Desc."
    // show only when HIDE_VR or HIDE_DESC is exactly "N", the factory-price pair only when
    // DIF_PRECO_FABRICA is "S". The ST title is empty because headerData() supplies it while the
    // grid has the focus.
    QList<ProductGridColumn> columns = {
        {"CODIGO", "Código", R, 60, true},
        {"DESCRICAO_COMPLETA", "Descrição", L, 260, true},
        {unitMode ? "QTDEPROD" : "CAIXA", unitMode ? "Venda" : "Caixa", L, 40, true},
        {"FABRICANTE", "Fabricante", L, 93, true},
        {"PMC", "P.M.C.", R, 40, true},
        {"PRECO", "Preço", R, 55, d.HIDE_VR == QLatin1String("N")},
        {"DESCONTO", "% Desc.", R, 44, d.HIDE_DESC == QLatin1String("N")},
        {"PRECO_FABRICA", "P.F.", R, 40, d.DIF_PRECO_FABRICA == QLatin1String("S")},
        {"PER_DESC_PRECO_FABRICA", "%Desc.P.F.", R, 55, d.DIF_PRECO_FABRICA == QLatin1String("S")},
        {"VRUNIT", "Vr.liq.unit.", R, 63, true},
        {"ST", "", R, 40, usesST},
        {"VRLIQ", "Vr.liq.+ST", R, 58, usesST},
    };
    if (d.EXIBE_PRECO_ESCALA != QLatin1String("N"))
        columns.append({"MELHOR_PRECO", "Pr. Escala", L, 41, true});
    if (d.SEPARA_LINHA != QLatin1String("N"))
        columns.append({"CDLINHA", "Linha", L, 63, true});
    // PRAZO is always present but starts hidden; with the optional scale-price and line columns
    // the list has 15 to 17 columns.
    columns.append({"PRAZO", "Prazo", R, 35, false});
    // "SINAL" swaps stock for the text field ESTOQUET, whose StockText tag takes the zero-stock
    // red in foreground().
    columns.append({d.ESTOQUE_FL == QLatin1String("SINAL") ? "ESTOQUET" : "ESTOQUE", "Estoque", L, 54, true});
    columns.append({"QTDE", "Qtde.", R, 25, true});
    return columns;
}

ProductGridModel::ProductGridModel(ProductRowStore& store, const core::TDiretivas& directives, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_directives(directives), m_columns(defaultProductGridColumns(directives))
{
    describeColumns();
    // Begin and end come back to back, so views drop every index and read all rows again.
    m_store.onReset = [this] {
        beginResetModel();
        endResetModel();
    };
    // These two come in pairs around the store's append: beginInsertRows here, endInsertRows in
    // onAppended.
    m_store.onAppending = [this](int first, int last) { beginInsertRows({}, first, last); };
    m_store.onAppended = [this] { endInsertRows(); };
    m_store.onRowChanged = [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    };
}

ProductGridModel::~ProductGridModel()
{
    // Without this the store would keep calling into a destroyed model; the store is held by
    // reference and must outlive the model.
    m_store.onReset = nullptr;
    m_store.onAppending = nullptr;
    m_store.onAppended = nullptr;
    m_store.onRowChanged = nullptr;
}

void ProductGridModel::setColumns(QList<ProductGridColumn> columns)
{
    // The reset is needed because m_info is rebuilt to match the new columns and data() indexes it
    // by column.
    beginResetModel();
    m_columns = std::move(columns);
    describeColumns();
    endResetModel();
}

void ProductGridModel::describeColumns()
{
    static const std::pair<const char*, Tag> tags[] = {
        {"CODIGO", Tag::Code},           {"DESCRICAO", Tag::Description},
        {"DESCRICAO_COMPLETA", Tag::DescriptionFull}, {"CDLINHA", Tag::Line},
        {"FABRICANTE", Tag::Maker},      {"PRECO_FABRICA", Tag::FactoryPrice},
        {"PER_DESC_PRECO_FABRICA", Tag::FactoryDiscount}, {"ESTOQUET", Tag::StockText},
        {"ESTOQUE", Tag::Stock},         {"MELHOR_PRECO", Tag::ScalePrice},
        {"QTDE", Tag::Quantity},
    };
    m_info.clear();
    for (const ProductGridColumn& c : m_columns) {
        ColumnInfo info;
        info.field = findProductField(c.field);
        // Names match case-insensitively and are distinct, so at most one tag fits; any other
        // field keeps Tag::Other.
        for (const auto& [name, tag] : tags)
            if (same(c.field, name))
                info.tag = tag;
        // Text fields, unknown fields, the line and ESTOQUE columns align left; every other
        // column, and the code column even when its field is text, aligns right, all centred
        // vertically.
        const bool left = !info.field || info.field->kind == ProductFieldKind::Text || info.tag == Tag::Line
                       || info.tag == Tag::Stock;
        info.alignment = QVariant::fromValue(
            Qt::Alignment((left && info.tag != Tag::Code ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
        m_info.push_back(info);
    }
}

int ProductGridModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ProductGridModel::fieldAt(int column) const
{
    // An out-of-range column gives an empty name, which sortByColumn() refuses.
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

void ProductGridModel::setBranchUsesST(bool on)
{
    m_branchUsesST = on;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ProductGridModel::setGridFocused(bool focused)
{
    // An unchanged focus sends nothing; a change repaints every cell and title, since colours,
    // fonts and the ST titles depend on it.
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

bool ProductGridModel::unitMode() const
{
    return m_directives.TIPO_UNID_PROD == QLatin1String("M");
}

int ProductGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_store.count();
}

int ProductGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ProductGridModel::display(const ProductRow& row, const ColumnInfo& column) const
{
    // The line column shows the name from lineName, or nothing while that callback is unset.
    if (column.tag == Tag::Line)
        return lineName ? lineName(row.CDLINHA) : QString();
    const ProductField* f = column.field;
    if (!f)
        return {};
    const QVariant v = f->get(row);
    switch (f->kind) {
    case ProductFieldKind::Text:
        return v.toString();
    case ProductFieldKind::Integer:
        return QString::number(v.toInt());
    case ProductFieldKind::Money:
        return money(*f, v.value<Money>());
    case ProductFieldKind::OptionalMoney: {
        const auto m = v.value<std::optional<Money>>();
        return m ? money(*f, *m) : QString();
    }
    }
    return {};
}

QVariant ProductGridModel::foreground(const ProductRow& row, Tag tag) const
{
    const core::TDiretivas& d = m_directives;
    // Unfocused, only these base colours apply: red when ACHOU is -1, else blue for a "NAO"
    // discount type or another condition's discount, else black.
    QColor colour = Qt::black;
    const bool otherDiscount = row.TIPODESC == QLatin1String("NAO") || row.DESC_OUTRA_COND == QLatin1String("S");
    if (row.ACHOU == -1)
        colour = Qt::red;
    else if (otherDiscount)
        colour = Qt::blue;
    // Here the colour is worked out afresh and the base colour dropped, so a found main row with
    // another condition's discount turns black.
    if (m_focused && unitMode()) {
        // Unit mode: the product's other unit rows in dark cyan (maroon when not found), a
        // promotion's code and description in blue.
        const bool other = row.PRINCIPAL == QLatin1String("N");
        if (row.ACHOU == -1)
            colour = other ? QColor(0x80, 0, 0) : QColor(Qt::red);
        else if (other)
            colour = QColor(0, 106, 106);
        else if (row.PROMO == 1 && (tag == Tag::Code || tag == Tag::Description || tag == Tag::DescriptionFull))
            colour = Qt::blue;
        else
            colour = Qt::black;
        // Later rules win: with DIF_PRECO_FABRICA "S" both factory-price columns are red even on a
        // promotion or other-unit row.
        if (d.DIF_PRECO_FABRICA == QLatin1String("S") && (tag == Tag::FactoryPrice || tag == Tag::FactoryDiscount))
            colour = Qt::red;
        return colour;
    }
    if (m_focused) {
        // A promotion turns only found rows blue; a row with ACHOU -1 stays red, and
        // other-discount rows stay blue.
        if (row.ACHOU != -1 && row.PROMO == 1)
            colour = Qt::blue;
        if (d.DIF_PRECO_FABRICA == QLatin1String("S") && (tag == Tag::FactoryPrice || tag == Tag::FactoryDiscount))
            colour = Qt::red;
        // Only the ESTOQUET column turns red at zero stock; the plain ESTOQUE column does not.
        if (d.DESTACA_ESTOQUE_ZERO == QLatin1String("S") && row.ESTOQUE == 0 && tag == Tag::StockText)
            colour = Qt::red;
    }
    return colour;
}

QVariant ProductGridModel::background(const ProductRow& row, Tag tag) const
{
    const core::TDiretivas& d = m_directives;
    // An invalid variant leaves the view's own background, and unfocused or in unit mode this
    // quantity shading is the only one.
    QVariant colour = row.QTDE > 0 ? QVariant(BtnFace) : QVariant();
    if (!m_focused || unitMode())
        return colour;
    const bool featured = d.DESTACA_PROD_PROMO == QLatin1String("E");
    // Both highlights need DESTACA_PROD_PROMO "E"; PROMO -12 is highlighted whatever ACHOU is,
    // while PROMO 1 and other-discount rows also need a found row and CARREGA_PROD_PROMO "A".
    if (row.PROMO == -12 && featured)
        colour = m_linkColour;
    const bool otherDiscount = row.TIPODESC == QLatin1String("NAO") || row.DESC_OUTRA_COND == QLatin1String("S");
    if (row.ACHOU != -1 && (row.PROMO == 1 || otherDiscount) && featured && d.CARREGA_PROD_PROMO == QLatin1String("A"))
        colour = m_linkColour;
    if (d.EXIBE_PRECO_ESCALA != QLatin1String("N") && row.MELHOR_PRECO && tag == Tag::ScalePrice)
        colour = m_linkColour;
    return colour;
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_store.count() || index.column() >= m_columns.size())
        return {};
    return roleData(m_store.row(index.row()), m_info[std::size_t(index.column())], role);
}

void ProductGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // Every role asked for is cleared, so the view keeps no values from an earlier call.
    if (!index.isValid() || index.row() >= m_store.count() || index.column() >= m_columns.size()) {
        for (QModelRoleData& d : roleDataSpan)
            d.clearData();
        return;
    }
    const ProductRow& row = m_store.row(index.row());
    const ColumnInfo& column = m_info[std::size_t(index.column())];
    for (QModelRoleData& d : roleDataSpan)
        d.setData(roleData(row, column, d.role()));
}

QVariant ProductGridModel::roleData(const ProductRow& row, const ColumnInfo& column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::EditRole:
        // The quantity editor starts from the raw number rather than its text; other columns edit
        // their shown text.
        return column.tag == Tag::Quantity ? QVariant(row.QTDE) : display(row, column);
    case Qt::TextAlignmentRole:
        return column.alignment;
    case Qt::ForegroundRole:
        return foreground(row, column.tag);
    case Qt::BackgroundRole:
        return background(row, column.tag);
    case Qt::FontRole:
        // Bold marks not-found other-unit rows in unit mode; otherwise the line and maker columns
        // get 8 points while focused, and an invalid value keeps the view's font.
        if (m_focused && unitMode() && row.ACHOU == -1 && row.PRINCIPAL == QLatin1String("N")) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (m_focused && (column.tag == Tag::Line || column.tag == Tag::Maker)) {
            QFont font;
            font.setPointSize(8);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        return column.tag == Tag::DescriptionFull ? QVariant(row.DESCRICAO_COMPLETA) : QVariant();
    default:
        return {};
    }
}

QVariant ProductGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ProductGridColumn& c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        // Focused with ST in use, both titles are empty unless the branch uses ST; unfocused, ST
        // keeps its empty title and VRLIQ its "Vr.liq.+ST".
        if (m_focused && isSOrO(m_directives.USA_ST) && (same(c.field, "ST") || same(c.field, "VRLIQ")))
            return m_branchUsesST ? (same(c.field, "ST") ? QStringLiteral("ST") : QStringLiteral("Vr.liq.+ST")) : QString();
        return c.title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(c.titleAlignment | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        return Light3D;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.column() >= int(m_info.size()) || m_info[std::size_t(index.column())].tag != Tag::Quantity)
        return f;
    const ProductRow& row = m_store.row(index.row());
    // In unit mode another unit row of the same product carries the quantity.
    if (m_directives.TIPO_UNID_PROD == QLatin1String("M") && unitListHas && unitListHas(row.CODIGO) && row.QTDE == 0)
        return f;
    // Without the unitListHas callback every quantity cell is editable, in unit mode too.
    return f | Qt::ItemIsEditable;
}

bool ProductGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() makes pasted or programmatic input meet the same editability rule as
    // typing.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    ProductRow& row = m_store.row(index.row());
    // Non-string values, such as the integer the editor started from, become decimal text and take
    // the same parsing.
    const QString text = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString::number(value.toLongLong());
    const QuantityRefusal refusal = quantityRefusal(row, m_directives);
    // A refused row rejects every input, but the message goes out only when the text holds a
    // digit, so clearing the cell or typing no digits is refused silently.
    if (refusal.refused()) {
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            emit inputRefused(refusal.message, refusal.caption);
        return false;
    }
    const auto quantity = quantityFromText(text);
    if (!quantity)
        return false;
    // An unchanged quantity is accepted without signals, so quantityChanged always means a real
    // change.
    if (row.QTDE != *quantity) {
        row.QTDE = *quantity;
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        emit quantityChanged(index.row());
    }
    return true;
}

bool ProductGridModel::sortByColumn(int column, Qt::SortOrder order)
{
    const QString field = fieldAt(column);
    // An empty name is the out-of-range case from fieldAt(); the others are the computed price
    // columns.
    if (field.isEmpty() || same(field, "VRUNIT") || same(field, "VRLIQ") || same(field, "ST") || same(field, "VRUNITEDIT"))
        return false;
    ProductRowStore::HooksDetached detached(m_store);
    return m_store.sortBy(field, order == Qt::AscendingOrder);
}

} // namespace orders
