// An order with items opened with "Editar Pedido" takes what its user types at once, as the window
// comes up, in its search box: a product code's first digit never reaches the term's lookup (which
// would change the order's term and reprice its items without a question) and no letter is lost;
// with the documents alert over it, the same before the alert comes and once it is closed.

#include "orders/OrderSession.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/OrderScreens.h"
#include "orders/managerui/TFrmConsultaPedido.h"
#include "orders/window/TFrmPedidos.h"

#include "../DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class EditedOrderKeysTest : public ::testing::Test
{
protected:
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    orders::OrderManagerContext context()
    {
        return {demo.db(), demo.sessao(), directives, config, paths, {}, {}, {}, &demo.priceCipher(), {}};
    }

    // What the order window's user met, noted as it happened.
    struct Seen
    {
        QStringList focus;  // the window's focused control whenever keys were typed
        QString searchBox;  // the search box's text when the window was left
        bool alert = false; // the documents alert came up
        QString failure;
    };

    // Types `keys` into whatever has the order window's focus, as the keyboard delivers them.
    static void typeAtOnce(orders::TFrmPedidos& w, const QString& keys, Seen& seen)
    {
        QWidget* focus = w.focusWidget();
        seen.focus << (focus ? focus->objectName() : QStringLiteral("(none)"));
        if (focus)
            QTest::keyClicks(focus, keys);
    }

    DemoOrderFolder demo;
    core::TDiretivas directives = demo.plainDirectives();
    core::TConfigCon config;
    core::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;
};

TEST_F(EditedOrderKeysTest, WhatIsTypedAtOnceGoesToTheSearchBoxAndTheTermStays)
{
    directives.ALERTA_ALVARA = "S";
    // A document due, so that the alert has something to show.
    demo.exec("UPDATE DOCUMENTO_CLIENTE SET SITUACAO = 'VD' WHERE COD_CLI = (SELECT MIN(COD_CLI) FROM DOCUMENTO_CLIENTE)");
    ASSERT_NE(demo.scalar("SELECT COUNT(*) FROM DOCUMENTO_CLIENTE WHERE SITUACAO = 'VD'"), "0");
    const QString product =
        demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE COALESCE(MULTIPLO, 1) <= 1 ORDER BY COD_PROD");
    // The terms the customer may choose: the order stands on the first, a typed "3" would pick
    // another one starting with it when it reached the term's lookup.
    const struct
    {
        const char* way;
        bool alert;
    } ways[] = {{"Editar Pedido", false}, {"Editar Pedido with the documents alert", true}};
    int number = 0;
    for (const auto& way : ways) {
        orders::OrderSession::setDocumentsAlertEnabled(way.alert);
        const QString id = QStringLiteral("%1").arg(++number, 8, 10, QLatin1Char('0'));
        demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, DTCRIACAO) "
                                 "VALUES ('%1', 10001, '2', 1, 3, 'N', 'N', CURRENT_TIMESTAMP)").arg(id));
        demo.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, PZ, QTDE, PRECO, DESCONTO) VALUES ('%1', %2, 3, 3, 33.6, 0)")
                      .arg(id, product));
        const QString before = demo.scalar(QStringLiteral("SELECT P.PRAZO || ' ' || I.PRECO || ' ' || I.DESCONTO FROM PEDIDO P "
                                                          "JOIN PEDIDO_ITEM I ON I.ID_PEDIDO = P.ID WHERE P.ID = '%1'").arg(id));

        orders::OrderScreens screens(context(), nullptr);
        screens.ShowOrderManager();
        QPointer<orders::TFrmConsultaPedido> manager = screens.orderManager();
        ASSERT_TRUE(manager) << way.way;
        int row = -1;
        for (int r = 0; r < manager->model()->rowCount(); ++r)
            if (manager->model()->rows()[r].order.ID == id)
                row = r;
        ASSERT_GE(row, 0) << way.way;
        manager->grid()->setCurrentIndex(manager->model()->index(row, 1));

        // The first thing the window's loop runs: the keys typed as the window comes up. With
        // the alert, its OK pressed with Enter once it shows, and the keys typed again at once.
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            orders::TFrmPedidos* w = orders::TFrmPedidos::instance();
            if (!w) {
                seen.failure = "no order window";
                return;
            }
            typeAtOnce(*w, QStringLiteral("3di"), seen);
        });
        QTimer alertWatch;
        alertWatch.setInterval(5);
        const bool alertExpected = way.alert;
        QObject::connect(&alertWatch, &QTimer::timeout, [&seen, &alertWatch, alertExpected] {
            orders::TFrmPedidos* w = orders::TFrmPedidos::instance();
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w || !modal)
                return;
            if (modal == w) {
                if (seen.focus.isEmpty() || (alertExpected && !seen.alert))
                    return;
                // The window alone: the keys typed so far are noted and the window left by "Sair".
                alertWatch.stop();
                seen.searchBox = w->EdConsulta()->text();
                w->findChild<QPushButton*>(QStringLiteral("cxButton1"))->click();
                return;
            }
            if (modal->windowTitle() != u"Alerta documentação!")
                return;
            seen.alert = true;
            QWidget* inAlert = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(inAlert, Qt::Key_Return);
            if (!modal->isVisible())
                typeAtOnce(*w, QStringLiteral("p3"), seen);
        });
        alertWatch.start();
        QTest::mouseClick(manager->button("btnEditaPed"), Qt::LeftButton);
        testing_support::settle();
        alertWatch.stop();

        ASSERT_TRUE(seen.failure.isEmpty()) << way.way << ": " << seen.failure.toStdString();
        EXPECT_EQ(seen.alert, way.alert) << way.way;
        const QStringList expectedFocus = way.alert ? QStringList{"EdConsulta", "EdConsulta"} : QStringList{"EdConsulta"};
        EXPECT_EQ(seen.focus, expectedFocus) << way.way;
        EXPECT_EQ(seen.searchBox.toUpper(), way.alert ? QStringLiteral("3DIP3") : QStringLiteral("3DI")) << way.way;
        EXPECT_EQ(demo.scalar(QStringLiteral("SELECT P.PRAZO || ' ' || I.PRECO || ' ' || I.DESCONTO FROM PEDIDO P "
                                             "JOIN PEDIDO_ITEM I ON I.ID_PEDIDO = P.ID WHERE P.ID = '%1'").arg(id)),
                  before)
            << way.way;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << way.way << ": " << dialogs.texts().join(u'\n').toStdString();
        dialogs.clear();
    }
}

} // namespace
