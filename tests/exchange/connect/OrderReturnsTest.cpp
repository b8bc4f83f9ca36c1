/*
 * Checks how return lines are read and applied to stored orders. parseReturnLine splits the line
 * into order|billed@path*customer;reopen, keeps only the file name from the path cut to 30
 * characters, and rejects a line without a bar. ApplyOrderReturns reads
 * receber/pedido/RETORNOS.ini, updates the billing state of the matching PEDIDO rows, and renames
 * RETORNO.ini to RETORNO.old while leaving RETORNOS.ini in place.
 */
#include "exchange/connect/OrderReturns.h"

#include "../../orders/DemoOrderFolder.h"

#include <gtest/gtest.h>

TEST(OrderReturns, ReturnLinesAreReadByTheirMarks)
{
    const auto r = exchange::parseReturnLine("00001234|S@C:\\NF\\123456.pdf*000000777;N");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, QStringLiteral("00001234"));
    EXPECT_EQ(r->billed, QStringLiteral("S"));
    EXPECT_EQ(r->file, QStringLiteral("123456.pdf"));
    EXPECT_EQ(r->customer, QStringLiteral("000000777"));
    EXPECT_FALSE(r->reopen);
    EXPECT_FALSE(exchange::parseReturnLine("00001234 S"));
    const auto bare = exchange::parseReturnLine("7|N@/srv/retornos/uma-nota-com-um-nome-muito-longo-demais.pdf");
    ASSERT_TRUE(bare);
    // The file name is cut to its first 30 characters.
    EXPECT_EQ(bare->file, QStringLiteral("uma-nota-com-um-nome-muito-lon"));
    EXPECT_EQ(bare->customer, QString());
}

// Returns applied to orders stored by the program: by key, by the other program's number, only
// for the customer named, and a billed order reopened.
TEST(OrderReturns, BillingStateOfTheReturnedOrders)
{
    DemoOrderFolder demo;
    // Order 00000009 is linked to 00001234 through PEDORIGINA, 00001235 belongs to another
    // customer than its line names, and 00000050 is already billed.
    for (const char* insert :
         {"INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO, TMP) VALUES ('00001234', 777, 'N', 'S', 'S')",
          "INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO, TMP) VALUES ('00001235', 778, 'N', 'S', 'S')",
          "INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO, TMP, PEDORIGINA) VALUES ('00000009', 777, '', 'S', 'S', '00001234')",
          "INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO, TMP, ARQUIVO) VALUES ('00000050', 5, 'S', 'N', 'N', 'old.pdf')"})
        demo.exec(QString::fromUtf8(insert));
    demo.folder().write("receber/pedido/RETORNOS.ini",
                        "00001234|S@C:\\NF\\123456.pdf*000000777;N\r\n"
                        "00001235|S@C:\\NF\\9.pdf*000000777;N\r\n"
                        "no bar here\r\n"
                        "00000050|S@C:\\NF\\new.pdf*000000005;S\r\n");
    demo.folder().write("receber/pedido/RETORNO.ini", "previous\r\n");

    ASSERT_TRUE(exchange::ApplyOrderReturns(demo.db(), demo.sessao()));

    // 00001234 and the order linked to it are billed with the document name. 00001235 is left
    // alone because its customer differs from the one in its line. The ;S line reopens 00000050
    // with the new document. The line without a bar is skipped.
    EXPECT_EQ(demo.rows("SELECT ID, FATURADO, ENVIADO, TMP, ARQUIVO FROM PEDIDO WHERE ID IN ('00001234','00001235','00000009','00000050') ORDER BY ID"),
              (QStringList{"00000009|S|N|N|123456.pdf", "00000050|N|N|N|new.pdf", "00001234|S|N|N|123456.pdf",
                           "00001235|N|S|S|<null>"}));
    EXPECT_TRUE(demo.folder().exists("receber/pedido/RETORNO.old"));
    EXPECT_FALSE(demo.folder().exists("receber/pedido/RETORNO.ini"));
    EXPECT_TRUE(demo.folder().exists("receber/pedido/RETORNOS.ini"));
}
