/*
 * Runs the pricing code against the shared product database. Each case inserts rows with SQL
 * through ProductDatabase::shared(), builds directives and a request from the shared header, then
 * checks what TierLoader, computeLocalST, TotalsCalculator and SelectedProduct write back.
 * TierLoader fills a ProductRow's tier slots from TMP_PROGRESSIVO and keeps a cache, and a failed
 * load must leave both the row and the cache as they were. A ScriptedDialogs object is created
 * before the code under test runs, so any message that code raises is recorded and can be counted.
 * All cases share one database, so each uses its own product codes and order keys.
 */
#include "ProductDatabase.h"

#include "core/schema/ProcedureCatalogue.h"
#include "orders/pricing/LocalST.h"
#include "orders/pricing/OrderTotals.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricing/TierLoader.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace orders;
using namespace orders::pricing;
using products_test::ProductDatabase;

namespace {

// Parses a plain decimal and dereferences the result, so every literal passed must parse; all
// expected amounts below are built this way.
Money m(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

// Copies customer, branch, condition and term from the shared header, so the tiers looked up are
// those of the header's condition. A stock of 10 keeps the load from being skipped, as the
// no-stock case shows.
TierRequest requestFor(ProductDatabase& data, int product)
{
    const ProductQueryHeader h = data.header();
    TierRequest r;
    r.customer = h.customer;
    r.branch = h.branch;
    r.condition = h.condition;
    r.term = h.term;
    r.product = product;
    r.stock = 10;
    return r;
}

// Starts every quantity slot at -1, the marker the loader and the checks below read as an empty
// slot.
ProductRow emptySlots(const char* price = "10.00")
{
    ProductRow row;
    row.PRECO = m(price);
    row.qtde.fill(-1);
    return row;
}

// Directives under which tiers carry their own ST (ST_PROGR "S") and items without stock still
// load (ITEM_SEM_ESTQ "S"). Each case copies them and changes only the field it studies.
core::TDiretivas tierDirectives(ProductDatabase& data)
{
    core::TDiretivas d = data.directives();
    d.TIPO_PROGR = "F";
    d.ST_PROGR = "S";
    d.TIPO_ST = "P";
    d.ITEM_SEM_ESTQ = "S";
    d.CPT = "NULL";
    return d;
}

} // namespace

TEST(TierLoader, loadsImprovingTiersOfTheConditionAndItsPromotions)
{
    ProductDatabase& data = ProductDatabase::shared();
    // Under condition 1, product 910001 gets a falling middle tier. Product 910002 gets five tiers
    // from condition 1 and five more from 990001, a condition with FILHA -1 that FAT_CLIENTE
    // grants to customer 10001.
    data.database().exec(R"(
        INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, DESC1, DESC2, DESC3, ST1, ST2, ST3)
            VALUES (1, 910001, 10, 20, 30, 5, 3, 8, 0.5, 0.6, 0.7);
        INSERT INTO FATURAMENTO (COD_COND, DESCRICAO, FILHA) VALUES (990001, 'PROMOÇÃO TESTE', -1);
        INSERT INTO FAT_CLIENTE (COD_CLIENTE, COD_COND) VALUES (10001, 990001);
        INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, QTDE4, QTDE5, DESC1, DESC2, DESC3, DESC4, DESC5,
                                     ST1, ST2, ST3, ST4, ST5)
            VALUES (1, 910002, 10, 20, 30, 40, 50, 1, 2, 3, 4, 5, 0.1, 0.2, 0.3, 0.4, 0.5);
        INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, QTDE4, QTDE5, DESC1, DESC2, DESC3, DESC4, DESC5,
                                     ST1, ST2, ST3, ST4, ST5)
            VALUES (990001, 910002, 60, 70, 80, 90, 100, 6, 7, 8, 9, 10, 0.6, 0.7, 0.8, 0.9, 1.0);
    )");
    const core::TDiretivas d = tierDirectives(data);
    platform::ui::ScriptedDialogs dialogs;
    TierLoader loader(data.db(), data.sessao(), d);

    // 10 -> 5 %, 20 -> 3 %, 30 -> 8 %: the tier of 20 does not improve on 5 % and is dropped.
    ProductRow row = emptySlots();
    ASSERT_TRUE(loader.loadRow(row, requestFor(data, 910001), false, false));
    EXPECT_EQ(row.qtde[0], 10);
    EXPECT_EQ(row.desc[0], m("5"));
    EXPECT_EQ(row.VLST[0], m("0.5"));
    EXPECT_EQ(row.qtde[1], 30);
    EXPECT_EQ(row.desc[1], m("8"));
    EXPECT_EQ(row.VLST[1], m("0.7"));
    EXPECT_EQ(row.qtde[2], -1);
    EXPECT_EQ(row.DESTACA_PROGR_FILHA, 0);
    // A full load enters the cache under the customer and condition from the header, together with
    // the product code.
    EXPECT_TRUE(loader.isCached(10001, 1, 910001));

    // Ten improving tiers, five of them from a promotion granted to the customer: eight slots,
    // each with its own ST; the child-condition tiers mark the product.
    ProductRow ten = emptySlots();
    // Ten tiers exist, but only slots 0 to 7 are filled and checked, so the promotion's 90 and 100
    // tiers are not kept.
    ASSERT_TRUE(loader.loadRow(ten, requestFor(data, 910002), false, false));
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(ten.qtde[std::size_t(n)], 10 * (n + 1));
        EXPECT_EQ(ten.desc[std::size_t(n)], Money::fromInteger(n + 1));
        // fromUnits(1000 * (n + 1)) equals 0.1, 0.2 … 0.8. These are ST1..ST5 of condition 1
        // followed by ST1..ST3 of the promotion, so amounts hold four decimal places.
        EXPECT_EQ(ten.VLST[std::size_t(n)], Money::fromUnits(1000 * (n + 1)));
    }
    EXPECT_EQ(ten.DESTACA_PROGR_FILHA, 1);
    EXPECT_EQ(ten.PROMO, 1);

    // A cached child-condition product is a promotion again while the product panel shows.
    ten.PROMO = -1;
    // The fourth argument marks the product panel as showing. The row is already cached, yet PROMO
    // is set back to 1.
    EXPECT_TRUE(loader.loadRow(ten, requestFor(data, 910002), false, true));
    EXPECT_EQ(ten.PROMO, 1);

    // The best price only: no slots, no cache; with TIPO_ST "F" the best scale price + its ST.
    core::TDiretivas best = d;
    best.TIPO_ST = "F";
    TierLoader bestLoader(data.db(), data.sessao(), best);
    ProductRow bestRow = emptySlots();
    // The third argument asks for the best price only. The slots stay at -1, nothing enters the
    // cache and only MELHOR_PRECO is written.
    ASSERT_TRUE(bestLoader.loadRow(bestRow, requestFor(data, 910001), true, false));
    EXPECT_EQ(bestRow.qtde[0], -1);
    EXPECT_EQ(bestRow.MELHOR_PRECO, m("9.90")); // 10.00 less 8 % + 0.70
    EXPECT_FALSE(bestLoader.isCached(10001, 1, 910001));

    // No stock with ITEM_SEM_ESTQ "N": nothing is loaded.
    core::TDiretivas noStock = d;
    noStock.ITEM_SEM_ESTQ = "N";
    TierLoader stockLoader(data.db(), data.sessao(), noStock);
    ProductRow withoutStock = emptySlots();
    TierRequest r = requestFor(data, 910001);
    r.stock = 0;
    // With stock 0 and ITEM_SEM_ESTQ "N", loadRow still returns true. The row keeps its empty
    // slots and nothing is cached.
    EXPECT_TRUE(stockLoader.loadRow(withoutStock, r, false, false));
    EXPECT_EQ(withoutStock.qtde[0], -1);
    EXPECT_FALSE(stockLoader.isCached(10001, 1, 910001));
    // No load in this case raised a dialog, the skipped one included.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(TierLoader, aFailingLoadLeavesNoPartialTiers)
{
    ProductDatabase& data = ProductDatabase::shared();
    // The second tier's discount makes SP_CALCULA_ST overflow after the first tier was priced.
    data.database().exec(R"(
        INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2, ST1, ST2)
            VALUES (1, 910003, 10, 20, 5, 99999, 0.5, 0.6);
    )");
    core::TDiretivas d = tierDirectives(data);
    // With TIPO_ST "C", the tier ST goes through SP_CALCULA_ST, using the tax fields set on the
    // row below; that is where the 99999 discount fails.
    d.TIPO_ST = "C";
    platform::ui::ScriptedDialogs dialogs;
    TierLoader loader(data.db(), data.sessao(), d);
    ProductRow row = emptySlots();
    row.PRECO_IVA = m("1000");
    row.ALIQUOTAICMS = m("18");
    row.ID_TRIBUTACAO = 1;
    // A copy taken before the load, so the three slot arrays can be compared whole after the
    // failure.
    const ProductRow before = row;

    EXPECT_FALSE(loader.loadRow(row, requestFor(data, 910003), false, false));
    EXPECT_EQ(row.qtde, before.qtde);
    EXPECT_EQ(row.desc, before.desc);
    EXPECT_EQ(row.VLST, before.VLST);
    EXPECT_FALSE(loader.isCached(10001, 1, 910003));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Exactly one message, ending with the value 2 to match the second tier whose discount
    // overflowed; on failure the stream prints the whole text.
    EXPECT_TRUE(dialogs.messages()[0].text.endsWith("\rValor de (iI): 2")) << dialogs.messages()[0].text.toStdString();

    // The same product loads once the data is sound, and only then enters the cache.
    data.database().exec("UPDATE TMP_PROGRESSIVO SET DESC2 = 9 WHERE COD_PROD = 910003;");
    // The same row object, left untouched by the failure, now takes the sound load.
    EXPECT_TRUE(loader.loadRow(row, requestFor(data, 910003), false, false));
    EXPECT_EQ(row.qtde[1], 20);
    EXPECT_TRUE(loader.isCached(10001, 1, 910003));
}

