#include "DemoOrderFolder.h"

#include "orders/OrderSession.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/PriceMath.h"
#include "orders/products/QueryProducts.h"
#include "platform/os/Formats.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using orders::HeaderRow;
using orders::OrderSession;
using namespace orders::pricing;

namespace {

Money m(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

// An order of customer 10001 through branch 2, condition 1 and term 3 of the demo load, with
// three items: 3 and 7 units at 10.00 less 3.33 % with an ST of 1.2345 (line 1) and 12 units
// at 4.35 (line 2).
struct PricedOrder
{
    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
    std::unique_ptr<OrderSession> session;

    explicit PricedOrder(const std::function<void(core::TDiretivas&)>& directives)
    {
        core::TDiretivas d = f.directives();
        d.USA_ST = "S";
        d.TIPO_MIN = "C";
        d.REGRA_MINIMO_MAIOR = "N";
        d.EXIBE_PARCELAS = "N";
        directives(d);
        session = f.openDemoOrder(d);
        const QString key = session->orderKey();
        const auto product = [&](int line, int skip) {
            return f.scalar(QStringLiteral("SELECT FIRST 1 SKIP %2 COD_PROD FROM PRODUTO WHERE CDLINHA = %1 ORDER BY COD_PROD")
                                .arg(line)
                                .arg(skip));
        };
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
                              "VALUES ('%1', %2, 3, 10.00, 3.33, 1.2345, 'UN')")
                   .arg(key, product(1, 0)));
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
                              "VALUES ('%1', %2, 7, 10.00, 3.33, 1.2345, 'UN')")
                   .arg(key, product(1, 1)));
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
                              "VALUES ('%1', %2, 12, 4.35, 0, 0, 'UN')")
                   .arg(key, product(2, 0)));
    }
};

} // namespace

TEST(OrderPricing, theFooterOfAnOpenOrder)
{
    PricedOrder o([](core::TDiretivas& d) { d.SEPARA_LINHA = "N"; });
    OrderPricing pricing(*o.session);
    EXPECT_TRUE(pricing.lines().empty());
    const HeaderMinimums minimums = pricing.headerMinimums();
    EXPECT_EQ(minimums.condition, m("250.00")); // the demo load's condition 1
    EXPECT_EQ(pricing.orderMinimum(), m("250.00"));

    const OrderPricing::Footer footer = pricing.recalcTotals();
    EXPECT_EQ(footer.totals.items, 3);
    EXPECT_EQ(footer.totals.units, 22);
    // Not split by line: the line-2 item counts in the one total.
    EXPECT_EQ(footer.totals.total1, m("148.80"));
    EXPECT_EQ(footer.totals.totalST1, m("161.10"));
    EXPECT_EQ(footer.labels.quantities, "Itens...:  3\rUnidades: 22");
    EXPECT_EQ(footer.labels.minimum, " Mínimo s/ ST: R$ 250,00");
    EXPECT_EQ(footer.labels.total, " Total  s/ ST: R$ 148,80");
    EXPECT_EQ(footer.labels.totalST, " Total  c/ ST: R$ 161,10");
    EXPECT_EQ(footer.labels.totalColour, FooterColour::Red);
    EXPECT_FALSE(footer.grid.has_value());
}

