// The main road on the program's real pieces: an order typed in the order window on the load the
// server sent, exported through the order manager, sent by vandrel to the stand-in server, its
// billing return shown billed in the order manager, and what the distributor could not deliver
// imported as a new order through the reports button's shortage import. No file is made by hand
// in between.

#include "ExchangeStation.h"
#include "exchange/shortageimport/ShortageImport.h"
#include "exchange/windows/TFrmImportaFaltas.h"
#include "exchange/windows/Tfrmresultimport.h"
#include "orders/OrderSession.h"
#include "orders/manager/ReturnView.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/OrderScreens.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/TFrmPedidos.h"
#include "orders/items/TextPrices.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "support/OrderWindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using orders::TFrmPedidos;
using testing_support::settle;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the user typed, as the window stored it.
struct TypedOrder
{
    QString key, customer, product; // product: from the stored item
    QString shownPrice;             // the price the product list showed
    int quantity = 0;
};

// In the open order window: the header from the keyboard, a search, a quantity typed in the
// product list and committed, then "Exportar". False when a step did not come through.
bool typeAnOrder(TFrmPedidos& w, TypedOrder& typed)
{
    // The user starts once the window has come up with the customer to choose.
    w.activateWindow();
    if (!QTest::qWaitFor([&w] { return w.lookup(orders::HeaderRow::Customer)->hasFocus(); }))
        return false;
    testing_support::fillHeaderFromTheKeyboard(w);
    QTest::keyClicks(w.EdConsulta(), "DIP");
    QTest::keyClick(w.EdConsulta(), Qt::Key_Return);
    settle();
    auto* model = qobject_cast<orders::ProductGridModel*>(w.dbGridProdutos()->model());
    if (!model || model->rowCount() == 0)
        return false;
    const int quantity = model->columnOf(QStringLiteral("QTDE"));
    const int price = model->columnOf(QStringLiteral("PRECO"));
    if (quantity < 0 || price < 0)
        return false;
    typed.shownPrice = model->index(0, price).data(Qt::DisplayRole).toString();
    // The quantity typed into its cell; Enter in the cell's editor commits it, and the search box
    // takes the focus back.
    typed.quantity = 3;
    QTableView* grid = w.dbGridProdutos();
    grid->setCurrentIndex(model->index(0, quantity));
    QTest::keyClick(grid, Qt::Key_3);
    settle();
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == grid)
        return false;
    QTest::keyClick(editor, Qt::Key_Return);
    if (!QTest::qWaitFor([&w] { return w.EdConsulta()->hasFocus(); }))
        return false;
    settle();
    typed.key = w.session().orderKey();
    if (auto customer = w.session().rowValue(orders::HeaderRow::Customer))
        typed.customer = QString::number(*customer);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cxButton9")), Qt::LeftButton);
    return true;
}

// The parameter: the order program the user works with (1, the standard one; 3, another program
// whose orders the exchange converts otherwise).
class MainRoad : public ::testing::TestWithParam<int>
{
protected:
    // The alert of due documents is a modal dialog of its own at the window's start.
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }
};

} // namespace