TEST(TierLoader, anItemTakesTheBestTierItReaches)
{
    ProductDatabase& data = ProductDatabase::shared();
    data.database().exec(R"(
        INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, DESC1, DESC2, DESC3, ST1, ST2, ST3)
            VALUES (1, 910004, 10, 20, 30, 5, 3, 8, 0.5, 0.6, 0.7);
    )");
    core::TDiretivas d = tierDirectives(data);
    d.CPT = "S";
    // With CPT "S", CDESCONTO is written through the formatter passed here. It prefixes "C:" to
    // the two-decimal discount, so 8 becomes "C:8,00".
    TierLoader loader(data.db(), data.sessao(), d, [](platform::os::Money discount) { return "C:" + platform::os::Formats::twoDecimals(discount).trimmed(); });
    // Every slot of this product row is empty, so the tiers loadItem applies come from
    // TMP_PROGRESSIVO.
    const ProductRow product = emptySlots();

    TierItem item;
    item.QTDE = 35;
    item.PRECOPADR = m("10.00");
    item.CDESCONTO = "antes";
    // 35 units reach the 30 tier. The 20 tier at 3 % does not improve on the 10 tier's 5 %, so it
    // is not used, leaving 8 % and ST3 of 0.7.
    ASSERT_TRUE(loader.loadItem(item, requestFor(data, 910004), product));
    EXPECT_EQ(item.DESCONTO, m("8"));
    EXPECT_EQ(item.CDESCONTO, "C:8,00");
    EXPECT_EQ(item.ST, m("0.7"));

    loader.resetCache();
    TierItem small;
    small.QTDE = 5;
    small.CDESCONTO = "antes";
    TierRequest r = requestFor(data, 910004);
    r.startDiscount = m("2");
    // 5 units reach no tier. DESCONTO takes the request's startDiscount of 2, CDESCONTO keeps its
    // text and no ST is set.
    ASSERT_TRUE(loader.loadItem(small, r, product));
    EXPECT_EQ(small.DESCONTO, m("2"));
    EXPECT_EQ(small.CDESCONTO, "antes");
    EXPECT_FALSE(small.ST.has_value());
}

