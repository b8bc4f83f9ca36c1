#include "../DemoOrderFolder.h"

#include <QDir>
#include "core/cipher/PriceCipher.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/manager/OrderManager.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/config/ProgramPaths.h"
#include "platform/os/Settings.h"

#include "orders/window/HeaderLookup.h"
#include "orders/window/OrderDialogs.h"
#include "orders/window/TFrmPedidos.h"
#include "orders/window/ItemsGridWidgets.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricingui/InvalidQuantityDialog.h"
#include "platform/os/Formats.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"
#include "support/ShippedCipher.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using orders::HeaderRow;
using orders::TFrmPedidos;

namespace {

class TFrmPedidosTest : public ::testing::Test
{
protected:
    // The alert of due documents is a modal dialog of its own at the window's start.
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }
    std::unique_ptr<TFrmPedidos> openWindow(int number = -1)
    {
        auto window = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), f.directives());
        if (!window->openOrder(number))
            return nullptr;
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        return window;
    }
    void settle() { testing_support::settle(); }
    void fillHeaderFromTheKeyboard(TFrmPedidos& w) { testing_support::fillHeaderFromTheKeyboard(w); }
    void pickFromList(orders::HeaderLookup* lookup, int steps = 1) { testing_support::pickFromList(lookup, steps); }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

TEST_F(TFrmPedidosTest, TheWholeHeaderIsFilledFromTheKeyboardInItsOrder)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessora - Digitação de pedidos"));
    settle();
    auto* customer = w->lookup(HeaderRow::Customer);
    ASSERT_TRUE(customer->hasFocus());
    EXPECT_FALSE(w->lookup(HeaderRow::Branch)->isEnabled());

    QTest::keyClick(customer, Qt::Key_Down); // the first customer
    QTest::keyClick(customer, Qt::Key_Return);
    settle();
    auto* branch = w->lookup(HeaderRow::Branch);
    ASSERT_TRUE(branch->isEnabled());
    // Its list drops down at once.
    ASSERT_TRUE(branch->view()->isVisible());
    pickFromList(branch);
    QTest::keyClick(branch, Qt::Key_Return);
    settle();
    auto* condition = w->lookup(HeaderRow::Condition);
    ASSERT_TRUE(condition->view()->isVisible());
    pickFromList(condition);
    QTest::keyClick(condition, Qt::Key_Return);
    settle();
    auto* term = w->lookup(HeaderRow::Term);
    ASSERT_TRUE(term->hasFocus());
    EXPECT_FALSE(term->currentText().isEmpty()); // the condition's first term comes preselected
    QTest::keyClick(term, Qt::Key_Return);
    settle();
    EXPECT_TRUE(w->EdConsulta()->hasFocus());

    orders::OrderSession& s = w->session();
    EXPECT_TRUE(s.rowValue(HeaderRow::Customer).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Branch).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Condition).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Term).has_value());
    EXPECT_FALSE(w->ValidateHeader(true));
    EXPECT_TRUE(w->label("lblLimite")->text().startsWith(QStringLiteral("Limite R$: ")));
    // The term's instalments, of an order without items yet.
    EXPECT_GT(w->lstpz()->count(), 0);
    EXPECT_EQ(w->label("panNrPedido")->text(), QStringLiteral("Pedido Nr.00000001"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

TEST_F(TFrmPedidosTest, AMessageBoxOrAPopupListRunsNoExitLogic)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    auto* customer = w->lookup(HeaderRow::Customer);
    ASSERT_TRUE(customer->hasFocus());

    // A real message box over the window takes the focus and gives it back.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    QMessageBox box(QMessageBox::Information, "x", "y", QMessageBox::Ok, w.get());
    QTimer::singleShot(10, &box, &QMessageBox::accept);
    box.exec();
    settle();
    // The customer list drops down and closes.
    customer->showPopup();
    settle();
    customer->hidePopup();
    settle();
    EXPECT_EQ(w->exitCount(), 0);
    QApplication::setActiveWindow(w.get());
    settle();
    ASSERT_TRUE(customer->hasFocus());

    // Moving to another control of the window is an exit.
    w->EdConsulta()->setFocus();
    settle();
    EXPECT_EQ(w->exitCount(), 1);
}

TEST_F(TFrmPedidosTest, ABrokenScreenTextFileIsReportedOnceAndTheWindowStillWorks)
{
    f.folder().write("receber/tudo/paramTessora.ini", "{\"PARAMS\": [ {\"LBLMINIMO\": ");
    {
        auto w = openWindow();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->lookup(HeaderRow::Customer)->isEnabled());
        EXPECT_GT(w->lookup(HeaderRow::Customer)->count(), 0);
        EXPECT_EQ(w->label("lblMinimo")->toolTip(), QStringLiteral(" Mínimo s/ ST: R$ "));
    }
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("paramTessora.ini")));
    {
        auto again = openWindow();
        ASSERT_TRUE(again);
    }
    EXPECT_EQ(dialogs.texts().size(), 1);

    // A good file names the minimum's prefix and the columns.
    f.folder().write("receber/tudo/paramTessora.ini",
                     "{\"PARAMS\": [{\"LBLMINIMO\": [{\"CAP\": \" M#237;n. pedido: \"}]},"
                     "{\"dbGridItens\": [{\"DESCRICAO\": \"Produto\"}]}]}");
    auto w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->label("lblMinimo")->toolTip(), QStringLiteral(" Mín. pedido: "));
    EXPECT_EQ(w->dbGridItens()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Produto"));
}

