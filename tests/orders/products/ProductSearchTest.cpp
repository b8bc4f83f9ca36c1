#include "orders/products/ProductSearch.h"

#include "ProductDatabase.h"
#include "orders/products/SearchKinds.h"

#include <gtest/gtest.h>

using namespace orders;
using products_test::ProductDatabase;

namespace {

// The window as the search sees it: the box's text, the panel and a log of what was shown.
class FakeView : public ProductSearchView
{
public:
    QString text;
    bool panel = false;
    bool gridEnabled = false;
    std::optional<QString> supplierChoice;
    QStringList log;
    QString filterHint;
    bool filterEnabled = false;

    QString searchText() const override { return text; }
    void setSearchText(const QString& t) override { text = t; }
    void focusSearchBox() override { log << "focus box"; }
    void showMessage(const QString& m, const QString& title, bool) override { log << title + ": " + m; }
    void showWaitBox(const QString& t) override { log << "wait " + t; }
    void hideWaitBox() override {}
    std::optional<QString> showSupplierSearch() override
    {
        log << "suppliers";
        return supplierChoice;
    }
    bool productPanelVisible() const override { return panel; }
    void showProductPanel() override { panel = true; }
    void closeProductPanelAtOnce() override { panel = false; }
    void setProductGridEnabled(bool on) override { gridEnabled = on; }
    void focusProductGrid() override { log << "focus grid"; }
    void pointSortMarkerAtDescription() override {}
    void setFilterPanelEnabled(bool) override {}
    void selectFilterRadio(int kind) override { log << "radio " + QString::number(kind); }
    void setStockFilterButton(bool enabled, const QString& hint) override
    {
        filterEnabled = enabled;
        filterHint = hint;
    }
};

struct Fixture
{
    ProductDatabase& data = ProductDatabase::shared();
    core::TDiretivas directives = data.directives();
    FakeView view;
    ProductSearch search{data.db(), data.sessao(), directives};
    int selectedRows = 0;

    Fixture()
    {
        search.setView(view);
        search.validateHeader = [] { return true; };
        search.header = [this] { return data.header(); };
        search.orderHasItems = [] { return false; };
        search.store().setRowChangeHooks({{}, [this] { ++selectedRows; }});
    }
};

} // namespace

// A list radio runs its search at once with "###" and leaves the box empty; the description
// radio only waits for a text; a search that finds nothing closes the panel with its message.
TEST(ProductSearch, radiosAndEnter)
{
    Fixture f;
    f.search.filterRadioClick(SearchKind::Promotion, "Promoção");
    EXPECT_TRUE(f.view.log.contains("wait Carregando \"Promoção\"."));
    EXPECT_TRUE(f.view.panel);
    EXPECT_TRUE(f.view.gridEnabled);
    EXPECT_EQ(f.view.text, "");
    EXPECT_GT(f.search.store().count(), 0);
    EXPECT_EQ(f.selectedRows, 1);
    EXPECT_TRUE(f.view.filterEnabled);
    EXPECT_EQ(f.view.filterHint, "Ocultar");

    f.view.log.clear();
    f.search.filterRadioClick(SearchKind::Description, "Descrição/Código");
    EXPECT_EQ(f.view.log, (QStringList{"radio -999", "focus box"}));
    f.view.text = "nada assim";
    f.search.searchEnter();
    EXPECT_FALSE(f.view.panel);
    EXPECT_TRUE(f.view.log.contains("Informação!: Pesquisa não encontrou produtos!"));
    EXPECT_EQ(f.view.text, "");
    EXPECT_FALSE(f.view.filterEnabled);

    f.view.text = "900001";
    f.search.searchEnter();
    ASSERT_EQ(f.search.store().count(), 1);
    EXPECT_EQ(f.search.store().row(0).CODIGO, "900001");
    EXPECT_TRUE(f.view.panel);
}

// The supplier radio closed without a choice runs nothing, and Enter on the empty box then asks
// for a supplier; with a choice the supplier's products come.
TEST(ProductSearch, supplierRadio)
{
    Fixture f;
    f.search.filterRadioClick(SearchKind::Supplier, "Fornecedor");
    EXPECT_TRUE(f.view.log.contains("suppliers"));
    EXPECT_EQ(f.search.currentKind(), SearchKind::Supplier);
    EXPECT_EQ(f.search.store().twinCount(), 0);
    f.search.searchEnter();
    EXPECT_TRUE(f.view.log.contains("Pesquisa vazia!: Fornecedor deve ser informado!"));

    f.view.supplierChoice = f.data.scalar("SELECT RAZAO FROM FORNECEDOR WHERE COD_FORN = "
                                          "(SELECT COD_FORN FROM PRODUTO WHERE COD_PROD = 1010)").left(40);
    f.search.filterRadioClick(SearchKind::Supplier, "Fornecedor");
    EXPECT_GT(f.search.store().count(), 0);
    for (int i = 0; i < f.search.store().count(); ++i)
        EXPECT_EQ(f.search.store().row(i).COD_FORN,
                  f.data.scalar("SELECT COD_FORN FROM PRODUTO WHERE COD_PROD = 1010").toInt());
    EXPECT_EQ(f.view.text, *f.view.supplierChoice);
}

// F4 widens only the description kind; F6 on a product without a reference leaves the panel
// open, the list empty and the box's text as it was.
TEST(ProductSearch, gridKeysSearchAgain)
{
    Fixture f;
    f.view.text = "e trinta";
    f.search.searchEnter();
    EXPECT_EQ(f.search.store().count(), 0);
    f.view.text = "e trinta";
    f.search.wideSearch();
    ASSERT_EQ(f.search.store().count(), 1);
    EXPECT_EQ(f.search.store().row(0).CODIGO, "900001");
    EXPECT_FALSE(f.search.wideSearchPending());

    f.view.panel = true;
    f.search.referenceSearch();
    EXPECT_TRUE(f.view.panel);
    EXPECT_EQ(f.search.store().count(), 0);
    EXPECT_EQ(f.view.text, "e trinta");
}
