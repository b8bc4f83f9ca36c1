// The order window on the demo load: what a search shows of the order's own items, which
// discount an item keeps, and one total for one order on every screen.
#include "../DemoOrderFolder.h"

#include "orders/manager/OrderManager.h"
#include "orders/pricing/PriceMath.h"
#include "orders/products/ProductSearch.h"
#include "orders/products/SearchKinds.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/transmission/OrderTransmission.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/ItemsGridWidgets.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/os/Formats.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"
#include "support/Helper.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using orders::HeaderRow;
using orders::TFrmPedidos;
using platform::os::Money;

namespace {

class OrderDataTest : public ::testing::Test
{
protected:
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    void settle() { testing_support::settle(); }
    QString said() const { return dialogs.texts().join(u'\n'); }

    core::TDiretivas plainDirectives() { return f.plainDirectives(); }

    // DIP products of line 1 that take any quantity, in code order.
    QList<int> dipProducts()
    {
        QList<int> codes;
        for (const QString& code : f.rows("SELECT COD_PROD FROM PRODUTO WHERE COALESCE(MULTIPLO, 1) <= 1 "
                                          "AND COALESCE(CDLINHA, 0) <= 1 AND DESCRICAO STARTING WITH 'DIP' ORDER BY COD_PROD"))
            codes << code.toInt();
        return codes;
    }

    std::unique_ptr<TFrmPedidos> openWindow(const core::TDiretivas& d)
    {
        auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
        if (!w->openOrder(-1))
            return nullptr;
        w->resize(1280, 800);
        w->show();
        w->activateWindow();
        settle();
        testing_support::fillHeaderFromTheKeyboard(*w);
        return w;
    }

    void search(TFrmPedidos& w, const QString& text) { testing_support::searchFromTheKeyboard(w, text); }
    QString descriptionOf(int product)
    {
        return f.scalar(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = %1").arg(product)).left(20).trimmed();
    }
    int rowOf(TFrmPedidos& w, int product) { return testing_support::productRowOf(w, product); }
    // The product found by its description, the grid on its quantity cell.
    bool findProduct(TFrmPedidos& w, int product)
    {
        search(w, descriptionOf(product));
        const int row = rowOf(w, product);
        if (row < 0)
            return false;
        auto& model = w.productWidgets().model();
        w.dbGridProdutos()->setCurrentIndex(model.index(row, model.columnOf(QStringLiteral("QTDE"))));
        settle();
        return true;
    }
    // A quantity entered into the current cell, then Enter: the panel closes and the search box
    // takes the focus, which commits.
    void typeQuantity(TFrmPedidos& w, int quantity)
    {
        QTableView* grid = w.dbGridProdutos();
        grid->setFocus();
        ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), QString::number(quantity), Qt::EditRole));
        settle();
        QTest::keyClick(grid, Qt::Key_Return);
        settle();
    }
    QString item(int product, const QString& columns = QStringLiteral("QTDE"))
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM PEDIDO_ITEM WHERE CD_PROD = %2 AND CD_KIT = -1").arg(columns).arg(product));
    }
    QString decimal(const QString& value)
    {
        return f.scalar(QStringLiteral("SELECT CAST(%1 AS NUMERIC(9,4)) FROM RDB$DATABASE").arg(value));
    }
    // The discount every condition of the demo gives a product, and its own standard discount.
    void setListDiscount(int product, const QString& discount, const QString& standard)
    {
        f.exec(QStringLiteral("DELETE FROM TMP_EXCECOES_PROD_FIL WHERE COD_PROD = %1").arg(product));
        f.exec(QStringLiteral("DELETE FROM TMP_DESC_PROD_CLI WHERE CD_PROD = %1").arg(product));
        f.exec(QStringLiteral("DELETE FROM TMP_COND_PROD WHERE COD_PRODUTO = %1").arg(product));
        for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
            f.exec(QStringLiteral("INSERT INTO TMP_COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG, DESCONTO) VALUES (%1, %2, 0, %3)")
                       .arg(condition).arg(product).arg(discount));
        f.exec(QStringLiteral("UPDATE PRODUTO SET DESCTOPADR = %1 WHERE COD_PROD = %2").arg(standard).arg(product));
    }
    void setTiers(int product, const QString& tiers)
    {
        f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
        if (tiers.isEmpty())
            return;
        for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
            f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2) VALUES (%1, %2, %3)")
                       .arg(condition).arg(product).arg(tiers));
    }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

} // namespace