TEST_F(TFrmPedidosTest, F8StoresTheInvoiceRemarkWithTheOrder)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    const QString key = w->session().orderKey();
    w->ShowRemarks([](orders::Tfrmobservacao& dialog) {
        EXPECT_FALSE(dialog.edtONSENT()->isEnabled());
        EXPECT_EQ(dialog.edtOBSNFE()->maxLength(), 20);
        dialog.edtOBSNFE()->setText(QStringLiteral("  urgente  "));
        return int(QDialog::Accepted);
    });
    // An order with an item stays when the window closes, with its remark.
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO) VALUES ('%1', 1, 1, 1)").arg(key));
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    EXPECT_EQ(f.rows("SELECT OBSNFE FROM PEDIDO"), QStringList{"urgente"});
}

TEST_F(TFrmPedidosTest, TheWaitBoxDimsTheWindowWithAChildMask)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->ShowWaitBox(false, true, QStringLiteral("Recalculando..."));
    ASSERT_TRUE(w->mask());
    EXPECT_EQ(w->mask()->parentWidget(), w.get());
    EXPECT_FALSE(w->mask()->isWindow());
    EXPECT_EQ(w->mask()->geometry(), w->rect());
    ASSERT_TRUE(w->waitBox());
    EXPECT_EQ(w->waitBox()->findChild<QLabel*>("panInfoLoading")->text(), QStringLiteral("Recalculando..."));
    w->ShowWaitBox(true, false, {});
    EXPECT_FALSE(w->mask());
    EXPECT_FALSE(w->waitBox());
}

TEST_F(TFrmPedidosTest, ExportWithoutItemsKeepsTheWindowOpen)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton9"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Operação cancelada.\rO pedido nº: 00000001, não possui ítem selecionado."));
    // Leaving it removes the empty order.
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    EXPECT_TRUE(f.rows("SELECT ID FROM PEDIDO").isEmpty());
}

TEST_F(TFrmPedidosTest, ExportBelowTheMinimumKeepsTheWindowOpen)
{
    // The demo load blocks orders below their minimum (BLK_PED_INF_MIN "S").
    auto w = openWindow();
    ASSERT_TRUE(w);
    orders::OrderSession& s = w->session();
    chooseDemoHeader(s);
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) "
                          "VALUES ('%1', 1, 1, 1, 0, 0)").arg(s.orderKey()));
    // The commit that brought the item wrote the header the minimum belongs to.
    w->EdConsultaEnter();
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton9"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(s.ExportRequested);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("não atingiu o valor mínimo")))
        << dialogs.texts().first().toStdString();
}