TEST(LocalST, agreesWithTheDatabaseProcedure)
{
    ProductDatabase& data = ProductDatabase::shared();
    // One prepared call of SP_CALCULA_ST, reused for every case and closed after each result is
    // read.
    platform::db::Statement calc(data.db(), data.sessao(),
                                 "SELECT ST FROM " + core::procedureContract(core::Procedure::SP_CALCULA_ST).call());
    // Per case: regime, the row's tax fields, def as the default ST, then the price and discount
    // to price.
    struct Case { int regime; const char *iva, *pmc, *fp, *aret, *anor, *bret, *bnor, *red, *def, *price, *discount; };
    const Case cases[] = {
        {1, "50", "100", "0", "0", "18", "0", "0", "10", "0", "20", "0"},
        {1, "37.25", "61.90", "0", "0", "17", "0", "0", "12.5", "0", "31.10", "4.5"},
        {2, "50", "100", "40", "18", "12", "30", "10", "5", "9", "20", "10"},
        {3, "0", "100", "0", "0", "0", "20", "10", "5", "0", "20", "3.33"},
        {4, "50", "0", "0", "18", "12", "40", "0", "10", "0", "20", "7"},
        {4, "0", "100", "0", "18", "12", "0", "15", "10", "0", "50", "0"},
        {4, "0", "0", "12.34", "18", "12", "0", "0", "0", "0", "50", "2"},
        {4, "0", "0", "0", "18", "12", "-5", "0", "0", "3.21", "50", "0"},
        {5, "0", "0", "40", "18", "12", "30", "0", "0", "0", "50", "0"},
        {9, "0", "0", "0", "0", "0", "0", "0", "0", "1.2345", "50", "0"},
    };
    data.sessao().startIfNeeded();
    for (const Case& c : cases) {
        ProductRow row;
        row.PRECO_IVA = m(c.iva);
        row.PRECO_PMC = m(c.pmc);
        row.PRECO_FP = m(c.fp);
        row.ALIQUOTAICMSRET = m(c.aret);
        row.ALIQUOTAICMS = m(c.anor);
        row.BASEICMSRET = m(c.bret);
        row.BASEICMSNOR = m(c.bnor);
        row.REDUTORBASEICMSRET = m(c.red);
        row.ID_TRIBUTACAO = c.regime;
        const TaxParameters t = TaxParameters::of(row, m(c.def), c.regime);
        bindCalculaST(calc.params(), m(c.price), m(c.discount), row, m(c.def));
        calc.execute();
        ASSERT_FALSE(calc.eof());
        // The local computation must give the procedure's ST exactly, to the last of its four
        // places, in every regime listed.
        EXPECT_EQ(calc.field(0).asMoney(), computeLocalST(t, m(c.discount), m(c.price)).ST)
            << "regime " << c.regime << " price " << c.price;
        calc.close();
    }
}