// The main road with a product already ordered: found again by its description, the list shows
// the quantity the order holds, drawn as a row with a quantity; leaving the list keeps the item
// as it is (nothing written, not even its change time), and a quantity typed over it changes it.
TEST_F(OrderDataTest, AProductAlreadyOrderedIsFoundAgainWithItsQuantityKept)
{
    const int product = dipProducts().first();
    // A branch that applies ST, and a discount that leaves the net price with parts of a cent.
    f.exec("UPDATE FILIAL SET USA_ST = 'S'");
    setListDiscount(product, QStringLiteral("3.33"), QStringLiteral("3.33"));
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    ASSERT_TRUE(findProduct(*w, product)) << said().toStdString();
    typeQuantity(*w, 3);
    ASSERT_EQ(item(product), QStringLiteral("3")) << said().toStdString();
    const QString key = w->session().orderKey();
    // Stamps of long ago, so that a rewrite shows whatever the clock reads.
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET DTULTATU = '2001-02-03 04:05:06' WHERE CD_PROD = %1").arg(product));
    f.exec(QStringLiteral("UPDATE PEDIDO SET DTULTATU = '2001-02-03 04:05:06' WHERE ID = '%1'").arg(key));
    const QString itemStamp = item(product, QStringLiteral("DTULTATU"));
    const QString orderStamp = f.scalar(QStringLiteral("SELECT DTULTATU FROM PEDIDO WHERE ID = '%1'").arg(key));

    // Another search first, so that the list holds other rows; then the product again.
    search(*w, QStringLiteral("ZZZZZ"));
    ASSERT_TRUE(findProduct(*w, product)) << said().toStdString();
    const int row = rowOf(*w, product);
    EXPECT_EQ(w->productSearch().store().row(row).QTDE, 3);
    auto& model = w->productWidgets().model();
    EXPECT_EQ(model.index(row, model.columnOf(QStringLiteral("QTDE"))).data().toInt(), 3);
    EXPECT_EQ(model.index(row, 0).data(Qt::BackgroundRole).value<QColor>(), orders::ProductGridModel::BtnFace);
    for (int other = 0; other < model.rowCount(); ++other) {
        if (other != row) {
            EXPECT_FALSE(model.index(other, 0).data(Qt::BackgroundRole).isValid()) << other;
        }
    }

    // Enter on the row and back to the search box: the item is kept as it was.
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    EXPECT_EQ(item(product), QStringLiteral("3"));
    EXPECT_EQ(item(product, QStringLiteral("DTULTATU")), itemStamp);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT DTULTATU FROM PEDIDO WHERE ID = '%1'").arg(key)), orderStamp);

    // Found by its code as well; a quantity typed over the 3 changes the item.
    search(*w, QString::number(product));
    ASSERT_EQ(rowOf(*w, product), 0) << said().toStdString();
    EXPECT_EQ(w->productSearch().store().row(0).QTDE, 3);
    w->dbGridProdutos()->setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("QTDE"))));
    settle();
    typeQuantity(*w, 2);
    EXPECT_EQ(item(product), QStringLiteral("2"));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM")), QStringLiteral("1"));
    EXPECT_TRUE(said().isEmpty() || said() == QStringLiteral("Pesquisa não encontrou produtos!")) << said().toStdString();
}