// A click on "Sair" with the mouse over it runs no exit of the header lookup that had the focus.
TEST_F(TFrmPedidosTest, LeavingByTheMouseRunsNoExitCheck)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    ASSERT_TRUE(w->lookup(HeaderRow::Customer)->hasFocus());
    auto* leave = w->findChild<QPushButton*>("cxButton1");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(leave, &enter);
    QTest::mouseClick(leave, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->exitCount(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Not a check: with TESSORA_SCREENSHOT set, the window on the demo load is saved as a picture.
TEST_F(TFrmPedidosTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->session().chooseCustomer(10003);
    w->session().customerExit();
    w->session().chooseBranch(f.scalar("SELECT FIRST 1 COD_FIL FROM CLIENTE_FILIAL WHERE COD_CLI = 10003").toInt());
    w->session().branchExit();
    w->session().chooseCondition(1);
    w->session().conditionExit();
    w->lookup(HeaderRow::Condition)->setFocus();
    w->EdConsulta()->setFocus();
    settle();
    w->grab().save(target);
}

} // namespace

// With the header filled, a text typed into the search box and Enter open the product panel on
// the priced products of the demo load, with the grid in the focus.
TEST_F(TFrmPedidosTest, TheSearchBoxFindsProductsIntoTheProductGrid)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    ASSERT_TRUE(w->EdConsulta()->hasFocus());

    QTest::keyClicks(w->EdConsulta(), "dip%");
    EXPECT_EQ(w->EdConsulta()->text(), QStringLiteral("DIP"));
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(w->PinsereProd()->isVisible()) << dialogs.texts().join(u'\n').toStdString();
    const auto& store = w->productSearch().store();
    ASSERT_GT(store.count(), 0);
    for (int i = 0; i < store.count(); ++i) {
        EXPECT_TRUE(store.row(i).DESCRICAO.startsWith(QStringLiteral("DIP")));
        EXPECT_GT(store.row(i).PRECO, platform::os::Money());
    }
    EXPECT_EQ(w->dbGridProdutos()->model()->rowCount(), store.count());
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}


TEST_F(TFrmPedidosTest, TypedQuantitiesBecomeItemsAndTheOrderManagerWritesThemIntoTheOrderFile)
{
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    settle();
    fillHeaderFromTheKeyboard(*w);
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(w->dbGridProdutos()->hasFocus()) << dialogs.texts().join(u'\n').toStdString();

    auto* model = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
    ASSERT_TRUE(model);
    const int quantity = model->columnOf(QStringLiteral("QTDE"));
    ASSERT_GE(quantity, 0);
    ASSERT_TRUE(model->setData(model->index(0, quantity), 1, Qt::EditRole)) << dialogs.texts().join(u'\n').toStdString();
    w->EdConsulta()->setFocus();
    settle();

    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("1")) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE CPRECO IS NOT NULL OR PRECO > 0"), QStringLiteral("1"));

    // The main road on: the order manager marks it and writes the order JSON file of the
    // standard program, which holds the order and its item once.
    const QString key = w->session().orderKey();
    const QString product = f.scalar("SELECT CD_PROD FROM PEDIDO_ITEM");
    w.reset();
    settle();
    QDir().mkpath(f.folder().file("enviar"));
    core::TDiretivas directives = f.directives();
    directives.BLK_PED_INF_MIN = "N";
    exchange::TConfigCon config;
    exchange::PathConfig paths;
    orders::OrderManager manager(f.db(), f.sessao(), directives);
    QVector<orders::TransmitRow> rows;
    for (const orders::OrderListRow& row : manager.list())
        rows.push_back(row.order);
    ASSERT_EQ(rows.size(), 1);
    rows[0].ENVIADO = "1";
    dialogs.answer(platform::ui::Answer::No);
    orders::OrderTransmission(f.db(), f.sessao(), directives, directives, config, paths, {}).Button1Click(rows);
    const QByteArray json = f.folder().read("enviar/PEDIDO.JSON");
    EXPECT_EQ(json.count("NRPEDCLI"), 1) << json.toStdString();
    EXPECT_TRUE(json.contains("\"NRPEDCLI\":\"" + key.toLatin1() + "\"\r\n")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"CDPROD\":\"" + product.toLatin1() + "\"\r\n,\"QTDE\":\"1\"\r\n")) << json.toStdString();
}