namespace {

// The demo order of the totals, stored: products of lines 1, 2, 3 and none.
void storeDemoOrder(ProductDatabase& data)
{
    // LINHA rows use UPDATE OR INSERT so they may already exist. Item 910105 is stored with price
    // 0 and its CPRECO and CDESCONTO marked, while TMP_PEDIDO_ITEM holds its 0.99 at 50 %.
    data.database().exec(R"(
        UPDATE OR INSERT INTO LINHA (CDLINHA, NOME, MINIMO) VALUES (1, 'LINHA UM', 80.00) MATCHING (CDLINHA);
        UPDATE OR INSERT INTO LINHA (CDLINHA, NOME, MINIMO) VALUES (2, 'LINHA DOIS', 40.00) MATCHING (CDLINHA);
        UPDATE OR INSERT INTO LINHA (CDLINHA, NOME, MINIMO) VALUES (3, 'LINHA TRES', 10.00) MATCHING (CDLINHA);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, CDLINHA) VALUES (910101, 'TOTAL A', 1);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, CDLINHA) VALUES (910102, 'TOTAL B', 1);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, CDLINHA) VALUES (910103, 'TOTAL C', 2);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, CDLINHA) VALUES (910104, 'TOTAL D', 3);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO) VALUES (910105, 'TOTAL E');
        INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO) VALUES ('99000001', 10001, 1, 1);
        INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE)
            VALUES ('99000001', 910101, 3, 10.00, 3.33, 1.2345, 'UN');
        INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE)
            VALUES ('99000001', 910102, 7, 10.00, 3.33, 1.2345, 'UN');
        INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE)
            VALUES ('99000001', 910103, 12, 4.35, 0, 0, 'UN');
        INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE)
            VALUES ('99000001', 910104, 1, 1234.56, 12.5, 0, 'UN');
        INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE, CPRECO, CDESCONTO)
            VALUES ('99000001', 910105, 2, 0, 0, 0, 'UN', 'cifrado', 'cifrado');
        INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, PRECO, DESCONTO)
            VALUES ('99000001', 910105, -1, 0, 'UN', 0.99, 50);
    )");
}

} // namespace

