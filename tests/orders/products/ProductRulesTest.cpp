/*
 * Tests the product search and grid rules through their plain functions: the decision Enter makes
 * in the search box, the box's text and query parameter, the contains flag, grid keys and quantity
 * text. It also tests the supplier list, which is loaded from the shared product database and then
 * refilled with rows written by hand for filtering and sorting. Each table test runs its cases
 * with a scoped trace, so a failure names its case.
 */
#include "orders/products/ProductGridKeys.h"
#include "orders/products/QueryProducts.h"
#include "orders/products/SearchKinds.h"
#include "orders/products/SupplierList.h"

#include "ProductDatabase.h"

#include <gtest/gtest.h>

using namespace orders;

// Enter in the search box: the messages of an empty box, the quiet stop on blanks, and the
// kind the text chooses.
TEST(SearchBox, enterDecidesKindAndMessages)
{
    struct Case
    {
        QString text;
        int kind;
        bool items;
        bool fromF5;
        bool run;
        int queryKind;
        QString message;
    };
    // A blank box stops with no message for the description kind, but list kinds such as promotion
    // or condition products run anyway. Digits override the chosen kind, even the supplier kind: 3
    // or 9 digits give a code search, and 10 or 13 digits give a barcode search. "12A" keeps the
    // chosen kind, and the "#P" prefix gives an order-items search.
    const QList<Case> cases = {
        {"", SearchKind::Description, false, false, false, 0, "Descrição/código deve ser informado!"},
        {"", SearchKind::ActiveIngredient, false, false, false, 0, "Princípio ativo deve ser informado!"},
        {"", SearchKind::Supplier, false, false, false, 0, "Fornecedor deve ser informado!"},
        {"", SearchKind::Promotion, false, false, true, SearchKind::Promotion, ""},
        {"   ", SearchKind::Description, false, false, false, 0, ""},
        {"   ", SearchKind::ConditionProducts, false, false, true, SearchKind::ConditionProducts, ""},
        {"   ", SearchKind::ActiveIngredient, true, true, true, SearchKind::ActiveIngredient, ""},
        {"123", SearchKind::Description, false, false, true, SearchKind::Code, ""},
        {"123456789", SearchKind::Supplier, false, false, true, SearchKind::Code, ""},
        {"1234567890", SearchKind::Description, false, false, true, SearchKind::Barcode, ""},
        {"7891234567895", SearchKind::Description, false, false, true, SearchKind::Barcode, ""},
        {"12A", SearchKind::ActiveIngredient, false, false, true, SearchKind::ActiveIngredient, ""},
        {"#PQUALQUER", SearchKind::Description, false, false, true, SearchKind::OrderItems, ""},
        {"DIPIRONA", SearchKind::Description, false, false, true, SearchKind::Description, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + "|" + QString::number(c.kind)).toStdString());
        const SearchDecision d = decideSearch(c.text, c.kind, c.items, c.fromF5);
        EXPECT_EQ(d.run, c.run);
        EXPECT_EQ(d.message, c.message);
        // The title is only checked where a message is expected.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(d.title, "Pesquisa vazia!");
        }
        if (c.run) {
            EXPECT_EQ(d.kind, c.queryKind);
        }
    }
    // The text is upper-cased and "%" is dropped. Only ASCII letters change case, so "ação"
    // becomes "AçãO".
    EXPECT_EQ(searchBoxText("dipirona 10%"), "DIPIRONA 10");
    EXPECT_EQ(searchBoxText("ação"), "AçãO");
    // With the contains flag on, a description is trimmed and wrapped as "% DIP %"; an active
    // ingredient is only upper-cased.
    EXPECT_EQ(QueryProducts::searchParameter(SearchKind::Description, " dip ", true), "% DIP %");
    EXPECT_EQ(QueryProducts::searchParameter(SearchKind::ActiveIngredient, "dip", true), "DIP");
}

// The "contains" flag is the seventh line left after the lines with the key texts are taken out.
TEST(SearchBox, containsFlagFromParameterLines)
{
    const QStringList seven = {"a", "b", "c", "d", "e", "f", "S"};
    EXPECT_EQ(containsFlagFromLines(seven), "S");
    // Six lines have no seventh line, so the flag falls back to "N"; so does an empty list.
    EXPECT_EQ(containsFlagFromLines(seven.mid(0, 6)), "N");
    // Key lines out, a first line with a key stays.
    EXPECT_EQ(containsFlagFromLines({"XX 01/12/2026", "b", "HR 10", "c", "NAO", "d", "e", "f", "NX1", "S"}), "S");
    // "MAIS" is taken out, which leaves seven lines whose seventh is "S".
    EXPECT_EQ(containsFlagFromLines({"a", "b", "MAIS", "c", "d", "e", "f", "S"}), "S");
    EXPECT_EQ(containsFlagFromLines({}), "N");
}

