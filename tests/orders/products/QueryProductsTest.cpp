#include "orders/products/QueryProducts.h"

#include "ProductDatabase.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/products/SearchKinds.h"
#include "orders/products/StockFilter.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

using namespace orders;
using platform::os::Money;
using products_test::ProductDatabase;

namespace {

Money money(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

struct Fixture
{
    ProductDatabase& data = ProductDatabase::shared();
    core::TDiretivas directives = data.directives();
    ProductRowStore store;

    QStringList codesOf(const ProductRowStore& s) const
    {
        QStringList out;
        for (int i = 0; i < s.count(); ++i)
            out << s.row(i).CODIGO;
        std::sort(out.begin(), out.end());
        out.removeDuplicates();
        return out;
    }

    const ProductRow* find(const QString& code) const
    {
        for (int i = 0; i < store.count(); ++i)
            if (store.row(i).CODIGO == code)
                return &store.row(i);
        return nullptr;
    }
};

} // namespace

// Every search kind finds what the load tables say it should, for the demo load's customer.
TEST(QueryProducts, eachSearchKindFindsItsProducts)
{
    Fixture f;
    auto& data = f.data;
    const auto header = data.header();
    const QString ean = data.scalar("SELECT EAN13 FROM PRODUTO WHERE COD_PROD = 1005");
    const QString supplier = data.scalar("SELECT RAZAO FROM FORNECEDOR WHERE COD_FORN = "
                                         "(SELECT COD_FORN FROM PRODUTO WHERE COD_PROD = 1010)").left(40);
    const QString reference = data.scalar("SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    const QString active = data.scalar("SELECT PRINCIPIO FROM PRODUTO WHERE COD_PROD = 1003");
    const QString description = data.scalar("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = 1002").left(6);
    const QString promo = "SELECT COD_PROD FROM PROMOCAO WHERE COD_COND = 1 AND CURRENT_DATE BETWEEN DTINICIO AND DTFIM";
    struct Case
    {
        int kind;
        QString text;
        bool wide;
        QString expected; // a query giving the codes
    };
    const QList<Case> cases = {
        {SearchKind::Description, description.toLower(), false,
         "SELECT COD_PROD FROM PRODUTO WHERE DESCRICAO STARTING WITH '" + description + "'"},
        {SearchKind::Description, "sódica", true, "SELECT COD_PROD FROM PRODUTO WHERE DESCRICAO CONTAINING 'SóDICA'"},
        {SearchKind::Code, "1005", false, "SELECT 1005 FROM RDB$DATABASE"},
        {SearchKind::Code, "77", false, "SELECT COD_PROD FROM PRODUTO WHERE COD_PROD = 77"},
        {SearchKind::Barcode, ean, false, "SELECT 1005 FROM RDB$DATABASE"},
        {SearchKind::Supplier, supplier, false,
         "SELECT P.COD_PROD FROM PRODUTO P JOIN FORNECEDOR F ON F.COD_FORN = P.COD_FORN WHERE F.RAZAO STARTING WITH '" +
             QString(supplier).replace("'", "''") + "'"},
        {SearchKind::Promotion, "###", false, promo + " AND PROMO IN (1, -12)"},
        {SearchKind::FeaturedPromotion, "###", false, promo + " AND PROMO = -12"},
        {SearchKind::ActiveIngredient, active, false,
         "SELECT COD_PROD FROM PRODUTO WHERE PRINCIPIO STARTING WITH '" + active + "'"},
        {SearchKind::ConditionProducts, "###", false, "SELECT COD_PRODUTO FROM COND_PROD WHERE COD_COND = 1"},
        {SearchKind::Reference, reference, false,
         "SELECT COD_PROD FROM PRODUTO WHERE REFERENCIA = '" + reference + "' OR COD_PROD = " + reference},
        {SearchKind::Progressive, "###", false, "SELECT COD_PROD FROM TMP_PROGRESSIVO WHERE COD_FAT = 1"},
        {SearchKind::OrderItems, "#P", false, "SELECT 1 FROM RDB$DATABASE WHERE 1 = 0"},
    };
    QueryProducts query(data.db(), data.sessao(), f.directives, f.store);
    query.setHeader(header);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.kind).arg(c.text).toStdString());
        query.run(c.kind, c.text, c.wide);
        const QStringList expected = data.codes(c.expected);
        EXPECT_EQ(f.codesOf(f.store), expected);
        if (c.kind != SearchKind::OrderItems && c.text != "77") {
            EXPECT_FALSE(expected.isEmpty());
        }
    }
}