// The basket: quantities typed in the product list become items as soon as the items grid takes
// the focus; a quantity typed there is written when Enter posts it; a quantity backspaced to
// empty removes the item only when posted; Delete removes an item at once.
TEST_F(TFrmPedidosTest, TheItemsGridEditsAndRemovesTheOrdersItems)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    settle();
    fillHeaderFromTheKeyboard(*w);
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    auto* products = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
    ASSERT_TRUE(products);
    ASSERT_GE(products->rowCount(), 2) << dialogs.texts().join(u'\n').toStdString();
    const int typed = products->columnOf(QStringLiteral("QTDE"));
    ASSERT_TRUE(products->setData(products->index(0, typed), 1, Qt::EditRole));
    ASSERT_TRUE(products->setData(products->index(1, typed), 2, Qt::EditRole));

    QTableView* grid = w->dbGridItens();
    grid->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("2")) << dialogs.texts().join(u'\n').toStdString();
    ASSERT_EQ(grid->model()->rowCount(), 2);

    auto* items = &w->itemsGrid().model();
    const int quantity = items->columnOf(QStringLiteral("QTDE"));
    ASSERT_GE(quantity, 0);
    grid->setCurrentIndex(items->index(0, quantity));
    const QString product = items->index(0, items->columnOf(QStringLiteral("CD_PROD"))).data().toString();
    const QString sql = QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product);
    const QString price = f.scalar(QStringLiteral("SELECT CPRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product));

    // Typing opens the cell; Enter posts it and gives the search box the focus.
    QTest::keyClick(grid, Qt::Key_4);
    settle();
    QLineEdit* editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_2);
    QTest::keyClick(editor, Qt::Key_A); // refused
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    editor->insert(QStringLiteral("x9999999")); // pasted: refused whole
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    EXPECT_EQ(f.scalar(sql), QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42")) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT CPRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), price);
    EXPECT_TRUE(w->EdConsulta()->hasFocus());
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    EXPECT_EQ(w->productSearch().store().twinCount(), 0);

    // Backspaced to empty: nothing goes until the edit is posted; Esc keeps the item.
    auto row = [&] {
        for (int r = 0; r < items->rowCount(); ++r)
            if (items->index(r, items->columnOf(QStringLiteral("CD_PROD"))).data().toString() == product)
                return r;
        return -1;
    };
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(items->index(row(), quantity));
    QTest::keyClick(grid, Qt::Key_F2);
    settle();
    editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42"));
    EXPECT_EQ(items->index(row(), quantity).data().toString(), QStringLiteral("0"));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42"));
    EXPECT_EQ(items->index(row(), quantity).data().toString(), QStringLiteral("42"));

    grid->setCurrentIndex(items->index(row(), quantity));
    QTest::keyClick(grid, Qt::Key_F2);
    settle();
    editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.scalar(sql), QString());
    ASSERT_EQ(grid->model()->rowCount(), 1);

    // Delete removes the other item at once.
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(items->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete);
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    // The order row stays until the window closes, which removes the order without items.
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("1"));
    w.reset();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("0"));
}
// --- pricing in the order window ---------------------------------------------------------------------------