TEST_P(MainRoad, AnOrderTypedInTheWindowIsSentOnceAndComesBackBilledInTheOrderManager)
{
    // The distributor has the item values travel with the orders.
    ExchangeStation station(std::map<std::string, std::string>{{"GRAVA_INFO_VR", "S"}});
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    SCOPED_TRACE(station.server->log().toStdString());
    // The order screens as the main window opens them.
    orders::OrderScreens& screens = station.wiring->orderScreens();

    // "Criar Pedido": the window is modal; the user types while it runs.
    TypedOrder typed;
    bool typedThrough = false;
    QTimer::singleShot(0, &screens, [&] {
        TFrmPedidos* w = TFrmPedidos::instance();
        if (!w)
            return;
        typedThrough = typeAnOrder(*w, typed);
        if (w->isVisible())
            w->reject();
    });
    station.wiring->createOrder();
    ASSERT_TRUE(typedThrough) << station.dialogs.texts().join('\n').toStdString();
    ASSERT_FALSE(typed.key.isEmpty());
    EXPECT_TRUE(station.dialogs.texts().isEmpty()) << station.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("1"));
    typed.product = station.scalar("SELECT CD_PROD FROM PEDIDO_ITEM");

    // "Exportar" brought the order manager up; the order is marked and transmitted, and the
    // user connects at once. The server answers with the order's billing return.
    orders::TFrmConsultaPedido* manager = screens.orderManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->model()->rowCount(), 1);
    EXPECT_EQ(manager->model()->rows()[0].order.ID.trimmed(), typed.key);
    ASSERT_TRUE(manager->model()->setData(manager->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    station.serveReturnFile("RETORNO.HTM", ("<html><body>Pedido " + typed.key + " faturado</body></html>").toLatin1());
    station.serveReturnFile("RETORNOS.ini", (typed.key + "|S@C:\\NF\\nf" + typed.key + ".pdf*"
                                             + typed.customer.rightJustified(9, '0') + ";N\r\n").toLatin1());
    // Two of the three units typed could not be delivered: the shortage list in its fixed columns.
    station.serveReturnFile("faltas.txt", ("1" + typed.customer.rightJustified(8, '0') + typed.key.leftJustified(12, ' ') + "\r\n"
                                           + "2\r\n"
                                           + "3" + typed.product.rightJustified(11, ' ') + QString(13, ' ')
                                           + QStringLiteral("2").rightJustified(10, ' ') + "\r\n").toLatin1());
    const int program = GetParam();
    station.wiring->configRow().setPrograma(program);
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.dialogs.answer(platform::ui::Answer::Yes); // "Pedido pronto para transmissão! Deseja conectar?"
    QTest::mouseClick(manager->button(QStringLiteral("btnTransmitPed")), Qt::LeftButton);
    settle();
    // Only another program's return hand-over, which the conversion library does not know, is
    // reported; the return is applied all the same.
    EXPECT_EQ(station.dialogs.texts().size(), program == 1 ? 1 : 2) << station.dialogs.texts().join('\n').toStdString();
    // The user's own program is set back.
    EXPECT_EQ(station.wiring->configRow().programa(), program);
    EXPECT_EQ(station.dialogs.unusedAnswers(), 0);
    EXPECT_TRUE(station.requests.empty());
    // The exchange closed the manager.
    EXPECT_FALSE(screens.orderManagerOpen());

    // The order reached the server once, with the typed product and quantity.
    const QString received = station.unpackReceivedOrders();
    const QByteArray sent = readFile(received + "/tessped.ped");
    EXPECT_EQ(sent.count("\r\n2" + typed.key.toLatin1() + "\r\n"), 1) << sent.toStdString();
    EXPECT_EQ(sent.count("\r\n7"), 1) << sent.toStdString();
    EXPECT_TRUE(sent.contains("\r\n7" + typed.product.rightJustified(10, '0').toLatin1()
                              + QByteArray::number(typed.quantity).rightJustified(5, '0')))
        << sent.toStdString();
    const QByteArray json = readFile(received + "/PEDIDO.JSON");
    EXPECT_EQ(json.count("NRPEDCLI"), 1) << json.toStdString();
    // The item's value, enciphered, is the price the user saw, to the cent.
    const QByteArray item = "\"CDPROD\":\"" + typed.product.toLatin1() + "\"\r\n,\"QTDE\":\"" + QByteArray::number(typed.quantity)
                            + "\"\r\n,\"CPRECO\":\"";
    const qsizetype at = json.indexOf(item);
    ASSERT_GE(at, 0) << json.toStdString();
    const qsizetype start = at + item.size();
    const QString enciphered = QString::fromLatin1(json.mid(start, json.indexOf('"', start) - start));
    const platform::os::Money price = orders::items::decipherItemPrice(&*station.creation.priceCipher(), enciphered, typed.product.toInt());
    EXPECT_GT(price, platform::os::Money());
    EXPECT_EQ(platform::os::Formats::formatFloat(u"###,##0.00", price), typed.shownPrice) << enciphered.toStdString();
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("1"));

    // "Conectar" later: a sent order does not go out again. The standard program has nothing
    // to send (no load asked either); the other program's order folder is not on this machine,
    // which ends the send.
    station.requests.push_back({true, exchange::EnviarPedidos, {}});
    station.dialogs.answer(platform::ui::Answer::No);
    station.wiring->workflow().RunConnectWorkflow(-1);
    EXPECT_EQ(station.dialogs.unusedAnswers(), 0);
    EXPECT_TRUE(station.dialogs.texts().last().startsWith(program == 1 ? QStringLiteral("Não foi gerado nenhum arquivo de pedido")
                                                                       : QStringLiteral("O diretório C:\\LUNDAK\\EXPORTA\\ de pedidos não existe.")))
        << station.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(QDir(station.serverDir.filePath("root/inbox")).entryList({"PEDIDO*"}), QStringList{"PEDIDO.ZIP"});

    // Its return is applied: the order manager shows it billed, with its return page.
    screens.ShowOrderManager();
    manager = screens.orderManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->model()->rowCount(), 1);
    const orders::OrderListRow row = manager->model()->rows()[0];
    EXPECT_TRUE(row.billed());
    // The document its return line named, and the page the exchange archived for it.
    EXPECT_EQ(row.ARQUIVO, "nf" + typed.key + ".pdf");
    EXPECT_EQ(row.ARQRETORNO, QFileInfo(station.shownPage).fileName());
    orders::ReturnView returns;
    const auto page = returns.wholeReturnPage(row);
    ASSERT_TRUE(page.ok()) << page.error().toStdString();
    ASSERT_TRUE(page->has_value());
    EXPECT_TRUE((*page)->html.contains("Pedido " + typed.key + " faturado")) << (*page)->html.toStdString();
    EXPECT_TRUE(station.shownPage.contains("/RETORNOS/R")) << station.shownPage.toStdString();
    screens.closeOrderManager();
    settle();
    ASSERT_FALSE(screens.orderManagerOpen());

    // "Relatórios": the shortage import, with the program's options dialog and result window, on
    // the return the exchange left.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_BREVANTO_LIBRARY), station.folder.file("Brevanto.so")));
    // The user takes the options as they come and closes the list of imported orders.
    QStringList windowsSeen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || windowsSeen.contains(modal->windowTitle()))
            return;
        windowsSeen << modal->windowTitle();
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("Button1")))
            ok->click();
    });
    user.start(10);
    station.dialogs.clear();
    station.dialogs.answer(platform::ui::Answer::Yes); // "Deseja incluir pedidos importados para gerenciador de pedidos?"
    const QString returnFile = platform::os::Paths::resolve(u"retornos\\retorno.xml");
    const QByteArray shortageReturn = readFile(returnFile);
    ASSERT_FALSE(shortageReturn.isEmpty());
    station.wiring->importShortages();
    user.stop();
    EXPECT_EQ(windowsSeen, (QStringList{"Opções para importação de faltas", "Pedidos Importados"}));
    EXPECT_EQ(station.dialogs.texts(), QStringList{"Deseja incluir pedidos importados para gerenciador de pedidos?"});
    ASSERT_EQ(station.wiring->shortageImport().infoped().size(), 1);
    const exchange::ImportedOrder shortage = station.wiring->shortageImport().infoped()[0];
    EXPECT_EQ(shortage.pedidoorig, typed.key);
    EXPECT_EQ(station.scalar("SELECT CLIENTE || '|' || FATURAMENT || '|' || PRAZO FROM PEDIDO WHERE ID = '" + shortage.pedido + "'"),
              station.scalar("SELECT CLIENTE || '|' || FATURAMENT || '|' || PRAZO FROM PEDIDO WHERE ID = '" + typed.key + "'"));
    EXPECT_EQ(station.scalar("SELECT CD_PROD || '|' || QTDE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '" + shortage.pedido + "'"),
              typed.product + "|2");

    // The order manager lists it beside the billed order, ready to be sent.
    screens.ShowOrderManager();
    manager = screens.orderManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->model()->rowCount(), 2);
    QStringList listed;
    for (const auto& r : manager->model()->rows())
        listed << r.order.ID.trimmed() + (r.billed() ? "|S" : "|N");
    listed.sort();
    EXPECT_EQ(listed, (QStringList{typed.key + "|S", shortage.pedido + "|N"}));
    screens.closeOrderManager();
    settle();

    // The same return once more (its return asked for again): the rule refuses a second shortage
    // order of the billed order, and the refused import changes nothing. The user is told why;
    // nothing is asked, no empty list shows, the return stays and no number is used up.
    {
        QFile again(returnFile);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        again.write(shortageReturn);
    }
    const QString counter = station.scalar("SELECT ID FROM ID");
    windowsSeen.clear();
    station.dialogs.clear();
    user.start(10);
    station.wiring->importShortages();
    user.stop();
    EXPECT_EQ(windowsSeen, QStringList{"Opções para importação de faltas"});
    EXPECT_EQ(station.dialogs.texts(), QStringList{"Nenhum pedido de faltas foi importado.\rO pedido de faltas " + shortage.pedido.trimmed()
                                                   + " já foi gerado para o pedido " + typed.key + ". Suas faltas ficaram de fora."});
    EXPECT_EQ(readFile(returnFile), shortageReturn);
    EXPECT_EQ(station.scalar("SELECT ID FROM ID"), counter);
    EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(OrderPrograms, MainRoad, ::testing::Values(1, 3));