// Every search kind shows the quantity the order holds of a product bought on its own; a kit
// item of the same product is not a quantity typed in the list.
TEST_F(OrderDataTest, EverySearchKindShowsTheOrderedQuantity)
{
    const int product = dipProducts().first();
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    const QString key = w->session().orderKey();
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) VALUES ('%1', %2, 3, 10, 0, 0)")
               .arg(key).arg(product));
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, CD_KIT, BONIFICADO) "
                          "VALUES ('%1', %2, 4, 10, 0, 0, 77, 1)").arg(key).arg(product));
    // The product in every list a kind can show.
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO")) {
        f.exec(QStringLiteral("DELETE FROM PROMOCAO WHERE COD_COND = %1 AND COD_PROD = %2").arg(condition).arg(product));
        f.exec(QStringLiteral("INSERT INTO PROMOCAO (COD_COND, COD_PROD, PROMO) VALUES (%1, %2, 1)").arg(condition).arg(product));
        f.exec(QStringLiteral("UPDATE OR INSERT INTO COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG) VALUES (%1, %2, 0) "
                              "MATCHING (COD_COND, COD_PRODUTO, ST_CONFIG)").arg(condition).arg(product));
    }
    setTiers(product, QStringLiteral("50, 60, 1, 2"));
    f.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = '7890000012345', PRINCIPIO = 'DIPIRONATESTE', REFERENCIA = 'REFTESTE' "
                          "WHERE COD_PROD = %1").arg(product));
    const QString supplier = f.scalar(QStringLiteral("SELECT F.RAZAO FROM FORNECEDOR F JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN "
                                                     "WHERE P.COD_PROD = %1").arg(product));
    const struct
    {
        int kind;
        QString text;
    } cases[] = {
        {orders::SearchKind::Description, descriptionOf(product)},
        {0, QString::number(product)},
        {-13, QStringLiteral("7890000012345")},
        {orders::SearchKind::OrderItems, QString()},
        {2000, supplier},
        {orders::SearchKind::Promotion, QStringLiteral("###")},
        {3000, QStringLiteral("DIPIRONATESTE")},
        {4000, QStringLiteral("REFTESTE")},
        {500000, QStringLiteral("###")},
        {-14, QStringLiteral("###")},
    };
    auto& query = w->productSearch().query();
    query.setHeader(w->productSearch().header());
    for (const auto& c : cases) {
        query.run(c.kind, c.text);
        const int row = rowOf(*w, product);
        ASSERT_GE(row, 0) << c.kind;
        EXPECT_EQ(w->productSearch().store().row(row).QTDE, 3) << c.kind;
    }
}

// In units of sale (TIPO_UNID_PROD "M") the unit row of the ordered item carries its quantity,
// the product's other unit rows none, and the unit list knows the product at once: its other
// rows take no quantity.
TEST_F(OrderDataTest, UnitModeSeedsTheUnitListFromTheOrderedItems)
{
    const int product = dipProducts().first();
    f.exec("UPDATE PARAM_PE SET TIPO_UNID_PROD = 'M'");
    f.exec(QStringLiteral("DELETE FROM PRODUTO_UNIDADE WHERE COD_PROD = %1").arg(product));
    f.exec(QStringLiteral("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'UN', 1, 'S')").arg(product));
    f.exec(QStringLiteral("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'CX', 12, 'N')").arg(product));
    core::TDiretivas d = plainDirectives();
    d.TIPO_UNID_PROD = QStringLiteral("M");
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
                          "VALUES ('%1', %2, 2, 10, 0, 0, 'CX')").arg(w->session().orderKey()).arg(product));
    search(*w, descriptionOf(product));
    const auto& store = w->productSearch().store();
    int units = 0;
    auto& model = w->productWidgets().model();
    for (int i = 0; i < store.count(); ++i) {
        if (store.row(i).CODIGO.trimmed().toInt() != product)
            continue;
        ++units;
        const bool box = store.row(i).VENDA == u"CX";
        EXPECT_EQ(store.row(i).QTDE, box ? 2 : 0) << store.row(i).VENDA.toStdString();
        const QModelIndex cell = model.index(i, model.columnOf(QStringLiteral("QTDE")));
        EXPECT_EQ(bool(model.flags(cell) & Qt::ItemIsEditable), box) << store.row(i).VENDA.toStdString();
    }
    EXPECT_EQ(units, 2) << said().toStdString();
    ASSERT_EQ(w->productSearch().query().unitList().size(), 1u);
    EXPECT_EQ(w->productSearch().query().unitList().front().CODIGO.trimmed().toInt(), product);
    EXPECT_EQ(w->productSearch().query().unitList().front().UNIDADE, QStringLiteral("CX"));
}

