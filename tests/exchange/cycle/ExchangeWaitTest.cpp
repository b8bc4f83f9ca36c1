// One exchange at a time: while Tessora waits for vandrel, no window of the program starts
// another transmission or exchange, or goes away, whatever the user clicks or types.

#include "ExchangeStation.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/OrderScreens.h"
#include "platform/db/Statement.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ExchangeWait, WhileVandrelRunsTheOrderManagerNeitherTransmitsNorCloses)
{
    ExchangeStation station;
    ASSERT_TRUE(station.ready());
    ASSERT_TRUE(station.firstLoad());
    SCOPED_TRACE(station.server->log().toStdString());
    core::Database& d = station.creation.database();

    // An order ready to go, ticked in the order manager the main window opened.
    const QString customer = station.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
    const QString product = station.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    for (const QString& sql : {QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) "
                                              "VALUES ('00000001', %1, '1', 1, 28, '1', 'N')").arg(customer),
                               QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) "
                                              "VALUES ('00000001', %1, 12, 10, 0)").arg(product)}) {
        platform::db::Statement insert(d.db(), d.Sessao(), sql);
        insert.execute();
    }
    d.Sessao().commitRetaining();

    // The order manager as the main window opens it.
    orders::OrderScreens& screens = station.wiring->orderScreens();
    screens.ShowOrderManager();
    orders::TFrmConsultaPedido* manager = screens.orderManager();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->model()->rowCount(), 1);
    ASSERT_TRUE(manager->model()->setData(manager->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));

    // The user asks for a load; while vandrel runs, "Transmitir" and "Voltar" are clicked, and
    // "Transmitir" is pressed from the keyboard too.
    bool acted = false, openDuring = false;
    int sessionsDuring = 0;
    QStringList dialogsDuring;
    station.buttonsEnabled = [&](bool enabled) {
        if (enabled || acted)
            return;
        QTimer::singleShot(0, [&] {
            acted = true;
            QPushButton* transmit = manager->button(QStringLiteral("btnTransmitPed"));
            QTest::mouseClick(transmit, Qt::LeftButton);
            transmit->setFocus();
            QTest::keyClick(transmit, Qt::Key_Space);
            QTest::mouseClick(manager->button(QStringLiteral("btnVoltar")), Qt::LeftButton);
            QCoreApplication::processEvents();
            openDuring = screens.orderManagerOpen() && manager->isVisible();
            dialogsDuring = station.dialogs.texts();
            sessionsDuring = int(station.server->log().count(QStringLiteral("session begins")));
        });
    };
    const int sessionsBefore = int(station.server->log().count(QStringLiteral("session begins")));
    station.requests.push_back({true, exchange::SolicitarCarga, {}});
    station.wiring->runExchange();

    ASSERT_TRUE(acted) << "vandrel was not waited for";
    EXPECT_TRUE(openDuring);
    EXPECT_TRUE(dialogsDuring.isEmpty()) << dialogsDuring.join('\n').toStdString();
    EXPECT_LE(sessionsDuring, sessionsBefore + 1);
    EXPECT_FALSE(station.folder.exists("enviar/PEDIDO.JSON"));
    EXPECT_TRUE(station.requests.empty());
    EXPECT_EQ(station.server->log().count(QStringLiteral("session begins")), sessionsBefore + 1);
    // The load request ends as it does: the exchange closed the manager itself, afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screens.orderManagerOpen());
}
