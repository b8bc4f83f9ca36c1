#pragma once

#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/QuantityDelegate.h"

#include <QObject>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QTableView;
class QWidget;

namespace orders {

class ProductFilterPanel;

// The product search on the order window's widgets: the search box with its text rule, the
// product panel and its grid (model, quantity editor, keys, title clicks), the filter radios
// and the stock filter button. What belongs to the rest of the window comes in as functions.
class ProductSearchWidgets : public QObject, public ProductSearchView
{
    Q_OBJECT
public:
    struct Widgets
    {
        QLineEdit* EdConsulta = nullptr;
        QWidget* PinsereProd = nullptr;
        QTableView* dbGridProdutos = nullptr;
        QAbstractButton* btnFiltra = nullptr;
        ProductFilterPanel* panRadiosFiltro = nullptr;
    };

    ProductSearchWidgets(ProductSearch& search, const core::TDiretivas& directives, Widgets widgets,
                         QObject* parent = nullptr);

    // The window's message box (error icon), wait box and supplier search.
    std::function<void(const QString& text, const QString& title, bool onTop)> message;
    std::function<void(const QString& text)> waitBox;
    std::function<void()> hideWait;
    std::function<std::optional<QString>()> supplierSearch;
    // The quantity rules of the current row with their messages (true: they pass).
    std::function<bool()> checkQuantityRules;

    ProductGridModel& model() { return m_model; }
    // The quantity column's editor: its `typing` (each key released) and its closing.
    QuantityDelegate& quantityDelegate() { return m_delegate; }
    ProductSearch& search() { return m_search; }

    // Closing the panel: shrinks it, hides it, disables the stock filter and focuses the box.
    void closeProductPanel();
    // A quantity still in its open cell goes into the product list, as leaving the cell puts it.
    void postOpenQuantity();

    // ProductSearchView.
    QString searchText() const override;
    void setSearchText(const QString& text) override;
    void focusSearchBox() override;
    void showMessage(const QString& text, const QString& title, bool onTop) override;
    void showWaitBox(const QString& text) override;
    void hideWaitBox() override;
    std::optional<QString> showSupplierSearch() override;
    bool productPanelVisible() const override;
    void showProductPanel() override;
    void closeProductPanelAtOnce() override;
    void setProductGridEnabled(bool enabled) override;
    void focusProductGrid() override;
    void focusProductQuantity() override;
    void pointSortMarkerAtDescription() override;
    void showArrivedRows() override;
    void setFilterPanelEnabled(bool enabled) override;
    void selectFilterRadio(int kind) override;
    void setStockFilterButton(bool enabled, const QString& hint) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(int key, const QString& text);
    void quantityEntered();

    ProductSearch& m_search;
    const core::TDiretivas& m_directives;
    Widgets m_w;
    ProductGridModel m_model;
    QuantityDelegate m_delegate;
};

} // namespace orders