// The discount an item stores is the one the list showed: a tier counts only above the list's
// discount (a tier below it is neither shown nor applied), a tier above it applies from its
// quantity on, a click on a filter reprices nothing, and an edit of the quantity in the items
// grid keeps the list's discount of a product without tiers.
TEST_F(OrderDataTest, TheStoredDiscountIsTheOneTheListShowed)
{
    const QList<int> dip = dipProducts();
    ASSERT_GE(dip.size(), 2);
    f.exec("UPDATE PRODUTO SET QTDE_MAX = 0");
    // Like DIPIRONA: 5,76 % in the list, tiers 6 -> 2,87 and 12 -> 4,76, its own standard below.
    const int below = dip[0];
    setListDiscount(below, QStringLiteral("5.76"), QStringLiteral("1"));
    setTiers(below, QStringLiteral("6, 12, 2.87, 4.76"));
    // The same tiers over 2 % in the list, and the product on promotion.
    const int above = dip[1];
    setListDiscount(above, QStringLiteral("2"), QStringLiteral("1"));
    setTiers(above, QStringLiteral("6, 12, 2.87, 4.76"));
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO")) {
        f.exec(QStringLiteral("DELETE FROM PROMOCAO WHERE COD_COND = %1 AND COD_PROD = %2").arg(condition).arg(above));
        f.exec(QStringLiteral("INSERT INTO PROMOCAO (COD_COND, COD_PROD, PROMO) VALUES (%1, %2, 1)").arg(condition).arg(above));
    }
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    auto* strip = w->findChild<QWidget*>("grdpnlprogressgrdpnlprogr1");
    ASSERT_TRUE(strip);

    ASSERT_TRUE(findProduct(*w, below)) << said().toStdString();
    EXPECT_EQ(w->productSearch().store().currentRow()->DESCONTO, Money::fromUnits(57600));
    EXPECT_FALSE(strip->isVisible()) << "no tier is above the list's discount";
    typeQuantity(*w, 12);
    EXPECT_EQ(item(below, QStringLiteral("DESCONTO")), decimal(QStringLiteral("5.76"))) << said().toStdString();

    ASSERT_TRUE(findProduct(*w, above)) << said().toStdString();
    EXPECT_TRUE(strip->isVisible());
    typeQuantity(*w, 12);
    EXPECT_EQ(item(above, QStringLiteral("DESCONTO")), decimal(QStringLiteral("4.76"))) << said().toStdString();
    // A stamp of long ago, so that a rewrite shows whatever the clock reads.
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET DTULTATU = '2001-02-03 04:05:06' WHERE CD_PROD IN (%1, %2)").arg(above).arg(below));
    const QString stamp = item(above, QStringLiteral("DTULTATU"));
    const QString belowStamp = item(below, QStringLiteral("DTULTATU"));

    // The promotions filter lists the product with its quantity and its tier; back in the search
    // box nothing is written.
    auto* filters = w->findChild<orders::ProductFilterPanel*>();
    ASSERT_TRUE(filters);
    QRadioButton* promotions = filters->radio(orders::SearchKind::Promotion);
    ASSERT_TRUE(promotions && promotions->isVisible());
    QTest::mousePress(promotions, Qt::LeftButton);
    QTest::mouseRelease(promotions, Qt::LeftButton);
    settle();
    const int row = rowOf(*w, above);
    ASSERT_GE(row, 0) << said().toStdString();
    EXPECT_EQ(w->productSearch().store().row(row).QTDE, 12);
    EXPECT_EQ(w->productSearch().store().row(row).DESCONTO, Money::fromUnits(47600));
    QApplication::setActiveWindow(w.get());
    w->EdConsulta()->setFocus();
    settle();
    EXPECT_EQ(item(above, QStringLiteral("DESCONTO")), decimal(QStringLiteral("4.76")));
    EXPECT_EQ(item(below, QStringLiteral("DESCONTO")), decimal(QStringLiteral("5.76")));
    EXPECT_EQ(item(above, QStringLiteral("DTULTATU")), stamp) << "the item was written again";
    EXPECT_EQ(item(below, QStringLiteral("DTULTATU")), belowStamp) << "the item was written again";
    EXPECT_TRUE(said().isEmpty()) << said().toStdString();
}

