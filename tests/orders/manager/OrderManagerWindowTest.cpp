/*
 * Drives the order manager window and the screens around it against a demo order folder, checking
 * marks, deletion, price enciphering, layout, sorting, and the round trips between the manager and
 * the modal order window. The fixture builds each window from one context made of the demo
 * database, session, directives, config and paths, seeds orders through SQL, and answers message
 * boxes through scripted dialogs whose texts each test reads back. A modal order window is driven
 * from a zero-delay timer queued before the call that opens it, so the steps run inside that
 * window's own event loop. settle() lets queued events run before each check.
 */
#include "orders/OrderSession.h"
#include "orders/managerui/ManagerLayout.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/OrderScreens.h"
#include "orders/managerui/TFrmConsultaPedido.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/html/LocalHtmlView.h"
#include "support/OrderWindowKeys.h"
#include "support/TextsWhole.h"

#include "../DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Helper.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

TEST(OrderManagerWindow, BilledOrdersCannotBeMarkedAndMarkedOnesAreDeleted)
{
    DemoOrderFolder demo;
    const core::TDiretivas directives = demo.directives();
    // Two unsent orders of customer 1; the second has FATURADO 'S', so it is the billed one.
    for (const char* insert :
         {"INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000001', 1, 'N', 'N', CURRENT_TIMESTAMP)",
          "INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000002', 1, 'N', 'S', CURRENT_TIMESTAMP)"})
        demo.exec(QString::fromLatin1(insert));
    core::TConfigCon config;
    core::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;
    // Built with a raw pointer and deleted by hand at the end; the braces fill the context in its
    // declared order, with the last three members left default.
    auto* window = new orders::TFrmConsultaPedido({demo.db(), demo.sessao(), directives, config, paths, {}, {}, {}});
    orders::OrderListModel* model = window->model();
    // Both inserted orders are listed, billed or not.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessora-Exportação de pedidos"));

    // Each row found by its key.
    const int open = model->rows()[0].order.ID == "00000001" ? 0 : 1;
    const int billed = 1 - open;
    // A billed order refuses the mark, and its check-state data is invalid, so the grid draws no
    // check box for it.
    EXPECT_FALSE(model->setData(model->index(billed, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model->data(model->index(billed, 0), Qt::CheckStateRole).isValid());
    // Only the open order is marked, so only it can be deleted.
    ASSERT_TRUE(model->setData(model->index(open, 0), Qt::Checked, Qt::CheckStateRole));

    // The answer is queued before the click because the confirmation is asked during it.
    dialogs.answer(platform::ui::Answer::Yes);
    window->cxbExcluirPedidoClick();
    // Only the billed order is left, both in the table and in the model.
    EXPECT_EQ(demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000002"});
    EXPECT_EQ(model->rowCount(), 1);
    delete window;
}

namespace {

class OrderManagerWindowTest : public ::testing::Test
{
protected:
    // The alert of due documents is a modal dialog of its own when an order opens.
    void SetUp() override
    {
        // The setting is static and would leak into later tests, so TearDown turns it back on.
        orders::OrderSession::setDocumentsAlertEnabled(false);
        m_directives = demo.directives();
        // The lowest product code of the demo load, used as the one item of every seeded order and
        // in the expected unreadable-price message.
        m_product = demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    orders::OrderManagerContext context()
    {
        // The logo is handed over through a lambda on this, so a value given to logo later in a
        // test is what the window gets the next time it asks for it.
        return {demo.db(), demo.sessao(), m_directives, config, paths, {}, {}, {}, &demo.priceCipher(), [this] { return logo; }};
    }
    // An order of customer 10001 of the demo load (branch 2, condition 1, term 3) with one item.
    void order(const QString& id, const QString& price = QStringLiteral("1234.5600"))
    {
        // Seeded unsent and unbilled, so the manager lists it and lets it be marked.
        demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, DTCRIACAO) "
                                 "VALUES ('%1', 10001, '2', 1, 3, 'N', 'N', CURRENT_TIMESTAMP)").arg(id));
        // Quantity 3 at the given price: with the default 1234.5600 the order totals 3 × 1234.56 =
        // 3703.68; with 10.0000 it totals 30.00; with 500.0000, 1500.00.
        demo.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, PZ, QTDE, PRECO, DESCONTO) VALUES ('%1', %2, 3, 3, %3, 0)")
                      .arg(id, m_product, price));
    }
    static void settle() { testing_support::settle(); }

    // Once the order window opened next is up: the header chosen from the keyboard, "DIP" searched,
    // the first product given the quantity, the search box focused (which commits it), then the
    // button with that name and caption clicked. The order's key, or what went wrong, is left in
    // the given strings.
    static void keyAnOrderOnceOpen(int quantity, const char* buttonName, const char* caption, QString& key, QString& failure)
    {
        // Queued at zero delay before the caller opens the modal order window, so it runs inside
        // that window's event loop; quantity and the two pointers are copied, while key and
        // failure are written through references and must outlive the caller's open call.
        QTimer::singleShot(0, [=, &key, &failure] {
            orders::TFrmPedidos* w = orders::TFrmPedidos::instance();
            if (!w) {
                failure = "no order window";
                return;
            }
            // The key is taken first, so a caller can see which order was created even when a
            // later step fails.
            key = w->session().orderKey();
            settle();
            testing_support::fillHeaderFromTheKeyboard(*w);
            QTest::keyClicks(w->EdConsulta(), "DIP");
            // Return runs the search; the settle after it waits for the product grid to fill.
            QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
            settle();
            auto* products = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
            if (!products || products->rowCount() == 0) {
                failure = "no products found";
                // Rejecting closes the modal window, so the caller's open call returns instead of
                // waiting forever on a window nobody answers.
                w->reject();
                return;
            }
            // The quantity goes into the first product's QTDE column, looked up by name rather
            // than by a fixed index.
            products->setData(products->index(0, products->columnOf(QStringLiteral("QTDE"))), quantity, Qt::EditRole);
            w->EdConsulta()->setFocus();
            settle();
            auto* button = w->findChild<QPushButton*>(QLatin1String(buttonName));
            // Both the object name and the caption must match, so a button renamed or relabelled
            // fails here with its caption in the failure text.
            if (!button || button->text() != QLatin1String(caption)) {
                failure = "no button " + QString::fromLatin1(caption);
                w->reject();
                return;
            }
            // The last step; the caller checks the outcome after its own open call returns.
            button->click();
        });
    }
    static int rowOf(orders::TFrmConsultaPedido& window, const QString& id)
    {
        // Scans the model's rows in their shown order, so the index follows any sort; -1 means the
        // ID is not listed, and callers assert on that.
        for (int i = 0; i < window.model()->rowCount(); ++i)
            if (window.model()->rows()[i].order.ID == id)
                return i;
        return -1;
    }

    DemoOrderFolder demo;
    // Filled from the demo in SetUp, then changed per test before a window is built from
    // context().
    core::TDiretivas m_directives;
    core::TConfigCon config;
    core::PathConfig paths;
    // Gives the scripted answers and keeps the text of every message shown; most tests expect it
    // empty at the end.
    platform::ui::ScriptedDialogs dialogs;
    // Empty unless a test sets it; read through the lambda in context().
    QUrl logo;
    // The product code as text, spliced into the item SQL and into the expected message.
    QString m_product;
};