// The term price is the price times the term's cost factor, truncated to cents, in exact
// decimals: 4.35 stays 4.35 and prices over a thousand keep every cent; a pack multiplies
// exactly too.
TEST(QueryProducts, termPricesAreExact)
{
    Fixture f;
    QueryProducts query(f.data.db(), f.data.sessao(), f.directives, f.store);
    auto header = f.data.header();
    struct Case
    {
        QString factor;
        const char* price900001;
        const char* price900002;
    };
    for (const Case& c : {Case{"1.0000", "4.35", "1234.56"}, Case{"", "4.35", "1234.56"},
                          Case{"1.0375", "4.51", "1280.85"}, Case{"0", "0", "0"}}) {
        SCOPED_TRACE(c.factor.toStdString());
        header.termCostFactor = c.factor;
        query.setHeader(header);
        query.run(SearchKind::Description, "zzteste");
        ASSERT_EQ(f.store.count(), 2);
        EXPECT_EQ(f.find("900001")->PRECO, money(c.price900001));
        EXPECT_EQ(f.find("900002")->PRECO, money(c.price900002));
    }

    // Unit mode, as the distributor's directives set it: one row per sales unit.
    f.data.database().exec("UPDATE PARAM_PE SET TIPO_UNID_PROD = 'M';");
    auto unitDirectives = f.data.directives();
    ASSERT_EQ(unitDirectives.TIPO_UNID_PROD, "M");
    QueryProducts units(f.data.db(), f.data.sessao(), unitDirectives, f.store);
    units.setHeader(f.data.header());
    units.run(SearchKind::Code, "900002");
    ASSERT_EQ(f.store.count(), 2);
    const ProductRow& each = f.store.twinRow(0);
    const ProductRow& pack = f.store.twinRow(1);
    EXPECT_EQ(each.VENDA, "UN");
    EXPECT_EQ(each.PRECO, money("1234.56"));
    EXPECT_EQ(pack.QTDEPROD, "CX/ 12");
    EXPECT_EQ(pack.PRECO, money("14814.72"));
    f.data.database().exec("UPDATE PARAM_PE SET TIPO_UNID_PROD = 'P';");
}

// A product with nothing but its code fills a complete row of empty values, and the texts lose
// their double spaces.
TEST(QueryProducts, nullColumnsFillACompleteRow)
{
    Fixture f;
    QueryProducts query(f.data.db(), f.data.sessao(), f.directives, f.store);
    query.setHeader(f.data.header());
    query.run(SearchKind::Code, "900003");
    ASSERT_EQ(f.store.count(), 1);
    const ProductRow& row = f.store.row(0);
    EXPECT_EQ(row.CODIGO, "900003");
    EXPECT_EQ(row.DESCRICAO, "");
    EXPECT_EQ(row.PRECO, Money());
    EXPECT_EQ(row.ESTOQUET, "NAO");
    EXPECT_EQ(row.VALIDADEPROD, "");
    EXPECT_FALSE(row.MELHOR_PRECO.has_value());

    query.run(SearchKind::Code, "900001");
    ASSERT_EQ(f.store.count(), 1);
    EXPECT_EQ(f.store.row(0).DESCRICAO, "ZZTESTEQUATRO E TRINTA");

    // Every column of the result null at once.
    QStringList nulls;
    for (const QString& column : ProductResultReader::columns())
        nulls << "CAST(NULL AS VARCHAR(10)) AS " + column;
    platform::db::Statement statement(f.data.db(), f.data.sessao(), "SELECT " + nulls.join(',') + " FROM RDB$DATABASE");
    statement.execute();
    ProductResultReader reader(f.directives);
    reader.bind(statement);
    ProductResultReader::Extras extras;
    const ProductRow empty = reader.read(statement, Money::fromInteger(1), extras);
    EXPECT_EQ(empty.CODIGO, "");
    EXPECT_EQ(empty.QTDE, 0);
    EXPECT_EQ(extras.termPrice, Money());
}