// An item that reached a tier is listed with that tier's discount, tiers of the product query
// (TIPO_PROGR "P") or loaded per product ("F") alike: leaving the list writes nothing, and
// another term reprices the item keeping its tier.
TEST_F(OrderDataTest, AnOrderedQuantityKeepsItsTierInTheListAndThroughANewTerm)
{
    const int product = dipProducts().first();
    f.exec("UPDATE PRODUTO SET QTDE_MAX = 0");
    setListDiscount(product, QStringLiteral("2"), QStringLiteral("1"));
    setTiers(product, QStringLiteral("6, 12, 2.87, 4.76"));
    for (const char* mode : {"P", "F"}) {
        SCOPED_TRACE(mode);
        f.exec("DELETE FROM PEDIDO_ITEM");
        core::TDiretivas d = plainDirectives();
        d.TIPO_PROGR = QLatin1String(mode);
        // The term's own price, without the demo's term promotion laid over it.
        d.RECALCULA_PRECO_PRAZO = QStringLiteral("N");
        auto w = openWindow(d);
        ASSERT_TRUE(w);
        orders::OrderSession& s = w->session();
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) "
                              "VALUES ('%1', %2, 12, 10, 4.76, 0)").arg(s.orderKey()).arg(product));
        s.items().reopen(s.orderKey());
        ASSERT_TRUE(findProduct(*w, product)) << said().toStdString();
        const orders::ProductRow row = *w->productSearch().store().currentRow();
        EXPECT_EQ(row.QTDE, 12);
        EXPECT_EQ(row.DESCONTO, Money::fromUnits(47600));
        f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET DTULTATU = '2001-02-03 04:05:06' WHERE CD_PROD = %1").arg(product));
        const QString stamp = item(product, QStringLiteral("DTULTATU"));
        w->dbGridProdutos()->setFocus();
        QTest::keyClick(w->dbGridProdutos(), Qt::Key_Return);
        settle();
        ASSERT_TRUE(w->EdConsulta()->hasFocus());
        w->EdConsultaEnter();
        EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE, PRECO, DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)),
                  QStringList{QStringLiteral("12|10|") + decimal(QStringLiteral("4.76"))});
        EXPECT_EQ(item(product, QStringLiteral("DTULTATU")), stamp);

        // Another term: the price follows it, the discount stays the tier's.
        std::optional<int> other;
        auto& terms = s.list(HeaderRow::Term);
        for (terms.first(); !terms.eof() && !other; terms.next()) {
            const int id = int(terms.fieldByName(QStringLiteral("ID_PZ")).asInteger());
            if (id != s.rowValue(HeaderRow::Term).value_or(id))
                other = id;
        }
        ASSERT_TRUE(other) << "the demo condition has one term only";
        s.chooseTerm(*other);
        s.termExit(false);
        settle();
        EXPECT_EQ(item(product, QStringLiteral("DESCONTO")), decimal(QStringLiteral("4.76"))) << said().toStdString();
        EXPECT_EQ(item(product, QStringLiteral("PRECO")),
                  decimal(w->productSearch().store().currentRow() ? w->productSearch().store().currentRow()->PRECO.toPlainString()
                                                                   : QStringLiteral("0")));
        EXPECT_TRUE(said().isEmpty()) << said().toStdString();
    }
}