TEST(OrderPricing, aSplitOrderTakesTheTermsLineMinimums)
{
    PricedOrder o([](core::TDiretivas& d) {
        d.SEPARA_LINHA = "S";
        d.PRAZO_LINHA = "S";
    });
    // Every term of the condition, so that a second term (two-term mode) has the same line-2 minimum.
    o.f.exec("UPDATE COND_PRAZO SET MINIMO_LINHA1 = 120.00, MINIMO_LINHA2 = 40.00 WHERE COD_COND = 1");
    OrderPricing pricing(*o.session);
    ASSERT_FALSE(pricing.lines().empty());
    EXPECT_FALSE(pricing.lineName(1).isEmpty());
    EXPECT_TRUE(pricing.lineName(-7).isEmpty());

    const OrderPricing::Footer footer = pricing.recalcTotals();
    EXPECT_EQ(footer.totals.way, TotalsWay::TermLines);
    EXPECT_EQ(footer.totals.minimum, m("120.00"));
    EXPECT_EQ(footer.totals.minimum2, m("40.00"));
    ASSERT_TRUE(footer.grid.has_value());
    EXPECT_FALSE(footer.grid->compact);
    // Labels, line 1 (96.60, below 120.00) and line 2 (52.20, above 40.00).
    ASSERT_EQ(footer.grid->columns.size(), 3u);
    EXPECT_EQ(footer.grid->cell(1, 2), "R$ 96,60");
    EXPECT_TRUE(footer.grid->highlighted(1, 2));
    EXPECT_EQ(footer.grid->cell(2, 3), "R$ 52,20");
    EXPECT_FALSE(footer.grid->highlighted(2, 2));
}

TEST(OrderPricing, tiersOnDemandFromTheProductQueryToTheSelectedRow)
{
    PricedOrder o([](core::TDiretivas& d) {
        d.SEPARA_LINHA = "N";
        d.TIPO_PROGR = "F";
        d.TIPO_ST = "F";
        d.ST_PROGR = "N";
        d.ITEM_SEM_ESTQ = "S";
        d.TIPO_UNID_PROD = "N";
    });
    const QString code = o.f.scalar("SELECT FIRST 1 P.COD_PROD FROM PRODUTO P WHERE NOT EXISTS (SELECT 1 FROM "
                                    "TMP_PROGRESSIVO G WHERE G.COD_PROD = P.COD_PROD) ORDER BY P.COD_PROD");
    // No discount in the list for the demo customer: both tiers are above it.
    o.f.exec(QStringLiteral("DELETE FROM TMP_EXCECOES_PROD_FIL WHERE COD_PROD = %1").arg(code));
    o.f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_DESC_PROD_CLI (CD_CLI, CD_PROD, DESCONTO) VALUES (10001, %1, 0) "
                            "MATCHING (CD_CLI, CD_PROD)").arg(code));
    o.f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2, ST1, ST2) "
                            "VALUES (1, %1, 6, 12, 4, 9, 0.25, 0.40)")
                 .arg(code));
    OrderPricing pricing(*o.session);
    orders::ProductRowStore store;
    orders::QueryProducts query(o.f.db(), o.f.sessao(), o.session->directives(), store);
    orders::ProductQueryHeader header;
    header.orderId = o.session->orderKey();
    header.customer = 10001;
    header.branch = 2;
    header.condition = 1;
    header.term = 3;
    query.setHeader(header);
    pricing.attach(query);
    query.run(0, code);
    ASSERT_EQ(store.count(), 1);
    const orders::ProductRow& row = store.row(0);
    // The best price only: 9 % off the price plus the best tier's ST, each cut to cents as an
    // item counts them; no slots yet.
    EXPECT_EQ(row.MELHOR_PRECO, netUnitPrice(row.PRECO, m("9")) + m("0.40"));
    EXPECT_EQ(row.qtde[0], -1);

    // Selecting the row loads its slots, and the strip shows them.
    SelectedProduct selected(o.session->directives(), store, nullptr, &pricing.tiers());
    selected.context = [&] { return pricing.selectedProductContext(); };
    const auto detail = selected.selectionMoved();
    ASSERT_TRUE(detail);
    EXPECT_EQ(store.row(0).qtde[1], 12);
    ASSERT_EQ(detail->strip.columns.size(), 2u);
    EXPECT_EQ(detail->strip.columns[1].cells[1], "9,00");
    EXPECT_EQ(detail->princRefWidthFactor, 0.7);
    // With its slots loaded the scale price is the strip's price of the best tier, to the cent.
    ASSERT_TRUE(store.row(0).MELHOR_PRECO);
    EXPECT_EQ(platform::os::Formats::twoDecimals(*store.row(0).MELHOR_PRECO), detail->strip.columns[1].cells.last().trimmed());
}