// The row-change handlers never run during a fill and are back afterwards, also when the
// fill failed; the finishing steps run either way, and a search that finds nothing empties
// the list but keeps the twin.
TEST(QueryProducts, handlersAndFinishingAroundAFill)
{
    Fixture f;
    int handlerRuns = 0;
    int finished = 0;
    f.store.setRowChangeHooks({[&] { ++handlerRuns; }, [&] { ++handlerRuns; }});
    QueryProducts query(f.data.db(), f.data.sessao(), f.directives, f.store);
    query.finishing = [&] { ++finished; };
    query.setHeader(f.data.header());
    query.run(SearchKind::Description, "zzteste");
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(f.store.hooksAttached());
    EXPECT_EQ(f.store.current(), 0);
    f.store.moveTo(1);
    EXPECT_EQ(handlerRuns, 2);

    query.run(SearchKind::Description, "NADA COM ESTE NOME");
    EXPECT_TRUE(f.store.isEmpty());
    EXPECT_EQ(f.store.twinCount(), 2);

    auto header = f.data.header();
    header.termCostFactor = "abc";
    query.setHeader(header);
    EXPECT_THROW(query.run(SearchKind::Description, "zzteste"), platform::db::DbError);
    EXPECT_EQ(finished, 3);
    EXPECT_TRUE(f.store.hooksAttached());

    // The statement stays prepared from one search to the next.
    header.termCostFactor = "1";
    query.setHeader(header);
    query.run(SearchKind::Code, "900001");
    EXPECT_TRUE(query.productStatement().isPrepared());
    EXPECT_EQ(f.store.count(), 1);
}

// A quantity typed into the list stays in its row through the stock filter's rebuilds, and the
// filter hides exactly the rows without stock.
TEST(QueryProducts, typedQuantitySurvivesStockFilterRebuilds)
{
    Fixture f;
    QueryProducts query(f.data.db(), f.data.sessao(), f.directives, f.store);
    query.setHeader(f.data.header());
    query.run(SearchKind::ConditionProducts, "###");
    ASSERT_GT(f.store.count(), 10);
    int withoutStock = 0;
    int typedAt = -1;
    for (int i = 0; i < f.store.count(); ++i) {
        if (f.store.row(i).ESTOQUE <= 0)
            ++withoutStock;
        else if (typedAt < 0)
            typedAt = i;
    }
    ASSERT_GT(withoutStock, 0);
    ASSERT_GE(typedAt, 0);
    const QString code = f.store.row(typedAt).CODIGO;
    f.store.row(typedAt).QTDE = 24;
    f.store.row(typedAt).desc[2] = money("7.5");
    const int all = f.store.count();

    StockFilter filter(f.store);
    ASSERT_TRUE(filter.click(true));
    EXPECT_EQ(filter.hint(), "Exibir");
    EXPECT_EQ(f.store.count(), all - withoutStock);
    ASSERT_TRUE(filter.click(true));
    EXPECT_EQ(filter.hint(), "Ocultar");
    EXPECT_EQ(f.store.count(), all);
    const ProductRow* row = f.find(code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->QTDE, 24);
    EXPECT_EQ(row->desc[2], money("7.5"));

    // A list whose products all lack stock keeps its rows, though the hint turns.
    query.run(SearchKind::Code, "900003");
    EXPECT_FALSE(filter.click(true));
    EXPECT_EQ(f.store.count(), 1);
    EXPECT_FALSE(filter.click(false));
}

