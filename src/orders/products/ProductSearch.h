#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRowStore.h"
#include "orders/products/QueryProducts.h"
#include "orders/products/StockFilter.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace orders {

// What the order window does for the product search; the window implements it over its
// widgets, tests over a record of calls.
class ProductSearchView
{
public:
    virtual ~ProductSearchView() = default;
    // The search box EdConsulta.
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;
    virtual void focusSearchBox() = 0;
    // A message with the error icon (on top of all windows when asked).
    virtual void showMessage(const QString& text, const QString& title, bool onTop = false) = 0;
    // The wait box with a text; hidden again.
    virtual void showWaitBox(const QString& text) = 0;
    virtual void hideWaitBox() = 0;
    // The supplier search; the chosen supplier's name, nothing when not confirmed.
    virtual std::optional<QString> showSupplierSearch() = 0;
    // The product panel PinsereProd and its grid.
    virtual bool productPanelVisible() const = 0;
    virtual void showProductPanel() = 0;
    virtual void closeProductPanelAtOnce() = 0;
    virtual void setProductGridEnabled(bool enabled) = 0;
    virtual void focusProductGrid() = 0;
    // The grid's quantity cell of the current row (after F5).
    virtual void focusProductQuantity() { focusProductGrid(); }
    // The grid's sort marker on the description column.
    virtual void pointSortMarkerAtDescription() = 0;
    // Rows arrived while the query goes on: the panel open on them and the grid painted, the
    // user's keys and clicks kept for when the list is complete.
    virtual void showArrivedRows() {}
    // The filter panel.
    virtual void setFilterPanelEnabled(bool enabled) = 0;
    virtual void selectFilterRadio(int kind) = 0;
    // The stock filter button.
    virtual void setStockFilterButton(bool enabled, const QString& hint) = 0;
};

// The product search of the order window: the search box's Enter, the filter radios, the stock
// filter and the grid's F4, F5 and F6, over the product list and its query. The header comes from
// the window's order session through the two functions.
class ProductSearch
{
public:
    ProductSearch(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives);

    // The window's side; set before the first search.
    void setView(ProductSearchView& view) { m_view = &view; }

    // The header check with its message (true when complete) and the header the query prices for.
    std::function<bool()> validateHeader;
    std::function<ProductQueryHeader()> header;
    // Whether the order already has items.
    std::function<bool()> orderHasItems;

    ProductRowStore& store() { return m_store; }
    QueryProducts& query() { return m_query; }
    StockFilter& stockFilter() { return m_stockFilter; }

    // The kind selector (CbTipo1): the kind of the selected filter radio.
    int currentKind() const { return m_kind; }
    void setCurrentKind(int kind) { m_kind = kind; }
    bool wideSearchPending() const { return m_wideSearchPending; }

    // EdConsultaKeyPress with Enter; `fromOtherSender` when the window's F5 sent it.
    void searchEnter(bool fromOtherSender = false);
    // FilterRadioClick.
    void filterRadioClick(int kind, const QString& caption);
    // btnFiltraClick.
    void stockFilterClick();
    // F4 in the grid: the description search again, matching anywhere.
    void wideSearch();
    // F6 and "Produto referência": the reference products of the current row.
    void referenceSearch();
    // F5 and "Princípio ativo": the products of the current row's active ingredient, searched
    // under the active-ingredient kind when the list of search kinds offers it (else under the
    // current kind); the kind the user had comes back afterwards.
    void activeIngredientSearch();
    // Whether the distributor's list of search kinds (SP_filtros) offers `kind`; read once.
    bool kindOffered(int kind);

private:
    // QueryProducts with the header; a failure reaches the user with its own text.
    bool runQuery(int kind, const QString& text);
    void afterQuery();
    // F4 and F6 replaced the list: its first row entered and the grid focused on it.
    void enterNewList();

    ProductSearchView* m_view = nullptr;
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    ProductRowStore m_store;
    QueryProducts m_query;
    StockFilter m_stockFilter{m_store};
    int m_kind = -999;
    std::optional<QSet<int>> m_offeredKinds;
    bool m_wideSearchPending = false;
};

} // namespace orders
