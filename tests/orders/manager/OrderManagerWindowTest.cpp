#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/TFrmConsultaPedido.h"

#include "../DemoOrderFolder.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QPushButton>
#include <gtest/gtest.h>

TEST(OrderManagerWindow, BilledOrdersCannotBeMarkedAndMarkedOnesAreDeleted)
{
    DemoOrderFolder demo;
    const core::TDiretivas directives = demo.directives();
    for (const char* insert :
         {"INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000001', 1, 'N', 'N', CURRENT_TIMESTAMP)",
          "INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000002', 1, 'N', 'S', CURRENT_TIMESTAMP)"})
        demo.exec(QString::fromLatin1(insert));
    exchange::TConfigCon config;
    exchange::PathConfig paths;
    platform::ui::ScriptedDialogs dialogs;
    auto* window = new orders::TFrmConsultaPedido({demo.db(), demo.sessao(), directives, config, paths, {}, {}, {}});
    orders::OrderListModel* model = window->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessora-Exportação de pedidos"));

    // Each row found by its key.
    const int open = model->rows()[0].order.ID == "00000001" ? 0 : 1;
    const int billed = 1 - open;
    EXPECT_FALSE(model->setData(model->index(billed, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model->data(model->index(billed, 0), Qt::CheckStateRole).isValid());
    ASSERT_TRUE(model->setData(model->index(open, 0), Qt::Checked, Qt::CheckStateRole));

    dialogs.answer(platform::ui::Answer::Yes);
    window->cxbExcluirPedidoClick();
    EXPECT_EQ(demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000002"});
    EXPECT_EQ(model->rowCount(), 1);
    delete window;
}