namespace {

// Answers every "Quantidade inválida!" dialog the window opens, keeping what each one said.
class RefusalAnswers : public QObject
{
public:
    RefusalAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<orders::pricing::InvalidQuantityDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen << dialog->productLabel()->text() + u'|' + dialog->messageLabel()->text() + u'|'
                        + dialog->typedLabel()->text();
            dialog->accept();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};

class OrderWindowPricingTest : public TFrmPedidosTest
{
protected:
    // Header from the keyboard, then a search by the product's description: the grid on the
    // product's row, in its quantity column.
    std::unique_ptr<TFrmPedidos> windowOnProduct(int product, const core::TDiretivas& directives)
    {
        auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), directives);
        if (!w->openOrder(-1))
            return nullptr;
        w->resize(1280, 800);
        w->show();
        w->activateWindow();
        settle();
        fillHeaderFromTheKeyboard(*w);
        const QString description = f.scalar(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = %1").arg(product));
        QTest::keyClicks(w->EdConsulta(), description.left(20).trimmed());
        QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
        settle();
        const auto& store = w->productSearch().store();
        int row = -1;
        for (int i = 0; i < store.count(); ++i)
            if (store.row(i).CODIGO.trimmed().toInt() == product)
                row = i;
        if (row < 0)
            return nullptr;
        auto* model = &w->productWidgets().model();
        w->dbGridProdutos()->setCurrentIndex(model->index(row, model->columnOf(QStringLiteral("QTDE"))));
        settle();
        return w;
    }
    // A quantity entered into the current cell (as the quantity editor hands it to the grid's
    // model), then Enter in the grid: the quantity rules, and the panel closes when they pass.
    void typeQuantity(TFrmPedidos& w, const QString& quantity)
    {
        QTableView* grid = w.dbGridProdutos();
        grid->setFocus();
        ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), quantity, Qt::EditRole));
        settle();
        QTest::keyClick(grid, Qt::Key_Return);
        settle();
    }
    const orders::ProductRow& currentRow(TFrmPedidos& w) { return *w.productSearch().store().currentRow(); }
    // A product of the demo load that takes any quantity (no pack multiple, no maximum, stock).
    int plainProduct()
    {
        // Line 1: without the split by line, the totals count lines 0 and 1 only.
        return f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE COALESCE(MULTIPLO, 1) <= 1 "
                        "AND COALESCE(CDLINHA, 0) <= 1 AND DESCRICAO STARTING WITH 'DIP' ORDER BY COD_PROD")
            .toInt();
    }
    // The demo's directives with plain prices, products without stock allowed and no limit per
    // product (the demo's limits are drawn at random).
    core::TDiretivas plainDirectives()
    {
        core::TDiretivas d = f.directives();
        d.CPT = QStringLiteral("NULL");
        d.ITEM_SEM_ESTQ = QStringLiteral("S");
        d.REGRA_LIMITE_PROD_VENDA = QStringLiteral("N");
        return d;
    }
};

} // namespace

// A typed quantity, committed when the search box takes the focus back, is in the footer's
// total to the cent, in the counts of the dates list, and stamps the order's change time.
TEST_F(OrderWindowPricingTest, ATypedQuantityReachesTheFooterTotalAndStampsTheOrder)
{
    const int product = plainProduct();
    ASSERT_GT(product, 0);
    const core::TDiretivas d = plainDirectives();
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));

    typeQuantity(*w, QStringLiteral("7"));
    const orders::ProductRow row = currentRow(*w);
    ASSERT_EQ(row.QTDE, 7) << dialogs.texts().join(u'\n').toStdString();
    // The panel closed on Enter and the search box took the focus: the quantity is an item.
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("7"))
        << dialogs.texts().join(u'\n').toStdString();

    // 7 x the net unit price cut to whole cents.
    const platform::os::Money net = orders::pricing::netUnitPrice(row.PRECO, row.DESCONTO);
    const QString total = platform::os::Formats::money(net.times(7));
    EXPECT_TRUE(w->label("lblTotal")->text().startsWith(QStringLiteral(" Total  s/ ST: R$ ")));
    EXPECT_EQ(w->label("lblTotal")->text().mid(18).trimmed(), total);
    QStringList lines;
    for (int i = 0; i < w->DatesList()->count(); ++i)
        lines << w->DatesList()->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Itens...: 1"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Unidades: 7"))) << lines.join(u'\n').toStdString();

    // The stamp of the commit, as stored, in the change label.
    const QString stamp = f.scalar(QStringLiteral("SELECT DTULTATU FROM PEDIDO WHERE ID = '%1'").arg(w->session().orderKey()));
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_TRUE(w->label("lblDtAltPed")->text().startsWith(QStringLiteral("Alteração Pedido: ")));
    EXPECT_FALSE(w->label("lblDtAltPed")->text().mid(18).trimmed().isEmpty());
    EXPECT_TRUE(lines.contains(w->label("lblDtAltPed")->text()));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A quantity that breaks the pack multiple is refused with one "Quantidade inválida!" dialog on
