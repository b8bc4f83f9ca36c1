#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRowStore.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

#include <functional>
#include <vector>

namespace orders {

// One column of the product grid.
struct ProductGridColumn
{
    QString field;
    QString title;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    int width = 40;
    bool visible = true;
};

// The columns of dbGridProdutos in their order, as the directives shape them.
QList<ProductGridColumn> defaultProductGridColumns(const core::TDiretivas& directives);

// The product grid (dbGridProdutos) as a model over the product list: texts in the program's
// formats, the highlight colours, sorting by column and the quantity column as the only
// editable one, with its input rules in setData so that typing and pasting follow them alike.
class ProductGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ProductGridModel(ProductRowStore& store, const core::TDiretivas& directives, QObject* parent = nullptr);
    ~ProductGridModel() override;

    void setColumns(QList<ProductGridColumn> columns);
    const QList<ProductGridColumn>& columns() const { return m_columns; }
    // The column showing a field; -1 when none does.
    int columnOf(const QString& field) const;
    QString fieldAt(int column) const;

    // The highlight background (LinkColour of the window, ColorFromText("ffff99")).
    void setLinkColour(const QColor& colour) { m_linkColour = colour; }
    const QColor& linkColour() const { return m_linkColour; }
    // The product line's name for its code (the column "Linha" shows names, not codes).
    std::function<QString(int code)> lineName;
    // Whether the branch uses tax substitution (the ST titles).
    void setBranchUsesST(bool on);
    // The full highlighting applies while the grid has the focus; otherwise the cell colours.
    void setGridFocused(bool focused);
    // UnitList membership in unit mode: the quantity of a product's other unit row is not
    // edited on a row whose quantity is 0.
    std::function<bool(const QString& code)> unitListHas;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Title click: sorts by the column's field (letter case significant); false for the
    // columns that are not sortable (VRUNIT, VRLIQ, ST, VRUNITEDIT).
    bool sortByColumn(int column, Qt::SortOrder order);
    void sort(int column, Qt::SortOrder order) override { sortByColumn(column, order); }

    static const QColor BtnFace;
    static const QColor InfoBk;
    static const QColor Light3D;

signals:
    // A typed quantity was refused by the stock or kit rule; the window shows the message
    // after the edit, never from inside painting.
    void inputRefused(const QString& message, const QString& caption);
    // A quantity was accepted into a row of the list.
    void quantityChanged(int row);

private:
    // What painting needs to know of a column, worked out once when the columns are set: a
    // grid asks every visible cell for several roles at each paint and each layout, so nothing
    // in data() looks a field up by its name.
    enum class Tag { Other, Code, Description, DescriptionFull, Line, Maker, FactoryPrice, FactoryDiscount, StockText, Stock,
                     ScalePrice, Quantity };
    struct ColumnInfo
    {
        const ProductField* field = nullptr;
        Tag tag = Tag::Other;
        QVariant alignment;
    };
    void describeColumns();
    QVariant roleData(const ProductRow& row, const ColumnInfo& column, int role) const;
    QVariant display(const ProductRow& row, const ColumnInfo& column) const;
    QVariant foreground(const ProductRow& row, Tag tag) const;
    QVariant background(const ProductRow& row, Tag tag) const;
    bool unitMode() const;

    ProductRowStore& m_store;
    const core::TDiretivas& m_directives;
    QList<ProductGridColumn> m_columns;
    std::vector<ColumnInfo> m_info;
    QColor m_linkColour = QColor(0xFF, 0xFF, 0x99);
    bool m_branchUsesST = false;
    bool m_focused = false;
};

} // namespace orders