// The product query takes a product's price from the first source that has one (the branch's
// exception, the condition's price, the branch's price table, the product's own) and its
// discount from the first that has one (the exception, the customer's, the condition's for the
// product, for its supplier, for its group; none is 0), naming where the discount came from.
// It also gives the quantity the order holds of the product bought on its own, whether a kit of
// the order holds it, and the product's principal unit.
TEST(OrderPricing, theProductQueryTakesPriceAndDiscountFromTheFirstSourceThatHasOne)
{
    DemoOrderFolder f;
    QStringList codes = f.rows(QStringLiteral("SELECT FIRST 6 COD_PROD FROM PRODUTO ORDER BY COD_PROD"));
    ASSERT_EQ(codes.size(), 6);
    // Each product with a supplier and a group of its own, and no price or discount of the load.
    for (int i = 0; i < 6; ++i) {
        const QString c = codes[i];
        f.exec(QStringLiteral("UPDATE PRODUTO SET COD_FORN = %1, COD_GRUPO = %1 WHERE COD_PROD = %2").arg(900001 + i).arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_EXCECOES_PROD_FIL WHERE COD_PROD = %1").arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_DESC_PROD_CLI WHERE CD_PROD = %1").arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_COND_PROD WHERE COD_PRODUTO = %1").arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_PRECO_CONDICAO WHERE COD_PRODUTO = %1").arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_PRECO_TABELA WHERE COD_PRODUTO = %1").arg(c));
        f.exec(QStringLiteral("DELETE FROM TMP_PRODUTO WHERE COD_PROD = %1").arg(c));
    }
    const auto arrange = [&](const QString& sql, int product) { f.exec(sql.arg(codes[product])); };
    // Each product has its winning source and the ones after it, which it must not take.
    arrange("INSERT INTO TMP_EXCECOES_PROD_FIL (COD_FIL, ID_COND, COD_PROD, PRECO, DESCONTO) VALUES (2, 1, %1, 11.11, 1.5)", 0);
    arrange("INSERT INTO TMP_DESC_PROD_CLI (CD_CLI, CD_PROD, DESCONTO) VALUES (10001, %1, 9)", 0);
    arrange("INSERT INTO TMP_PRECO_CONDICAO (COD_COND, COD_PRODUTO, ST_CONFIG, PRECO) VALUES (1, %1, 0, 99)", 0);
    arrange("INSERT INTO TMP_EXCECOES_PROD_FIL (COD_FIL, ID_COND, COD_PROD) VALUES (2, 1, %1)", 1);
    arrange("INSERT INTO TMP_DESC_PROD_CLI (CD_CLI, CD_PROD, DESCONTO) VALUES (10001, %1, 2.5)", 1);
    arrange("INSERT INTO TMP_COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG, DESCONTO) VALUES (1, %1, 0, 9)", 1);
    arrange("INSERT INTO TMP_PRECO_CONDICAO (COD_COND, COD_PRODUTO, ST_CONFIG, PRECO) VALUES (1, %1, 0, 22.22)", 1);
    arrange("INSERT INTO TMP_PRECO_TABELA (TBL, COD_PRODUTO, COD_FIL, PRECO) VALUES (1, %1, 2, 99)", 1);
    arrange("INSERT INTO TMP_COND_PROD (COD_COND, COD_PRODUTO, ST_CONFIG, DESCONTO) VALUES (1, %1, 0, 3.5)", 2);
    f.exec(QStringLiteral("INSERT INTO TMP_COND_FORN (COD_COND, COD_FORN, DESCONTO) VALUES (1, 900003, 9)"));
    arrange("INSERT INTO TMP_PRECO_TABELA (TBL, COD_PRODUTO, COD_FIL, PRECO) VALUES (1, %1, 2, 33.33)", 2);
    arrange("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (%1, 99)", 2);
    f.exec(QStringLiteral("INSERT INTO TMP_COND_FORN (COD_COND, COD_FORN, DESCONTO) VALUES (1, 900004, 4.5)"));
    f.exec(QStringLiteral("INSERT INTO TMP_COND_GRUPO (COD_COND, COD_GRUPO, DESCONTO) VALUES (1, 900004, 9)"));
    arrange("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (%1, 44.44)", 3);
    f.exec(QStringLiteral("INSERT INTO TMP_COND_GRUPO (COD_COND, COD_GRUPO, DESCONTO) VALUES (1, 900005, 5.5)"));
    arrange("INSERT INTO TMP_PRECO_TABELA (TBL, COD_PRODUTO, COD_FIL, PRECO) VALUES (1, %1, 3, 99)", 4);
    arrange("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (%1, 55.55)", 4);
    arrange("INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (%1, 66.66)", 5);
    // The order holds 7 of the second product on its own, 2 of it in a kit, and the third only
    // in a kit.
    arrange("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
            "VALUES ('T1', %1, 7, 1, 0, 0, 'UN')", 1);
    arrange("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
            "VALUES ('T1', %1, 77, 2, 1, 0, 0, 'UN')", 1);
    arrange("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
            "VALUES ('T1', %1, 77, 3, 1, 0, 0, 'UN')", 2);

    // The unit shown is the first stored one marked principal, else the first stored one.
    for (int i = 0; i < 6; ++i)
        f.exec(QStringLiteral("DELETE FROM PRODUTO_UNIDADE WHERE COD_PROD = %1").arg(codes[i]));
    arrange("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'FD', 12, 'N')", 3);
    arrange("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'CX', 10, 'N')", 3);
    arrange("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'FD', 12, 'N')", 4);
    arrange("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'UN', NULL, 'S')", 4);
    arrange("INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (%1, 'CX', 10, 'S')", 4);

    const QStringList expected = {
        "11,11|1,5|EXCECAO|1,5|0|N||UN|1|S",     "22,22|2,5|CLIENTE|2,5|7|S||UN|1|S",
        "33,33|3,5|PRODUTO|3,5|0|S||UN|1|S",     "44,44|4,5|FORNECEDOR|4,5|0|N||FD|12|N",
        "55,55|5,5|GRUPO|5,5|0|N||UN|1|S",       "66,66|0|NAO|0|0|N||UN|1|S"};
    for (int i = 0; i < 6; ++i) {
        const QStringList row = f.rows(QStringLiteral("SELECT PRECO_1, DESCONTO, TIPODESC, DESCTOPADR, QTDE_PEDIDA, COMPRADO_KIT, KIT, "
                                                      "UNIDADE, FATOR, PRINCIPAL "
                                                      "FROM SP_CONSULTA_PRODUTO('T1', 10001, 2, 1, 3, 0, '%1', 'T', 0, 0)")
                                           .arg(codes[i]));
        ASSERT_EQ(row.size(), 1) << i;
        EXPECT_EQ(row.first().toStdString(), expected[i].toStdString()) << "product " << i;
    }
    // In units of sale each stored unit is a row of its own, by factor, and only once: two units
    // marked principal do not bring the product twice.
    f.exec(QStringLiteral("UPDATE PARAM_PE SET TIPO_UNID_PROD = 'M'"));
    EXPECT_EQ(f.rows(QStringLiteral("SELECT UNIDADE, FATOR, PRINCIPAL "
                                    "FROM SP_CONSULTA_PRODUTO('T1', 10001, 2, 1, 3, 0, '%1', 'T', 0, 0)")
                         .arg(codes[4])),
              QStringList({"UN|1|S", "CX|10|S", "FD|12|N"}));
}
