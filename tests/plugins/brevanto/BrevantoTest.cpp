/*
 * Tests turning a shortage return into numbered shortage orders, and writing and reading back the
 * orders file. buildShortageOrders takes a request of return file, condition and branch, plus a
 * counter it advances once for each order it makes. Each test checks that counter as well as the
 * result, because a failure or an empty return must leave it as it was.
 */
#include "plugins/brevanto/ShortageOrders.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace plugins::brevanto;
using testing_support::TempProgramFolder;

namespace {

// Two billed orders with shortages (the first with one product twice and a zero quantity), one
// whose only shortage is zero, one without any.
const QByteArray Return = R"(<?xml version="1.0" encoding="UTF-8"?>
<retorno>
  <pedido numero="A-5531" cliente="123" faturamento="3" prazo="28" filial="2">
    <falta produto="1001" quantidade="4"/>
    <falta produto="1002" quantidade="0"/>
    <falta produto="1001" quantidade="2"/>
    <falta produto="1003" quantidade="1"/>
  </pedido>
  <pedido numero="00000009" cliente="77" faturamento="5" prazo="0">
    <falta produto="1002" quantidade="0"/>
  </pedido>
  <pedido numero="00000010" cliente="77" faturamento="5" prazo="0"/>
  <pedido numero="00000011" cliente="78" faturamento="1" prazo="14" filial="1">
    <falta produto="2002" quantidade="12"/>
  </pedido>
</retorno>
)";

} // namespace

TEST(BrevantoShortageOrders, OneOrderPerReturnedOrderWithShortagesNumberedFromTheCounter)
{
    TempProgramFolder folder;
    folder.write("retornos/retorno.xml", Return);
    struct Case
    {
        const char* name;
        QString condition;
        int keepCondition[2];
    };
    // An empty condition keeps each order's own billing value from the return (3 and 1). " 9 " is
    // trimmed to 9 and set on both orders.
    const Case cases[] = {{"each keeps its condition", "", {3, 1}}, {"a new condition for all", " 9 ", {9, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Orders are numbered from the counter plus one: 41 gives 00000042 and 00000043, and the
        // counter ends at the last number used.
        int counter = 41;
        auto orders = buildShortageOrders({folder.file("retornos/retorno.xml"), c.condition, "4"}, counter);
        ASSERT_TRUE(orders) << orders.error().toStdString();
        EXPECT_EQ(counter, 43);
        // A-5531's two lines of product 1001 are added into one (4 + 2 = 6), and its zero line of
        // 1002 is dropped. 00000009 has only a zero shortage and 00000010 has none, so neither
        // yields an order. The request's branch "4" stands in each order in place of the return's
        // filial attribute.
        EXPECT_EQ(orders.value(), (QVector<ShortageOrder>{
                                      {"00000042", "A-5531", 123, c.keepCondition[0], 28, 4, {{1001, 6}, {1003, 1}}},
                                      {"00000043", "00000011", 78, c.keepCondition[1], 14, 4, {{2002, 12}}}}));
    }
}

TEST(BrevantoShortageOrders, TheOrdersFileReadsBackAsWritten)
{
    TempProgramFolder folder;
    // The reference with XML special characters checks that writing escapes text. The second
    // order, with an empty reference and no items, checks that empty values read back unchanged.
    const QVector<ShortageOrder> orders{{"00000042", "A-5531 <&\">", 123, 3, 28, 4, {{1001, 6}, {1003, 1}}},
                                        {"00000043", "", 78, 1, 14, 4, {}}};
    ASSERT_TRUE(writeOrders(folder.file("pedidos.xml"), orders));
    auto read = readOrders(folder.file("pedidos.xml"));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read.value(), orders);
}

TEST(BrevantoShortageOrders, BadInputIsRefusedWithItsReason)
{
    TempProgramFolder folder;
    folder.write("ok.xml", Return);
    folder.write("cut.xml", Return.left(Return.size() / 2));
    folder.write("other.xml", "<pedidos/>");
    folder.write("bad-item.xml", R"(<retorno><pedido numero="1" cliente="1" faturamento="1" prazo="1"><falta produto="x" quantidade="1"/></pedido></retorno>)");
    // Adding 1 to 2147483647 for the same product would overflow an int when the two lines are
    // merged, so the build must refuse it.
    folder.write("huge.xml", R"(<retorno><pedido numero="1" cliente="1" faturamento="1" prazo="1"><falta produto="5" quantidade="2147483647"/><falta produto="5" quantidade="1"/></pedido></retorno>)");
    folder.write("bad-order.xml", R"(<retorno><pedido numero="1" cliente="" faturamento="1" prazo="1"/></retorno>)");
    const std::pair<ShortageRequest, const char*> cases[] = {
        {{folder.file("cut.xml"), "", "1"}, "cut.xml"},
        {{folder.file("other.xml"), "", "1"}, "<retorno>"},
        {{folder.file("bad-item.xml"), "", "1"}, "item inválido"},
        {{folder.file("bad-order.xml"), "", "1"}, "pedido com atributos inválidos"},
        {{folder.file("huge.xml"), "", "1"}, "grande demais"},
        {{folder.file("ok.xml"), "3A", "1"}, "\"3A\""},
        {{folder.file("ok.xml"), "", ""}, "filial"},
    };
    for (const auto& [request, reason] : cases) {
        SCOPED_TRACE(reason);
        // The counter must stay at 5 on every failure, so no number is spent on a refused request.
        int counter = 5;
        auto orders = buildShortageOrders(request, counter);
        ASSERT_FALSE(orders);
        EXPECT_TRUE(orders.error().contains(QString::fromUtf8(reason))) << orders.error().toStdString();
        EXPECT_EQ(counter, 5);
        // Reasons name the file, never its folder.
        EXPECT_FALSE(orders.error().contains(folder.path())) << orders.error().toStdString();
    }
}

// No return received yet is a return without shortages.
TEST(BrevantoShortageOrders, AMissingReturnHasNoShortages)
{
    TempProgramFolder folder;
    int counter = 5;
    // No return file is ever written in this fresh folder.
    auto orders = buildShortageOrders({folder.file("retornos/retorno.xml"), "", "1"}, counter);
    ASSERT_TRUE(orders) << orders.error().toStdString();
    EXPECT_TRUE(orders->isEmpty());
    EXPECT_EQ(counter, 5);
}