// Keys of the product grid: the stock and kit rules first (Enter always passes), then Enter/Esc
// by column, and only digits, Backspace and Enter in the quantity column.
TEST(ProductGridKeys, keysByRowAndColumn)
{
    // Both directives at "N" make the stock and kit refusals active for these cases.
    core::TDiretivas d;
    d.ITEM_SEM_ESTQ = "N";
    d.PERMITE_ITEM_KIT_AVULSO = "N";
    ProductRow stocked;
    stocked.ESTOQUE = 5;
    ProductRow empty;
    ProductRow kit;
    kit.ESTOQUE = 5;
    kit.COMPRADO_KIT = "S";
    kit.NOMEKIT = "KIT VERÃO";
    struct Case
    {
        int key;
        QString text;
        const ProductRow* row;
        QString field;
        GridKeyAction action;
        QString caption;
    };
    // A row with no stock drops digits with the caption "Info. estoque", but Enter still reaches
    // the quantity check. In the CODIGO column a digit on a stocked row is typed into the
    // quantity, while a letter passes. F4 and F6 act in either column and on any row.
    const QList<Case> cases = {
        {Qt::Key_5, "5", &empty, "QTDE", GridKeyAction::Drop, "Info. estoque"},
        {Qt::Key_Escape, "", &empty, "QTDE", GridKeyAction::Drop, ""},
        {Qt::Key_Return, "\r", &empty, "QTDE", GridKeyAction::CheckQuantityAndClose, ""},
        {Qt::Key_5, "5", &kit, "QTDE", GridKeyAction::Drop, "Item de kit"},
        {Qt::Key_Return, "\r", &stocked, "DESCRICAO_COMPLETA", GridKeyAction::MoveToQuantity, ""},
        {Qt::Key_Escape, "", &stocked, "QTDE", GridKeyAction::CheckQuantityAndClose, ""},
        {Qt::Key_A, "a", &stocked, "QTDE", GridKeyAction::Drop, ""},
        {Qt::Key_7, "7", &stocked, "QTDE", GridKeyAction::Pass, ""},
        {Qt::Key_Backspace, "\b", &stocked, "QTDE", GridKeyAction::Pass, ""},
        {Qt::Key_A, "a", &stocked, "CODIGO", GridKeyAction::Pass, ""},
        {Qt::Key_4, "4", &stocked, "CODIGO", GridKeyAction::TypeIntoQuantity, ""},
        {Qt::Key_4, "4", &empty, "CODIGO", GridKeyAction::Drop, "Info. estoque"},
        {Qt::Key_F4, "", &stocked, "CODIGO", GridKeyAction::WideSearch, ""},
        {Qt::Key_F6, "", &empty, "QTDE", GridKeyAction::ReferenceSearch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.field + " " + c.text).toStdString());
        const GridKeyResult r = productGridKey(c.key, c.text, c.row, c.field, d);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.caption, c.caption);
    }
    // The kit message puts a '\r' before the kit's name, which it shows in quotes.
    EXPECT_EQ(productGridKey(Qt::Key_5, "5", &kit, "QTDE", d).message, "Item já inserido com o kit:\r- \"KIT VERÃO\"");
    // With ITEM_SEM_ESTQ at "S", the same digit on the row without stock passes.
    d.ITEM_SEM_ESTQ = "S";
    EXPECT_EQ(productGridKey(Qt::Key_5, "5", &empty, "QTDE", d).action, GridKeyAction::Pass);

    // Quantities run from 0 to 999999 and empty text reads as 0. Text over six digits, letters and
    // a sign give no value.
    EXPECT_EQ(quantityFromText("999999"), 999999);
    EXPECT_EQ(quantityFromText(""), 0);
    EXPECT_FALSE(quantityFromText("1000000"));
    EXPECT_FALSE(quantityFromText("12a"));
    EXPECT_FALSE(quantityFromText("-1"));
}

// The supplier list: names cut to 40 characters, a substring test that takes an apostrophe as
// a plain character, a blank text for the whole list, and sorting by either column.
TEST(SupplierList, filtersAndSorts)
{
    auto& data = products_test::ProductDatabase::shared();
    SupplierList list;
    const auto header = data.header();
    list.load(data.db(), data.sessao(), header.customer, header.branch, header.condition, header.term);
    // The total counts only suppliers that have at least one product.
    EXPECT_EQ(list.totalCount(),
              data.scalar("SELECT COUNT(*) FROM FORNECEDOR F WHERE EXISTS (SELECT 1 FROM PRODUTO P WHERE P.COD_FORN = F.COD_FORN)")
                  .toInt());
    ASSERT_GT(list.count(), 3);
    // The loaded list is sorted by DESCRICAO, ascending.
    for (int i = 1; i < list.count(); ++i)
        EXPECT_LE(list.row(i - 1).DESCRICAO, list.row(i).DESCRICAO);

    // setRows replaces the loaded rows with these four, so the filter results below depend only on
    // them.
    list.setRows({{1, "LAB. D'ÁGUA SANTA S.A."}, {2, "MEDLEY & CIA S.A."}, {3, "INDÚSTRIA FARMACÊUTICA PIRAJÁ"},
                  {4, "lab. são lucas"}});
    list.filter("d'Á");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.row(0).COD_FORN, 1);
    list.filter("lab");
    // "lab" matches rows 1 and 4, the lower-case name included.
    EXPECT_EQ(list.count(), 2);
    list.filter("ú");
    EXPECT_EQ(list.count(), 0); // typed accented letters keep their case; the names are upper-cased
    list.filter("  ");
    EXPECT_EQ(list.count(), 4);
    // true sorts in descending order, so code 4 comes first.
    ASSERT_TRUE(list.sortBy("COD_FORN", true));
    EXPECT_EQ(list.row(0).COD_FORN, 4);
    // "RAZAO" is not a sortable column here, so the call returns false.
    EXPECT_FALSE(list.sortBy("RAZAO", false));
}