TEST(OrderTotals, storedOrderByItemsAndByTheLineProcedure)
{
    ProductDatabase& data = ProductDatabase::shared();
    storeDemoOrder(data);
    core::TDiretivas d = data.directives();
    d.USA_ST = "S";
    d.SEPARA_LINHA = "N";
    d.TIPO_MIN = "C";
    d.REGRA_MINIMO_MAIOR = "N";
    TotalsHeader h;
    h.orderKey = "99000001";
    h.customer = 10001;
    h.branch = data.header().branch;
    h.condition = 1;
    h.term = 1;
    h.minimums.condition = m("300.00");
    // The branch's own minimum of line 1 goes before the line's.
    data.database().exec(QStringLiteral("UPDATE OR INSERT INTO LINHA_FILIAL (CDLINHA, CD_FIL, MINIMO) VALUES (1, %1, 85.00) "
                                        "MATCHING (CDLINHA, CD_FIL); DELETE FROM LINHA_FILIAL WHERE CDLINHA = 3 AND CD_FIL = %1;")
                             .arg(h.branch));

    // The items as stored, enciphered ones at their deciphered prices: the totals by hand.
    const std::vector<TotalsItem> items = readTotalsItems(data.db(), data.sessao(), h.orderKey);
    ASSERT_EQ(items.size(), 5u);
    TotalsCalculator calculator(data.db(), data.sessao(), d);
    std::vector<ProductLine> none;
    OrderTotals t = calculator.recalc(items, h, none);
    // Not split by line: one total of every item, whatever its line.
    EXPECT_EQ(t.total1, m("1230.02"));
    // ST 1.2345 counts as 1.23 per unit on the 10 units of 910101 and 910102, so 1230.02 + 12.30.
    EXPECT_EQ(t.totalST1, m("1242.32"));
    EXPECT_EQ(t.total2, Money());
    // 3 + 7 + 12 + 1 + 2 units.
    EXPECT_EQ(t.units, 25);

    // Split by line with the procedure: each line's items, units, minimum and totals.
    d.SEPARA_LINHA = "S";
    d.PRAZO_LINHA = "N";
    std::vector<ProductLine> lines = loadProductLines(data.db(), data.sessao(), d, -1);
    // Returns a copy of the line with that code, so each call made after recalc reads the totals
    // recalc wrote into lines.
    const auto line = [&](int code) {
        return *std::find_if(lines.begin(), lines.end(), [&](const ProductLine& l) { return l.code == code; });
    };
    ASSERT_EQ(line(2).name, "LINHA DOIS");
    t = calculator.recalc(items, h, lines);
    EXPECT_EQ(t.way, TotalsWay::ProcedureLines);
    EXPECT_EQ(t.items, 5);
    EXPECT_EQ(t.units, 25);
    // 97.58 is the 96.60 of the two line-1 items plus the 0.98 of the item with no line; adding
    // 12.30 of ST gives 109.88.
    EXPECT_EQ(line(1).total, m("97.58"));
    EXPECT_EQ(line(1).totalST, m("109.88"));
    EXPECT_EQ(line(1).minimum, m("85.00"));
    EXPECT_EQ(line(3).minimum, m("10.00"));
    EXPECT_EQ(line(2).total, m("52.20"));
    EXPECT_EQ(line(3).total, m("1080.24"));
    const LineTotalsGrid grid = lineTotalsGridFor(t, h, lines, d);
    EXPECT_EQ(grid.columns.size(), 4u); // labels and the three lines with a total

    // The order alone (as the transmission calls it): the header comes from the order row.
    platform::db::Statement alone(data.db(), data.sessao(),
                                  "SELECT TOTAL, TITEM FROM " +
                                      core::procedureContract(core::Procedure::SP_GET_INFO_LINHA).call(3));
    alone.params().byName("P_PEDIDO").setString("99000001");
    alone.params().byName("P_LINHA").setInteger(2);
    alone.params().byName("P_COND_MINIMO").setString("C");
    alone.execute();
    EXPECT_EQ(alone.field(0).asMoney(), m("52.20"));
    EXPECT_EQ(alone.field(1).asInteger(), 1);
}