// Like ESCOPOLAMINA: 1,69 % in the list, no tiers, a standard discount of its own of 2,51 %:
// 5 typed and then 8 in the items grid keep 1,69 %.
TEST_F(OrderDataTest, AnItemsGridEditKeepsTheListsDiscount)
{
    const int product = dipProducts().first();
    f.exec("UPDATE PRODUTO SET QTDE_MAX = 0");
    setListDiscount(product, QStringLiteral("1.69"), QStringLiteral("2.51"));
    setTiers(product, QString());
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    ASSERT_TRUE(findProduct(*w, product)) << said().toStdString();
    typeQuantity(*w, 5);
    EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE, DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)),
              QStringList{QStringLiteral("5|") + decimal(QStringLiteral("1.69"))});

    QTableView* grid = w->dbGridItens();
    grid->setFocus(Qt::MouseFocusReason);
    settle();
    auto& items = w->itemsGrid().model();
    grid->setCurrentIndex(items.index(0, items.columnOf(QStringLiteral("QTDE"))));
    QTest::keyClick(grid, Qt::Key_8);
    settle();
    QLineEdit* editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE, DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)),
              QStringList{QStringLiteral("8|") + decimal(QStringLiteral("1.69"))})
        << said().toStdString();
}

namespace {

Money moneyText(QString text)
{
    text = text.trimmed();
    text.remove(QStringLiteral("R$"));
    text = text.trimmed();
    text.remove(u'.');
    text.replace(u',', u'.');
    return Money::parsePlain(text).value_or(Money::fromInteger(-1));
}

} // namespace

// One order, one total: the footer, the items' subtotals, the instalments, the order manager's
// list and the minimum check all count each item as its quantity times the net unit price cut
// to cents plus the ST cut to cents.
TEST_F(OrderDataTest, OneOrderHasOneTotalOnEveryScreen)
{
    f.exec("UPDATE FILIAL SET USA_ST = 'S'");
    core::TDiretivas d = plainDirectives();
    d.EXIBE_PARCELAS = QStringLiteral("S");
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->session().BranchUsesST);
    const QString key = w->session().orderKey();
    const QStringList products = f.rows("SELECT FIRST 3 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    ASSERT_EQ(products.size(), 3);
    // 7 x (9,66 + 0,45) + 9 x (23,45 + 1,11) + 11 x (4,85 + 0,03) = 70,77 + 221,04 + 53,68.
    const char* values[] = {"7, 10.00, 3.33, 0.4567", "9, 23.45, 0, 1.1199", "11, 5.55, 12.5, 0.0399"};
    for (int i = 0; i < 3; ++i)
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) VALUES ('%1', %2, %3)")
                   .arg(key, products[i], QLatin1String(values[i])));
    w->EdConsultaEnter();
    settle();
    const Money total = Money::parsePlain(QStringLiteral("345.49")).value();
    const Money withoutST = Money::parsePlain(QStringLiteral("332.02")).value();

    EXPECT_EQ(moneyText(w->label("lblTotalST")->text().section(u':', 1)), total) << w->label("lblTotalST")->text().toStdString();
    EXPECT_EQ(moneyText(w->label("lblTotal")->text().section(u':', 1)), withoutST) << w->label("lblTotal")->text().toStdString();
    auto& items = w->itemsGrid().model();
    ASSERT_EQ(items.rowCount(), 3);
    Money subtotals;
    for (int r = 0; r < 3; ++r)
        subtotals += moneyText(items.index(r, items.columnOf(QStringLiteral("SUBTOTAL"))).data().toString());
    EXPECT_EQ(subtotals, total);
    ASSERT_GT(w->lstpz()->count(), 0);
    Money instalments;
    for (int i = 0; i < w->lstpz()->count(); ++i)
        instalments += moneyText(w->lstpz()->item(i)->text().section(QStringLiteral("R$"), 1));
    EXPECT_EQ(instalments, total);
    orders::OrderManager manager(f.db(), f.sessao(), d);
    bool listed = false;
    for (const orders::OrderListRow& row : manager.list()) {
        if (row.order.ID.trimmed() != key)
            continue;
        listed = true;
        EXPECT_EQ(row.PRECO_TOTAL, total);
        EXPECT_EQ(row.TOTAL_SEM_ST, withoutST);
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(said().isEmpty()) << said().toStdString();
}