TEST_F(OrderManagerWindowTest, TheWindowShowsItsButtonsPicturesColourAndLogo)
{
    // One picture in the Icons folder; the test expects it on the transmit button and no picture
    // on the back button.
    QDir().mkpath(demo.folder().file("Icons"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(demo.folder().file("Icons/EXPORT.BMP"), "BMP"));
    demo.folder().write("IMG/logo.htm", "<html><body><p>Distribuidora Tessora</p></body></html>");
    logo = QUrl::fromLocalFile(demo.folder().file("IMG/logo.htm"));
    // This value gives red C0, green DC and blue C0, checked against the window palette below.
    m_directives.COR_TELA_CONSULTA = "$C0DCC0";
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    // The unique_ptr owns the window, so it must not delete itself when closed.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 700);
    window->show();
    settle();

    // Every caption but "Vago" starts with a space, and each is compared exactly.
    const struct { const char* name; const char* caption; } buttons[] = {
        {"btnTransmitPed", " Transmitir Pedido(s)"}, {"btnEditaPed", " Editar Pedido"},    {"btnPedFaltas", " Ped. de Faltas"},
        {"btnExcluiPed", " Excluir Pedido(s)"},      {"btnVago", "Vago"},                  {"btnImprimeRet", " Imprimir retorno"},
        {"btnVerRetorno", " Ver retorno"},           {"btnFiltro", " Filtro"},             {"btnVoltar", " Voltar"}};
    for (const auto& b : buttons) {
        QPushButton* button = window->button(QLatin1String(b.name));
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
    }
    // The spare button is there but disabled.
    EXPECT_FALSE(window->button("btnVago")->isEnabled());
    // The picture the installation has, and none where it has none.
    EXPECT_FALSE(window->button("btnTransmitPed")->icon().isNull());
    EXPECT_TRUE(window->button("btnVoltar")->icon().isNull());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    // The top panel: 120 % of the main window's designed bar; buttons 30 %, separator 20 %.
    auto* panel = window->findChild<QWidget*>("panel2");
    ASSERT_TRUE(panel);
    // 115 pixels high; the two widths below are compared with truncating integer percentages of
    // the panel's width.
    EXPECT_EQ(panel->height(), 115);
    EXPECT_EQ(window->findChild<QWidget*>("gridPanel1")->width(), panel->width() * 30 / 100);
    EXPECT_EQ(window->findChild<QWidget*>("panelDivide")->width(), panel->width() * 20 / 100);
    EXPECT_TRUE(window->htmlWebLogo()->toPlainText().contains("Distribuidora Tessora"));

    // A page out on the network is never fetched: the view stays empty.
    logo = QUrl(QStringLiteral("https://example.com/logo.htm"));
    // The resize makes the window load the logo again, now from a remote address.
    window->resize(1001, 700);
    settle();
    EXPECT_TRUE(window->htmlWebLogo()->toPlainText().isEmpty());
    // Refusing the remote page shows no message either.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

TEST(OrderManagerLayout, TheSplitterDoubleClickTogglesTheGrid)
{
    // grid, viewer, splitter top, window, top panel → new grid height.
    const struct { int grid, viewer, top, window, panel, expected; } cases[] = {
        {1, 500, 116, 700, 115, 500},   // collapsed: takes the viewer's height back
        {300, 280, 415, 700, 115, 580}, // lower half with the viewer open: the viewer closes
        {100, 480, 215, 700, 115, 1},   // upper half: the grid collapses
        {580, 0, 695, 700, 115, 1},     // viewer closed: the grid collapses
    };
    // Second case: 300 + 280 = 580, the grid takes the viewer's room; first case: the collapsed
    // grid gets the viewer's 500 back; a collapsed grid is 1 pixel, not 0.
    for (const auto& c : cases)
        EXPECT_EQ(orders::toggledGridHeight(c.grid, c.viewer, c.top, c.window, c.panel), c.expected) << c.grid << " " << c.viewer;
}

TEST_F(OrderManagerWindowTest, TheSplitterTogglesTheGridAndEveryResizeClosesTheReturnViewer)
{
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 700);
    window->show();
    settle();
    QSplitter* splitter = window->jvOutlookSplitter1();
    // The viewer starts closed: the second pane has size 0 and the first holds all the room.
    EXPECT_EQ(splitter->sizes().value(1), 0);
    const int total = splitter->sizes().value(0);

    // Splitting as total/2 and total - total/2 keeps the sum equal to total even when it is odd,
    // e.g. 585 → 292 + 293.
    splitter->setSizes({total / 2, total - total / 2});
    QTest::mouseDClick(splitter->handle(1), Qt::LeftButton);
    // Handle in the lower half with the viewer open: the viewer closes.
    EXPECT_EQ(splitter->sizes(), (QList<int>{total, 0}));

    splitter->setSizes({total / 5, total - total / 5});
    QTest::mouseDClick(splitter->handle(1), Qt::LeftButton);
    // Handle in the upper fifth: the grid collapses to 1 pixel; the next double-click gives it all
    // the room back.
    EXPECT_EQ(splitter->sizes(), (QList<int>{1, total - 1}));
    QTest::mouseDClick(splitter->handle(1), Qt::LeftButton);
    EXPECT_EQ(splitter->sizes(), (QList<int>{total, 0}));

    splitter->setSizes({total / 2, total - total / 2});
    // Any resize, here only 50 pixels shorter, closes a viewer left open half way.
    window->resize(1000, 650);
    settle();
    EXPECT_EQ(splitter->sizes().value(1), 0);
    EXPECT_GT(splitter->sizes().value(0), 0);
}

TEST_F(OrderManagerWindowTest, ShowingEnciphersThePlainPricesAndAFailureIsShownOnce)
{
    // With this CPT value, building the window enciphers the plain prices it finds.
    m_directives.CPT = "TAB1";
    order("00000001");
    {
        // Built and destroyed inside this block: constructing the window is enough to convert the
        // stored price.
        std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_EQ(window->model()->rowCount(), 1);
        EXPECT_EQ(window->model()->rows()[0].TOTAL_SEM_ST.toPlainString(2), QStringLiteral("3703.68")); // 3 × 1,234.56
    }
    const QStringList stored = demo.rows("SELECT PRECO, CPRECO FROM PEDIDO_ITEM");
    ASSERT_EQ(stored.size(), 1);
    // The plain price is zeroed and the price lives only in CPRECO, which deciphers back to the
    // seeded 1234.56 in its stored text form.
    EXPECT_EQ(stored[0].section('|', 0, 0), QStringLiteral("0"));
    EXPECT_EQ(demo.priceCipher().decipherPriceText(stored[0].section('|', 1, 1), core::DecipherMode::WholeText).value(),
              QStringLiteral("01234,56"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();

    // A second order arrives with plain prices while the first one's text is damaged: the
    // window says why once, converts nothing and still lists both orders.
    order("00000002", QStringLiteral("10.0000"));
    // The first order's enciphered price becomes unreadable while the second order still has plain
    // prices.
    demo.exec("UPDATE PEDIDO_ITEM SET CPRECO = 'XXXXXXXXXXXXXXXXXXXXXXXXX' WHERE ID_PEDIDO = '00000001'");
    // A snapshot of every item column, to show afterwards that nothing was converted.
    const QStringList before = demo.rows("SELECT * FROM PEDIDO_ITEM ORDER BY ID_PEDIDO");
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Exactly one message, naming the product whose price could not be read.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O preço cifrado do produto %1 não pôde ser lido.").arg(m_product)});
    EXPECT_EQ(window->model()->rowCount(), 2);
    EXPECT_EQ(demo.rows("SELECT * FROM PEDIDO_ITEM ORDER BY ID_PEDIDO"), before);
}

TEST_F(OrderManagerWindowTest, EditarPedidoOpensThatOrderAndItsExportBringsTheManagerBack)
{
    m_directives.CPT = "NULL";
    m_directives.BLK_PED_INF_MIN = "N";
    order("00000001");
    order("00000002");
    orders::OrderScreens screens(context(), nullptr);
    // The manager opens without blocking, so the test goes on while it is up.
    screens.ShowOrderManager();
    // QPointer turns null if the manager is deleted, which the checks after the edit rely on.
    QPointer<orders::TFrmConsultaPedido> manager = screens.orderManager();
    ASSERT_TRUE(manager);
    settle();
    const int row = rowOf(*manager, "00000002");
    ASSERT_GE(row, 0);
    // The current row picks the order that Editar Pedido opens.
    manager->grid()->setCurrentIndex(manager->model()->index(row, 1));

    // The order window is modal: it is answered from inside its own loop.
    QString opened;
    // Queues the Exportar click for whatever order window opens next, recording that order's key.
    const auto exportTheOpenOrder = [&opened] {
        QTimer::singleShot(0, [&opened] {
            if (orders::TFrmPedidos* w = orders::TFrmPedidos::instance()) {
                opened = w->session().orderKey();
                w->findChild<QPushButton*>("cxButton9")->click();
            }
        });
    };
    exportTheOpenOrder();
    // The click opens order 00000002 modally; the queued step exports it, and only then does the
    // click return.
    QTest::mouseClick(manager->button("btnEditaPed"), Qt::LeftButton);
    settle();
    EXPECT_EQ(opened, QStringLiteral("00000002"));
    ASSERT_TRUE(manager);
    // The manager brought back is the same instance, not a new one.
    EXPECT_EQ(screens.orderManager(), manager.data());
    EXPECT_TRUE(manager->isVisible());
    // The current row still points at the edited order.
    EXPECT_EQ(manager->model()->rows()[manager->grid()->currentIndex().row()].order.ID, QStringLiteral("00000002"));

    // Without a manager open, an exported order brings a new one up.
    manager->close();
    settle();
    // Closing the manager leaves OrderScreens with none open.
    EXPECT_FALSE(screens.orderManagerOpen());
    opened.clear();
    exportTheOpenOrder();
    // The test expects this call to open order 00000001; its export then has to bring up a new
    // manager.
    screens.OpenOrderForm(1);
    settle();
    EXPECT_EQ(opened, QStringLiteral("00000001"));
    ASSERT_TRUE(screens.orderManagerOpen());
    EXPECT_TRUE(screens.orderManager()->isVisible());
    // Exporting removed no order from the table.
    EXPECT_EQ(demo.rows("SELECT ID FROM PEDIDO ORDER BY ID"), (QStringList{"00000001", "00000002"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

TEST_F(OrderManagerWindowTest, NewestOrderFirstATitleSortsAndTheOrdersGoOutInTheListsOwnOrder)
{
    m_directives.CPT = "NULL";
    order("00000001");                              // 3,703.68
    order("00000002", QStringLiteral("10.0000"));   // 30.00
    order("00000003", QStringLiteral("500.0000"));  // 1,500.00
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1200, 700);
    window->show();
    settle();
    orders::OrderListModel* model = window->model();
    // Reads the last ID digit of each row in shown order, e.g. "321" for orders 3, 2, 1.
    const auto shown = [model] {
        QStringList ids;
        for (const orders::OrderListRow& row : model->rows())
            ids << row.order.ID.right(1);
        return ids.join(QString());
    };
    // Newest order first.
    EXPECT_EQ(shown(), QStringLiteral("321"));
    // Rows 0 and 2 are orders 3 and 1 here, so those two carry the marks through the sorts below.
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));

    QHeaderView* header = window->grid()->horizontalHeader();
    const auto clickTitle = [header](int column) {
        // Clicks the middle of the column's title section, in header viewport coordinates.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        settle();
    };
    // The current row is order 1 before sorting.
    window->grid()->setCurrentIndex(model->index(2, 1));
    clickTitle(11); // "Total"
    // Ascending by total: 30.00 (2), 1500.00 (3), 3703.68 (1).
    EXPECT_EQ(shown(), QStringLiteral("231"));
    // After the sort the current row is the first one, not the row that order 1 moved to.
    EXPECT_EQ(window->grid()->currentIndex().row(), 0);
    clickTitle(11);
    // A second click on the same title sorts descending.
    EXPECT_EQ(shown(), QStringLiteral("132"));

    // What is scanned and sent: the list's own order, with the marks made on the sorted grid.
    QStringList listed, marked;
    // A separate OrderManager reads the orders afresh, giving the list's own order to compare
    // against.
    for (const orders::OrderListRow& row : orders::OrderManager(demo.db(), demo.sessao(), m_directives).list())
        listed << row.order.ID;
    const QVector<orders::OrderListRow> order = model->listOrder();
    QStringList sent;
    for (const orders::OrderListRow& row : order) {
        sent << row.order.ID;
        if (row.marked())
            marked << row.order.ID;
    }
    // Sent in the list's order, not in the grid's descending sort.
    EXPECT_EQ(sent, listed);
    marked.sort();
    // The marks made before sorting stay on orders 1 and 3.
    EXPECT_EQ(marked, (QStringList{"00000001", "00000003"}));
}

TEST_F(OrderManagerWindowTest, ThePaymentColumnsFollowThePlansByProductLine)
{
    // Both payment columns show in every case; only their titles follow the plans.
    const struct { const char* separa; const char* prazo; const char* first; const char* second; } cases[] = {
        {"S", "S", "Plano Etico", "Plano Generico"},
        {"O", "O", "Plano Etico", "Plano Generico"},
        {"S", "N", "Cond. pgto.", "Cond. pgto. 2"},
        {"N", "S", "Cond. pgto.", "Cond. pgto. 2"},
    };
    for (const auto& c : cases) {
        m_directives.SEPARA_LINHA = QLatin1String(c.separa);
        m_directives.PRAZO_LINHA = QLatin1String(c.prazo);
        // A new window per case, built after that case's directives are set.
        std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        const auto title = [&window](int column) { return window->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); };
        EXPECT_EQ(title(4), QString::fromUtf8(c.first)) << c.separa << c.prazo;
        // Both columns stay visible whatever their titles.
        EXPECT_FALSE(window->grid()->isColumnHidden(4)) << c.separa << c.prazo;
        EXPECT_FALSE(window->grid()->isColumnHidden(5)) << c.separa << c.prazo;
        EXPECT_EQ(title(5), QString::fromUtf8(c.second)) << c.separa << c.prazo;
    }
}

// The main road end to end: "Criar Pedido" opens a new order, the header is chosen from the
// keyboard, a search finds products, a quantity typed is committed when the search box takes
// the focus back, "Exportar" brings the order manager up, the order is marked there and
// " Transmitir Pedido(s)" writes it into the order JSON file.
TEST_F(OrderManagerWindowTest, TheMainRoadFromANewOrderToTheOrderFile)
{
    m_directives.BLK_PED_INF_MIN = "N";
    // Creates the enviar folder the order file is read from below.
    QDir().mkpath(demo.folder().file("enviar"));
    orders::OrderScreens screens(context(), nullptr);
    QString key, failure;
    // Queued before OpenOrderForm, whose modal loop runs it: quantity 1, left by Exportar.
    keyAnOrderOnceOpen(1, "cxButton9", "Exportar", key, failure);
    screens.OpenOrderForm(-1);
    settle();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << dialogs.texts().join(u'\n').toStdString();
    // The first order keyed into this folder gets key 00000001.
    ASSERT_EQ(key, QStringLiteral("00000001"));
    ASSERT_TRUE(screens.orderManagerOpen()) << dialogs.texts().join(u'\n').toStdString();
    orders::TFrmConsultaPedido* manager = screens.orderManager();
    // The product the search put into the new order, compared with the file below.
    const QString product = demo.scalar("SELECT CD_PROD FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000001'");
    ASSERT_FALSE(product.isEmpty());

    const int row = rowOf(*manager, key);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(manager->model()->setData(manager->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    // The answer is queued ahead of the click that asks the question.
    dialogs.answer(platform::ui::Answer::No); // not connecting now
    manager->button("btnTransmitPed")->click();
    // The question uses \r as its line break.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Pedido pronto para transmissão!\rDeseja conectar?"));
    const QByteArray json = demo.folder().read("enviar/PEDIDO.JSON");
    // NRPEDCLI appears once, so only the marked order is written.
    EXPECT_EQ(json.count("NRPEDCLI"), 1) << json.toStdString();
    EXPECT_TRUE(json.contains("\"NRPEDCLI\":\"00000001\"\r\n")) << json.toStdString();
    // Each field sits on its own line ending in CRLF, with a comma before each next field; the
    // quantity is the 1 typed.
    EXPECT_TRUE(json.contains("\"CDPROD\":\"" + product.toLatin1() + "\"\r\n,\"QTDE\":\"1\"\r\n")) << json.toStdString();
}

// An order keyed from the main window while the order manager stays open behind it is in the
// manager's list once the order window closes, whether it left by "Sair" or by "Exportar"; the
// marks the user had made there are kept.
TEST_F(OrderManagerWindowTest, AnOrderKeyedWhileTheManagerIsOpenIsListedWhenItsWindowCloses)
{
    m_directives.BLK_PED_INF_MIN = "N";
    order("00000001");
    orders::OrderScreens screens(context(), nullptr);
    screens.ShowOrderManager();
    QPointer<orders::TFrmConsultaPedido> manager = screens.orderManager();
    ASSERT_TRUE(manager);
    settle();
    ASSERT_EQ(manager->model()->rowCount(), 1);
    // The mark that must survive both new orders.
    ASSERT_TRUE(manager->model()->setData(manager->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));

    // Sair is cxButton1 and Exportar cxButton9; both must leave the new order in the list.
    const struct { const char* button; const char* caption; } ways[] = {{"cxButton1", "Sair"}, {"cxButton9", "Exportar"}};
    QStringList keys{QStringLiteral("00000001")};
    for (const auto& way : ways) {
        QString key, failure;
        // Quantity 2, so the new order gets an item and a total.
        keyAnOrderOnceOpen(2, way.button, way.caption, key, failure);
        screens.OpenOrderForm(-1);
        settle();
        ASSERT_TRUE(failure.isEmpty()) << way.caption << ": " << failure.toStdString();
        ASSERT_FALSE(key.isEmpty()) << way.caption;
        // Each new order carries exactly one item row.
        ASSERT_EQ(demo.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key)), "1") << way.caption;
        keys << key;

        // The same manager instance stays up behind the order window.
        ASSERT_EQ(screens.orderManager(), manager.data()) << way.caption;
        EXPECT_TRUE(manager->isVisible()) << way.caption;
        QStringList listed;
        for (const orders::OrderListRow& row : manager->model()->rows())
            listed << row.order.ID;
        listed.sort();
        // Compared sorted and as joined text, so a failure prints both lists.
        EXPECT_EQ(listed.join(u' ').toStdString(), keys.join(u' ').toStdString()) << way.caption;
        const int first = rowOf(*manager, "00000001");
        ASSERT_GE(first, 0) << way.caption;
        // The earlier mark survives the reload.
        EXPECT_TRUE(manager->model()->rows()[first].marked()) << way.caption;
        const int keyed = rowOf(*manager, key);
        ASSERT_GE(keyed, 0) << way.caption;
        // A newly keyed order comes in unmarked.
        EXPECT_FALSE(manager->model()->rows()[keyed].marked()) << way.caption;
        // Its total is above a default-constructed Money.
        EXPECT_GT(manager->model()->rows()[keyed].PRECO_TOTAL, platform::os::Money()) << way.caption;
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// "Editar Pedido" opens the order over the order manager: closing the order window brings the
// user back to the manager, not to the main window behind both.
TEST_F(OrderManagerWindowTest, ClosingAnOrderOpenedFromTheManagerGoesBackToTheManager)
{
    m_directives.CPT = "NULL";
    order("00000001");
    // A plain visible widget is the main window here, passed to OrderScreens and made active.
    QWidget mainWindow;
    mainWindow.resize(1366, 768);
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    orders::OrderScreens screens(context(), &mainWindow);
    screens.ShowOrderManager();
    QPointer<orders::TFrmConsultaPedido> manager = screens.orderManager();
    ASSERT_TRUE(manager);
    settle();
    ASSERT_EQ(manager->model()->rowCount(), 1);
    manager->grid()->setCurrentIndex(manager->model()->index(0, 1));
    QWidget* orderParent = nullptr;
    // Records the order window's parent, then leaves by Sair.
    QTimer::singleShot(0, [&orderParent] {
        if (orders::TFrmPedidos* w = orders::TFrmPedidos::instance()) {
            orderParent = w->parentWidget();
            w->findChild<QPushButton*>("cxButton1")->click();
        }
    });
    QTest::mouseClick(manager->button("btnEditaPed"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(manager);
    // The order window is parented to the manager, and closing it returns activation there.
    EXPECT_EQ(orderParent, manager.data());
    EXPECT_EQ(QApplication::activeWindow(), manager.data());
    // A new order from the main window goes back there.
    QTimer::singleShot(0, [] {
        if (orders::TFrmPedidos* w = orders::TFrmPedidos::instance())
            w->findChild<QPushButton*>("cxButton1")->click();
    });
    // The main window is made active again before a new order opens from it.
    QApplication::setActiveWindow(&mainWindow);
    screens.OpenOrderForm(-1);
    settle();
    // Closing that order does not activate the manager.
    EXPECT_NE(QApplication::activeWindow(), manager.data());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// "Foram excluidos (N) pedidos!" is told over the list read again: the deleted orders are
// neither listed nor ticked any more when the user reads it.
TEST_F(OrderManagerWindowTest, TheDeletedCountIsToldOverTheListReadAgain)
{
    order("00000001");
    order("00000002");
    order("00000003");
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    orders::OrderListModel* model = window->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Marks orders 1 and 3, found by ID.
    for (const char* id : {"00000001", "00000003"})
        ASSERT_TRUE(model->setData(model->index(rowOf(*window, id), 0), Qt::Checked, Qt::CheckStateRole));

    // Answers the question and notes what the list shows when each message is up.
    struct Watching : platform::ui::Dialogs
    {
        // Set after construction, since the window must exist before the messages come.
        orders::TFrmConsultaPedido* window = nullptr;
        QStringList seen;
        // Records the message text with the list at that moment, marked rows ending in "+", and
        // answers Yes.
        platform::ui::Answer show(const platform::ui::Message& message) override
        {
            QStringList listed;
            for (const orders::OrderListRow& row : window->model()->rows())
                listed << row.order.ID + (row.marked() ? QStringLiteral("+") : QString());
            seen << message.text + QStringLiteral(" | ") + listed.join(u' ');
            return platform::ui::Answer::Yes;
        }
        // Other dialogs are answered Ok and not recorded.
        platform::ui::Answer show(const platform::ui::ButtonDialog&) override { return platform::ui::Answer::Ok; }
    } watching;
    watching.window = window.get();
    // Puts watching in place of the fixture's scripted dialogs until the scope ends.
    const platform::ui::DialogsScope scope(watching);
    window->cxbExcluirPedidoClick();
    ASSERT_EQ(watching.seen.size(), 2);
    // The question comes while both marks are on: 3+, 2, 1+, newest first.
    EXPECT_EQ(watching.seen[0].toStdString(), "Confirmar a seleção de (2) pedido(s) para exclusão? | 00000003+ 00000002 00000001+");
    // The count comes after the list is read again, showing only order 2.
    EXPECT_EQ(watching.seen[1].toStdString(), "Foram excluidos (2) pedidos! | 00000002");
    EXPECT_EQ(demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000002"});
}

// At 1366 x 768 the order list shows every title and value whole; only the names give way, each
// whole in its hint: the customer's column takes the rest, never less than its designed 220
// pixels, and a long branch name gives way to it first.
TEST_F(OrderManagerWindowTest, AtTheScreensSizeTheListShowsItsTextsWhole)
{
    order("00000001");
    // A six-digit total, the widest value in the list.
    order("00000002", QStringLiteral("123456.7800"));
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1366, 768);
    window->show();
    settle();
    QStringList cut;
    for (const QString& text : testing_support::cutGridTexts(window->grid()))
        if (!text.contains(QStringLiteral("under \"Cliente\"")) && !text.contains(QStringLiteral("under \"Empresa\"")))
            cut << text;
    QStringList widths;
    for (int c = 0; c < window->model()->columnCount(); ++c)
        widths << QString::number(window->grid()->columnWidth(c));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString() << " widths " << widths.join(u' ').toStdString()
                               << " of " << window->grid()->viewport()->width();
    ASSERT_FALSE(window->model()->rows().first().DESTINO.isEmpty());
    // Column 2, the customer's, keeps at least 220 pixels.
    EXPECT_GE(window->grid()->columnWidth(2), 220);
    for (int column : {2, 6})
        EXPECT_EQ(window->model()->index(0, column).data(Qt::ToolTipRole), window->model()->index(0, column).data()) << column;
}

// For scripts/screenshots.sh: the manager with two orders, saved as the picture TESSORA_SCREENSHOT.
TESSORA_HELPER_F(OrderManagerWindowTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT");
    // Fails when no target path is given.
    ASSERT_FALSE(target.isEmpty());
    order("00000001");
    order("00000002", QStringLiteral("10.0000"));
    demo.folder().write("IMG/logo.htm", "<html><body><h2>Distribuidora Tessora</h2></body></html>");
    logo = QUrl::fromLocalFile(demo.folder().file("IMG/logo.htm"));
    std::unique_ptr<orders::TFrmConsultaPedido> window(new orders::TFrmConsultaPedido(context()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1366, 768);
    window->show();
    settle();
    // QPixmap::save picks the picture format from the target's suffix.
    window->grab().save(target);
}

} // namespace