namespace {

// An order of its own for each fixture: the tests of one program share the database.
QString nextQuantityOrderKey()
{
    // Counts up from 99000100, so the first fixture's key is 99000101 and no two fixtures in one
    // run share an order.
    static int last = 99000100;
    return QString::number(++last);
}

// Builds an order of three items and a store of three product rows, then wires SelectedProduct to
// the store. Leaving a row runs leavingRow, and arriving at one stores selectionMoved's result in
// lastDetail. A cleared quantity removes the order's own item for that row's product and unit. The
// lambdas capture this, so a fixture must stay where it was built.
struct QuantityFixture
{
    ProductDatabase& data = ProductDatabase::shared();
    const QString orderKey = nextQuantityOrderKey();
    core::TDiretivas d;
    ProductRowStore store;
    std::vector<UnitListRow> unitList;
    std::unique_ptr<OwnItemRemoval> removal;
    std::unique_ptr<SelectedProduct> selected;
    bool quantityColumn = true;

    QuantityFixture()
    {
        // Product 910201 has its own CX item of 5 and a kit-7 item of 2; product 910202 has its
        // own UN item of 4. KEY is replaced by the fixture's order key.
        data.database().exec(QStringLiteral(R"(
            INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO) VALUES ('KEY', 10001, 1, 1);
            INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, QTDE, PRECO, UNIDADE)
                VALUES ('KEY', 910201, -1, 0, 5, 10.00, 'CX');
            INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, QTDE, PRECO, UNIDADE)
                VALUES ('KEY', 910201, 7, 0, 2, 10.00, 'CX');
            INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, QTDE, PRECO, UNIDADE)
                VALUES ('KEY', 910202, -1, 0, 4, 3.00, 'UN');
        )").replace(QStringLiteral("KEY"), orderKey));
        d = data.directives();
        d.TIPO_UNID_PROD = "M";
        d.TIPO_PROGR = "P";
        d.REGRA_LIMITE_PROD_VENDA = "F";
        d.REGRA_QTDE_MULT = "N";
        // Row 0 is 910201 in CX, holding 5 with a maximum of 10. Row 1 is the same product in UN.
        // Row 2 is 910202 in CX, a unit its stored item does not have.
        std::vector<ProductRow> rows(3);
        rows[0].CODIGO = "910201";
        rows[0].VENDA = "CX";
        rows[0].QTDE = 5;
        rows[0].QTDE_MAX_PROD = 10;
        rows[1].CODIGO = "910201";
        rows[1].VENDA = "UN";
        rows[2].CODIGO = "910202";
        rows[2].VENDA = "CX";
        store.replaceRows(std::move(rows));
        // removal and selected exist before the hooks and lambdas that call them are installed.
        removal = std::make_unique<OwnItemRemoval>(data.db(), data.sessao());
        selected = std::make_unique<SelectedProduct>(d, store, &unitList, nullptr);
        selected->context = [this] {
            SelectedProduct::Context c;
            c.quantityColumnSelected = quantityColumn;
            return c;
        };
        selected->quantityCleared = [this](const ProductRow& row) {
            removal->remove(orderKey, row.CODIGO.toInt(), row.VENDA);
        };
        store.setRowChangeHooks({[this] { selected->leavingRow(); }, [this] { lastDetail = selected->selectionMoved(); }});
        // Called once by hand, so lastDetail describes row 0 before any move.
        lastDetail = selected->selectionMoved();
    }

    QStringList items()
    {
        // Each item reads as CD_PROD|CD_KIT|UNIDADE|QTDE, ordered by product and then kit.
        return data.database().rows(
            "SELECT CD_PROD, CD_KIT, UNIDADE, QTDE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '" + orderKey + "' ORDER BY 1, 2");
    }

    // Detail from the latest selectionMoved; empty when that call returned none.
    std::optional<ProductDetail> lastDetail;
};

} // namespace