// Enter; the row keeps the quantity it had, nothing is written, and "Sair" checks the order's
// item the same way before the window closes.
TEST_F(OrderWindowPricingTest, AnInvalidQuantityIsRefusedOnceAndTheRowStaysAsItWas)
{
    const int product = f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE MULTIPLO = 6 ORDER BY COD_PROD").toInt();
    ASSERT_GT(product, 0);
    const core::TDiretivas d = plainDirectives();
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    RefusalAnswers answers;

    const QModelIndex cell = w->dbGridProdutos()->currentIndex();
    typeQuantity(*w, QStringLiteral("5"));
    settle();
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'\n').toStdString();
    EXPECT_TRUE(answers.seen.first().contains(QStringLiteral("múltiplas de \"6\""))) << answers.seen.first().toStdString();
    EXPECT_TRUE(answers.seen.first().contains(QStringLiteral("\"6\" ou \"12\" ou \"18\" ou \"24\"")));
    EXPECT_TRUE(answers.seen.first().endsWith(QStringLiteral("Quantidade digitada: \"5\"")));
    EXPECT_EQ(w->refusalCount(), 1);
    EXPECT_EQ(currentRow(*w).QTDE, 0);
    EXPECT_TRUE(w->PinsereProd()->isVisible());
    // The offscreen platform gives the window its activation back only when asked.
    QApplication::setActiveWindow(w.get());
    settle();
    // Moving to another row runs the leave-row rules again: nothing more to refuse.
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_Down);
    settle();
    EXPECT_EQ(answers.seen.size(), 1);

    // 12 passes and becomes the item.
    w->dbGridProdutos()->setCurrentIndex(cell);
    settle();
    typeQuantity(*w, QStringLiteral("12"));
    EXPECT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("12"));

    // An item stored with 5 (as an import could leave it) keeps "Sair" from closing the window.
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET QTDE = 5 WHERE CD_PROD = %1").arg(product));
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_TRUE(answers.seen.last().endsWith(QStringLiteral("Quantidade digitada: \"5\"")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// With tiers loaded per product (TIPO_PROGR "F"), the product query gives each row its best
// price, selecting the row shows its tiers in the strip, and a typed quantity takes the
// discount of the tier it reaches.
TEST_F(OrderWindowPricingTest, TiersOfTheSelectedProductPriceTheTypedQuantity)
{
    const int product = plainProduct();
    ASSERT_GT(product, 0);
    core::TDiretivas d = plainDirectives();
    d.TIPO_PROGR = QStringLiteral("F");
    d.ST_PROGR = QStringLiteral("N");
    f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
    // Every condition of the demo load: whichever the keyboard picks.
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
        f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2) "
                              "VALUES (%1, %2, 10, 30, 40, 50)").arg(condition).arg(product));
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    const orders::ProductRow before = currentRow(*w);
    ASSERT_LT(before.DESCONTO, platform::os::Money::fromInteger(40)) << "the demo's own discount is below the tiers";
    auto* strip = w->findChild<QTableWidget*>("RxDrwGrd1");
    ASSERT_TRUE(strip);
    EXPECT_TRUE(w->findChild<QWidget*>("grdpnlprogressgrdpnlprogr1")->isVisible());
    // The detail panel shows the selected product.
    EXPECT_EQ(w->findChild<QLabel*>("lblprinc2")->text(), orders::pricing::activeIngredientText(before.principio));
    EXPECT_EQ(w->findChild<QLabel*>("lblReferencia")->text(), before.REFERENCIA);
    ASSERT_EQ(strip->columnCount(), 3);
    EXPECT_EQ(strip->item(0, 1)->text(), QStringLiteral("10"));
    EXPECT_EQ(strip->item(1, 2)->text(), QStringLiteral("50,00"));

    typeQuantity(*w, QStringLiteral("12"));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)),
              QStringLiteral("40"))
        << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A commit that fails (enciphered prices and no cipher) says so once, and the footer shows
// the order as it is.
TEST_F(OrderWindowPricingTest, AFailingCommitIsReportedOnce)
{
    const int product = plainProduct();
    core::TDiretivas d = plainDirectives();
    d.CPT = f.directives().CPT;
    if (d.CPT == u"NULL")
        d.CPT = QStringLiteral("1;2;3");
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("cifra"))) << dialogs.texts().first().toStdString();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));
    EXPECT_TRUE(w->session().ItemsCommitIdle);
}