// Without units of sale the list reads the shipped procedure's own text as a block: for every
// search kind, and for an order holding products on their own and in a kit, it gives the
// columns and rows a select from the procedure gives. With units of sale the list is sorted,
// so it selects from the procedure.
TEST(QueryProducts, theListReadsTheProceduresRowsAsTheProcedureGivesThem)
{
    Fixture f;
    auto& data = f.data;
    const auto header = data.header();
    auto& sessao = data.sessao();
    sessao.startIfNeeded();
    sessao.savepoint(QStringLiteral("ORDER_ITEMS"));
    const QString order = header.orderId;
    for (const QString& item : {QStringLiteral("'%1', 1002, -1, 0, 'UN', 3"), QStringLiteral("'%1', 1003, 7, 0, 'UN', 2"),
                                QStringLiteral("'%1', 1003, -1, 0, 'UN', 5")})
        platform::db::Statement(data.db(), sessao,
                                "INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, QTDE) VALUES (" +
                                    item.arg(order) + ")")
            .execute();
    platform::db::Statement(data.db(), sessao, "INSERT INTO KIT_PROMOCAO (CD_COND, CD_KIT, DESCRICAO) VALUES (1, 7, 'KIT SETE')")
        .execute();

    QueryProducts query(data.db(), sessao, f.directives, f.store);
    const QString block = query.productStatement().sql();
    ASSERT_TRUE(block.startsWith(QLatin1String("EXECUTE BLOCK"))) << block.left(200).toStdString();
    const auto rowsOf = [&](const QString& sql, int kind, const QString& text, int ownItems) {
        platform::db::Statement s(data.db(), sessao, sql);
        auto& p = s.params();
        p.byName("P_PEDIDO").setString(order);
        p.byName("P_CLIENTE").setInteger(header.customer);
        p.byName("P_COD_EMPRESA").setInteger(header.branch);
        p.byName("P_COD_CONDICAO").setInteger(header.condition);
        p.byName("P_ID_PZ").setInteger(header.term);
        p.byName("P_TIPO").setInteger(kind);
        p.byName("P_TEXTO").setString(text);
        p.byName("P_UNID").setString(QStringLiteral("T"));
        p.byName("P_ITENS_PEDIDO").setInteger(ownItems);
        p.byName("P_OPCAO").setInteger(0);
        return testing_support::resultOf(s);
    };
    const QString select = core::procedureContract(core::Procedure::SP_CONSULTA_PRODUTO).selectAll();
    const QString description = data.scalar("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = 1002").left(3);
    const QString ean = data.scalar("SELECT EAN13 FROM PRODUTO WHERE COD_PROD = 1005");
    const QString supplier = data.scalar("SELECT RAZAO FROM FORNECEDOR WHERE COD_FORN = "
                                         "(SELECT COD_FORN FROM PRODUTO WHERE COD_PROD = 1010)").left(3);
    const QString reference = data.scalar("SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    const QString active = data.scalar("SELECT PRINCIPIO FROM PRODUTO WHERE COD_PROD = 1003").left(3);
    struct Case
    {
        int kind;
        QString text; // as sent to the procedure
        int ownItems;
    };
    const QList<Case> cases = {
        {SearchKind::Description, description, 0},  {SearchKind::Description, "%MG%", 0},
        {SearchKind::Code, "1003", 0},               {SearchKind::Code, "12X", 0},
        {SearchKind::Barcode, ean, 0},               {SearchKind::Supplier, supplier, 0},
        {SearchKind::Promotion, "###", 0},           {SearchKind::FeaturedPromotion, "###", 0},
        {SearchKind::ActiveIngredient, active, 0},   {SearchKind::ConditionProducts, "###", 0},
        {SearchKind::Reference, reference, 0},       {SearchKind::Progressive, "###", 0},
        {SearchKind::OrderItems, "#P", 0},           {SearchKind::OrderItems, "#P", 1},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 text %2 own items %3").arg(c.kind).arg(c.text).arg(c.ownItems).toStdString());
        const QStringList expected = rowsOf(select, c.kind, c.text, c.ownItems);
        EXPECT_EQ(rowsOf(block, c.kind, c.text, c.ownItems), expected);
        rows += int(expected.size());
    }
    EXPECT_GT(rows, 100);
    // The ordered quantities and the kit's name are among what both read.
    const QStringList own = rowsOf(block, SearchKind::OrderItems, "#P", 1);
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const QString& r) { return r.contains("KIT SETE"); }));
    sessao.rollbackToSavepoint(QStringLiteral("ORDER_ITEMS"));

    core::TDiretivas units = f.directives;
    units.TIPO_UNID_PROD = QStringLiteral("M");
    QueryProducts byUnit(data.db(), sessao, units, f.store);
    EXPECT_TRUE(byUnit.productStatement().sql().startsWith(select)) << byUnit.productStatement().sql().toStdString();
}