TEST(SelectedProduct, aRefusedQuantityGoesBackAndTheItemStays)
{
    QuantityFixture f;
    platform::ui::ScriptedDialogs dialogs;
    const QStringList before = f.items();
    ASSERT_EQ(before.size(), 3);

    // The quantity is checked as moveTo leaves row 0. The refusal restores 5, and no removal runs.
    f.selected->setQuantity(11); // above the maximum of 10
    f.store.moveTo(1);
    EXPECT_EQ(f.store.row(0).QTDE, 5); // what the row held, not 0
    EXPECT_EQ(f.items(), before);      // nothing deleted
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].caption, "Quantidade inválida!");
    EXPECT_TRUE(dialogs.messages()[0].text.contains("Quantidade digitada: \"11\""));

    // The relative rule without an order minimum keeps the fixed maximum.
    f.d.REGRA_LIMITE_PROD_VENDA = "R";
    f.store.moveTo(0);
    f.selected->setQuantity(11);
    // Under REGRA_LIMITE_PROD_VENDA "R" with no order minimum, 11 is still above 10 and refused,
    // and the row keeps 5.
    EXPECT_FALSE(f.selected->checkCurrentQuantity(false));
    EXPECT_EQ(f.store.row(0).QTDE, 5);
}

TEST(SelectedProduct, clearingAQuantityRemovesOnlyTheOwnItemOfThatUnit)
{
    QuantityFixture f;
    // The product's "UN" row has no quantity: clearing it leaves the "CX" item alone.
    f.store.moveTo(1);
    f.selected->setQuantity(0);
    EXPECT_EQ(f.items().size(), 3);
    // Another unit of another product: its "UN" item stays too.
    f.store.moveTo(2);
    f.selected->setQuantity(0);
    EXPECT_EQ(f.items().size(), 3);
    // The "CX" row: its own item goes, the kit item of the same product stays.
    f.store.moveTo(0);
    // Seven digits are refused by typedQuantity, so the row keeps 5. A blank text then reads as 0
    // and clears the quantity.
    EXPECT_FALSE(f.selected->setQuantityText("1234567"));
    EXPECT_EQ(f.store.row(0).QTDE, 5);
    EXPECT_TRUE(f.selected->setQuantityText(" "));
    // Only the own CX item of 910201 is gone.
    EXPECT_EQ(f.items(), (QStringList{"910201|7|CX|2", "910202|-1|UN|4"}));
}

TEST(SelectedProduct, unitListFollowsTheRowsLeft)
{
    QuantityFixture f;
    // Leaving the "CX" row with 5: the product's other unit row cannot take a quantity.
    f.store.moveTo(1);
    // One entry is recorded: the CX unit left holding a quantity.
    ASSERT_EQ(f.unitList.size(), 1u);
    EXPECT_EQ(f.unitList[0].UNIDADE, "CX");
    ASSERT_TRUE(f.lastDetail);
    EXPECT_FALSE(f.lastDetail->quantityEditable);
    f.store.moveTo(2);
    EXPECT_TRUE(f.lastDetail->quantityEditable);
    // The "CX" row back to 0 and left: the product is free again.
    f.store.moveTo(0);
    // Set directly, bypassing setQuantity, so only leaving the row updates unitList.
    f.store.row(0).QTDE = 0;
    f.store.moveTo(1);
    EXPECT_TRUE(f.unitList.empty());
    EXPECT_TRUE(f.lastDetail->quantityEditable);
}