// A commit with nothing typed still writes the header of a new order (and keeps writing it while
// the order is new), and refreshes the footer.
TEST_F(OrderWindowPricingTest, ACommitWithoutQuantitiesWritesTheNewOrdersHeader)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    orders::OrderSession& s = w->session();
    const QString key = s.orderKey();
    const QString sql = QStringLiteral("SELECT CLIENTE, CODDESTINO, FATURAMENT, PRAZO FROM PEDIDO WHERE ID = '%1'").arg(key);
    EXPECT_EQ(f.rows(sql), QStringList{"<null>|<null>|<null>|<null>"});
    w->EdConsultaEnter();
    const QString expected = QStringLiteral("%1|%2|%3|%4")
                                 .arg(*s.rowValue(HeaderRow::Customer))
                                 .arg(*s.rowValue(HeaderRow::Branch))
                                 .arg(*s.rowValue(HeaderRow::Condition))
                                 .arg(*s.rowValue(HeaderRow::Term));
    EXPECT_EQ(f.rows(sql), QStringList{expected});
    EXPECT_TRUE(w->session().ItemsCommitIdle);
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// With CARREGA_PROD_PROMO "A", the first time the search box takes the focus the promotions
// open in the product list, the quantity column ready; only once.
TEST_F(OrderWindowPricingTest, ThePromotionsOpenOnceWhenTheSearchBoxFirstTakesTheFocus)
{
    const int product = plainProduct();
    f.exec(QStringLiteral("DELETE FROM PROMOCAO WHERE COD_PROD = %1").arg(product));
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
        f.exec(QStringLiteral("INSERT INTO PROMOCAO (COD_COND, COD_PROD, PROMO) VALUES (%1, %2, 1)").arg(condition).arg(product));
    core::TDiretivas d = plainDirectives();
    d.CARREGA_PROD_PROMO = QStringLiteral("A");
    auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
    ASSERT_TRUE(w->openOrder(-1));
    w->resize(1280, 800);
    w->show();
    w->activateWindow();
    settle();
    EXPECT_TRUE(w->session().PromoCheckPending);
    fillHeaderFromTheKeyboard(*w);
    settle();
    EXPECT_FALSE(w->session().PromoCheckPending);
    ASSERT_TRUE(w->PinsereProd()->isVisible()) << dialogs.texts().join(u'\n').toStdString();
    const auto& store = w->productSearch().store();
    bool found = false;
    for (int i = 0; i < store.count(); ++i)
        found = found || store.row(i).CODIGO.trimmed().toInt() == product;
    EXPECT_TRUE(found);
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_EQ(w->productWidgets().model().fieldAt(w->dbGridProdutos()->currentIndex().column()), QStringLiteral("QTDE"));
    // Back in the search box: no second promotion query (the list stays as the user left it).
    w->EdConsulta()->setFocus();
    settle();
    EXPECT_FALSE(w->session().PromoCheckPending);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// An order split by product line shows the per-line grid in place of the labels: the line of
// the typed product with its total.
TEST_F(OrderWindowPricingTest, ASplitOrderShowsItsLineTotalsInTheFooterGrid)
{
    const int product = plainProduct();
    core::TDiretivas d = plainDirectives();
    d.SEPARA_LINHA = QStringLiteral("S");
    d.PRAZO_LINHA = QStringLiteral("N");
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("4"));
    const orders::ProductRow row = currentRow(*w);
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("4"));
    auto* grid = w->findChild<QTableWidget*>("grdTotaisLinha");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(w->label("lblTotal")->isVisible());
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Linha"));
    ASSERT_EQ(grid->columnCount(), 2) << "one line holds the item";
    const platform::os::Money net = orders::pricing::netUnitPrice(row.PRECO, row.DESCONTO);
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("R$ ") + platform::os::Formats::money(net.times(4)));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Clearing a committed quantity in the product list removes that product's item at once, and
// the footer follows.
TEST_F(OrderWindowPricingTest, ClearingAQuantityRemovesTheItemAndTheFooterFollows)
{
    const int product = plainProduct();
    auto w = windowOnProduct(product, plainDirectives());
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    const QModelIndex cell = w->dbGridProdutos()->currentIndex();
    typeQuantity(*w, QStringLiteral("2"));
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("2"));
    ASSERT_NE(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));

    ASSERT_TRUE(w->dbGridProdutos()->model()->setData(cell, QStringLiteral("0"), Qt::EditRole));
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));
    EXPECT_FALSE(w->session().hasItems());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Another term for an order with items reprices them: the order's own products are read again