// A kit's free item of a line with a minimum opens no minimum of that line: "Exportar" takes the
// order. Line minimums count where the order is split by line, for lines holding value.
TEST_F(OrderDataTest, AFreeKitItemOpensNoLineMinimum)
{
    f.exec("UPDATE FATURAMENTO SET MINIMO = 0, DESATIVA_MINIMO_LINHA = 'N'");
    f.exec("UPDATE COND_PRAZO SET MINIMO = 0, MINIMO_LINHA1 = NULL, MINIMO_LINHA2 = NULL");
    f.exec("UPDATE LINHA SET MINIMO = 70");
    f.exec("DELETE FROM LINHA_FILIAL");
    const QString paid = f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE COALESCE(CDLINHA, 0) <= 1 ORDER BY COD_PROD");
    const QString line = f.scalar("SELECT FIRST 1 CDLINHA FROM LINHA WHERE CDLINHA > 1 ORDER BY CDLINHA");
    ASSERT_FALSE(line.isEmpty());
    const QString free = f.scalar(QStringLiteral("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE CDLINHA = %1 ORDER BY COD_PROD").arg(line));
    ASSERT_FALSE(free.isEmpty());
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    const QString key = w->session().orderKey();
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) VALUES ('%1', %2, 10, 10, 0, 0)")
               .arg(key, paid));
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, CD_KIT, BONIFICADO) "
                          "VALUES ('%1', %2, 1, 5, 100, 0, 77, 1)").arg(key, free));
    w->EdConsultaEnter();
    settle();
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton9"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(said().isEmpty()) << said().toStdString();
    EXPECT_TRUE(w->session().ExportRequested);

    // Split by line: the free item's line still has no minimum; a line with value below its
    // minimum is named.
    f.exec("UPDATE PARAM_PE SET SEPARA_LINHA = 'S', PRAZO_LINHA = 'N'");
    EXPECT_TRUE(orders::CheckExportMinimum(f.db(), f.sessao(), key)) << said().toStdString();
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET CD_KIT = -1, BONIFICADO = 0, QTDE = 3, DESCONTO = 0 WHERE CD_PROD = %1").arg(free));
    EXPECT_FALSE(orders::CheckExportMinimum(f.db(), f.sessao(), key));
    ASSERT_EQ(dialogs.texts().size(), 1);
    const QString name = f.scalar(QStringLiteral("SELECT TRIM(NOME) FROM LINHA WHERE CDLINHA = %1").arg(line));
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("Para a linha \"%1\"").arg(name))) << said().toStdString();

    // Line minimums of the term (PRAZO_LINHA): the footer's minimums of lines 1 and 2, none for
    // the others; the term without them sets none.
    f.exec("UPDATE PARAM_PE SET PRAZO_LINHA = 'S'");
    EXPECT_TRUE(orders::CheckExportMinimum(f.db(), f.sessao(), key)) << said().toStdString();
    f.exec(QStringLiteral("UPDATE COND_PRAZO SET MINIMO_LINHA1 = 50, MINIMO_LINHA2 = 50"));
    const bool refused = !orders::CheckExportMinimum(f.db(), f.sessao(), key);
    EXPECT_EQ(refused, line.toInt() == 2) << said().toStdString();
}

// For scripts/screenshots.sh: the window with an ordered product found again by its description,
// saved as the picture TESSORA_SCREENSHOT.
TESSORA_HELPER_F(OrderDataTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT");
    ASSERT_FALSE(target.isEmpty());
    const int product = dipProducts().first();
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    w->resize(1366, 768);
    ASSERT_TRUE(findProduct(*w, product));
    typeQuantity(*w, 3);
    search(*w, QStringLiteral("DIP"));
    w->grab().save(target);
}