// The per-user "contains" flag is read from the server's parameter file at each search, under
// whatever letter case the file has; a missing file, or one that cannot be read, means "N".
TEST(QueryProducts, theContainsFlagIsReadAtEachSearch)
{
    Fixture f;
    auto& data = f.data;
    const auto& folder = data.database().folder();
    const QString word = data.scalar("SELECT FIRST 1 SUBSTRING(DESCRICAO FROM 3 FOR 4) FROM PRODUTO "
                                     "WHERE CHAR_LENGTH(DESCRICAO) > 8 ORDER BY COD_PROD");
    const QStringList starting = data.codes("SELECT COD_PROD FROM PRODUTO WHERE DESCRICAO STARTING WITH '" + word + "'");
    const QStringList containing = data.codes("SELECT COD_PROD FROM PRODUTO WHERE DESCRICAO CONTAINING '" + word + "'");
    ASSERT_GT(containing.size(), starting.size());
    QueryProducts query(data.db(), data.sessao(), f.directives, f.store);
    query.setHeader(data.header());
    const auto search = [&] {
        query.run(SearchKind::Description, word);
        return f.codesOf(f.store);
    };
    const QString file = folder.path() + "/receber/tudo/ParamUsu.INI";
    QFile::remove(file);
    EXPECT_EQ(search(), starting);
    folder.write("receber/tudo/ParamUsu.INI", "X\r\nA\r\nB\r\nC\r\nD\r\nE\r\nS\r\n");
    EXPECT_EQ(search(), containing);
    QFile::remove(file);
    QDir().mkpath(file); // a folder where the file would be
    EXPECT_EQ(search(), starting);
    QDir().rmdir(file);
}

// A row whose reading fails ends the fill where it stands: the rows before it stay in the list,
// in their order, and the failing one is not among them.
TEST(QueryProducts, aRowThatFailsEndsTheFillWithTheRowsBeforeIt)
{
    Fixture f;
    QueryProducts query(f.data.db(), f.data.sessao(), f.directives, f.store);
    query.setHeader(f.data.header());
    query.run(SearchKind::ConditionProducts, "###");
    QStringList all;
    for (int i = 0; i < f.store.count(); ++i)
        all << f.store.row(i).CODIGO;
    ASSERT_GT(all.size(), 5);

    int rows = 0;
    query.calculateRow = [&](ProductRow&) {
        if (++rows == 4)
            throw platform::db::DbError(QStringLiteral("conversão"));
    };
    EXPECT_THROW(query.run(SearchKind::ConditionProducts, "###"), platform::db::DbError);
    QStringList kept;
    for (int i = 0; i < f.store.count(); ++i)
        kept << f.store.row(i).CODIGO;
    EXPECT_EQ(kept.join(u' ').toStdString(), all.mid(0, 3).join(u' ').toStdString());
    EXPECT_EQ(f.store.twinCount(), 3);
}