// for the new term and every item is written with its new price, quantities kept; a kit item
// of the same product stays as it was.
TEST_F(OrderWindowPricingTest, ANewTermRepricesTheItemsAndLeavesKitItemsAlone)
{
    const int product = plainProduct();
    auto w = windowOnProduct(product, plainDirectives());
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    orders::OrderSession& s = w->session();
    const QString key = s.orderKey();
    const QString item = QStringLiteral("SELECT QTDE, PRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1 AND CD_KIT = -1").arg(product);
    const QStringList before = f.rows(item);
    ASSERT_EQ(before.size(), 1) << dialogs.texts().join(u'\n').toStdString();
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, CD_KIT, BONIFICADO) "
                          "VALUES ('%1', %2, 5, 1, 0, 0, 77, 0)").arg(key).arg(product));
    s.items().reopen(key);

    // A term of the condition with another cost factor.
    const QString current = f.scalar(QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = %1").arg(*s.rowValue(HeaderRow::Term)));
    std::optional<int> other;
    auto& terms = s.list(HeaderRow::Term);
    for (terms.first(); !terms.eof() && !other; terms.next()) {
        const int id = int(terms.fieldByName(QStringLiteral("ID_PZ")).asInteger());
        if (f.scalar(QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = %1").arg(id)) != current)
            other = id;
    }
    ASSERT_TRUE(other) << "the demo condition has terms of one cost only";
    s.chooseTerm(*other);
    s.termExit(false);
    settle();

    const QStringList after = f.rows(item);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.first().startsWith(QStringLiteral("3|")));
    EXPECT_NE(after.first(), before.first()) << "the price follows the term";
    const orders::ProductRow* row = nullptr;
    for (int i = 0; i < w->productSearch().store().count(); ++i)
        if (w->productSearch().store().row(i).CODIGO.trimmed().toInt() == product)
            row = &w->productSearch().store().row(i);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->QTDE, 3);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT PRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1 AND CD_KIT = -1").arg(product)),
              f.scalar(QStringLiteral("SELECT CAST(%1 AS NUMERIC(18,4)) FROM RDB$DATABASE").arg(row->PRECO.toPlainString())));
    EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE, PRECO FROM PEDIDO_ITEM WHERE CD_KIT = 77")), QStringList{"5|1"});
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT PRAZO FROM PEDIDO WHERE ID = '%1'").arg(key)), QString::number(*other));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A new condition that leaves the header without a term reprices nothing while a quantity typed
// in the product list waits: the missing term is said once, and the typed quantity stays on
// screen for the commit that follows once the header is whole again.
TEST_F(OrderWindowPricingTest, ARepriceStoppedByAMissingTermKeepsTheTypedQuantity)
{
    const int product = plainProduct();
    auto w = windowOnProduct(product, plainDirectives());
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("3"))
        << dialogs.texts().join(u'\n').toStdString();

    // Another product typed and not committed yet.
    w->EdConsulta()->clear();
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    const auto& store = w->productSearch().store();
    int row = -1;
    for (int i = 0; i < store.count() && row < 0; ++i)
        if (store.row(i).CODIGO.trimmed().toInt() != product)
            row = i;
    ASSERT_GE(row, 0) << "the demo load has one DIP product only";
    const int other = store.row(row).CODIGO.trimmed().toInt();
    auto* model = &w->productWidgets().model();
    ASSERT_TRUE(model->setData(model->index(row, model->columnOf(QStringLiteral("QTDE"))), 2, Qt::EditRole));
    settle();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();

    // The order's condition chosen again after it lost its terms: no term comes preselected.
    orders::OrderSession& s = w->session();
    const int condition = *s.rowValue(HeaderRow::Condition);
    f.exec(QStringLiteral("DELETE FROM COND_PRAZO WHERE COD_COND = %1").arg(condition));
    s.chooseCondition(condition);
    s.conditionExit();
    settle();

    EXPECT_EQ(dialogs.texts().join(u'\n'), QStringLiteral("Prazo deve ser informado(a)!"));
    int typed = 0;
    for (int i = 0; i < store.count(); ++i)
        if (store.row(i).CODIGO.trimmed().toInt() == other)
            typed = store.row(i).QTDE;
    EXPECT_EQ(typed, 2) << "the typed quantity is still on screen";
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("3"));
}
