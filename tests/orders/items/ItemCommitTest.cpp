#include "DemoOrderFolder.h"

#include "core/cipher/PriceCipher.h"
#include "core/database/Database.h"
#include "core/directives/ReadDirectives.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/TextPrices.h"
#include "orders/products/ProductRowStore.h"
#include "platform/db/Statement.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/ShippedCipher.h"
#include "support/Helper.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

using orders::OrderSession;
using orders::items::CommitOutcome;
using orders::items::ItemCommit;
using orders::items::TypedLine;
using platform::os::Money;

namespace {

Money money(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

TEST(ItemPriceTextTest, OneCanonicalFormAndTheOldGroupedFormReadsBack)
{
    EXPECT_EQ(orders::items::priceNumberText(money("1234.56")), "1234,56");
    EXPECT_EQ(orders::items::priceNumberText(money("12.5")), "12,50");
    EXPECT_EQ(orders::items::priceNumberText(money("1234567.891")), "1234567,89");
    const struct { const char* text; const char* value; } cases[] = {
        {"01234,56", "1234.56"},  {"1234,56", "1234.56"},     {"01.234,56", "1234.56"},
        {"1.234.567,89", "1234567.89"}, {"012,50", "12.5"},   {"03,00", "3"},
        {"1234.56", "1234.56"},   {"1.234", "1234"},          {"0", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orders::items::readPriceNumberText(QString::fromLatin1(c.text)), money(c.value)) << c.text;
    for (const char* bad : {"", "abc", "1,2,3", "--1"})
        EXPECT_FALSE(orders::items::readPriceNumberText(QString::fromLatin1(bad))) << bad;
}

// Customer 10001 of the demo load buys through branch 2 under condition 1 and term 3.
class ItemCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cipher.emplace(testing_support::shippedPriceCipher());
        const QStringList products = f.rows("SELECT FIRST 3 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        ASSERT_EQ(products.size(), 3);
        for (const QString& p : products)
            m_products << p.toInt();
    }

    std::unique_ptr<OrderSession> open(const QString& cpt = QStringLiteral("NULL"), const QString& unitMode = {})
    {
        core::TDiretivas dir = f.directives();
        dir.CPT = cpt;
        dir.TIPO_UNID_PROD = unitMode;
        return f.openDemoOrder(dir);
    }

    TypedLine line(int product, int qtde, const char* price, const char* discount = "0", const char* unit = "UN")
    {
        TypedLine l;
        l.CODIGO = product;
        l.QTDE = qtde;
        l.PRECO = money(price);
        l.DESCONTO = money(discount);
        l.VRUNIT = l.PRECO;
        l.VRLIQ = (l.PRECO - l.PRECO.percent(l.DESCONTO, platform::os::Rounding::HalfEven)).truncatedToCents();
        l.PRAZO = 3;
        l.COD_FORN = 1;
        l.VENDA = QLatin1String(unit);
        return l;
    }

    // The item list as the window reads it: product, unit, quantity, plain price and discount.
    QStringList items(const QString& key)
    {
        return f.rows(QStringLiteral("SELECT CD_PROD, UNIDADE, QTDE, PRECO, DESCONTO FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') "
                                     "ORDER BY CD_PROD, UNIDADE").arg(key));
    }
    QString item(int product, int qtde, const char* unit, const char* price, const char* discount)
    {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(product).arg(QLatin1String(unit)).arg(qtde)
            .arg(QLatin1String(price), QLatin1String(discount));
    }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
    std::optional<core::PriceCipher> m_cipher;
    QList<int> m_products;
};

TEST_F(ItemCommitTest, EncipheredPriceOfThousandsSurvivesEveryCommitExactly)
{
    auto s = open(QStringLiteral("TAB1"));
    ItemCommit commit(*s, &*m_cipher);
    const int p = m_products[0];
    CommitOutcome out = commit.commit({line(p, 2, "1234.56", "3"), line(m_products[1], 0, "5")});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.written, 1);
    const QString key = s->orderKey();
    EXPECT_EQ(items(key), QStringList{item(p, 2, "UN", "1234,56", "3")}) << items(key).join(";").toStdString();
    // The table keeps only the texts; they decipher to the one canonical form.
    const QStringList raw = f.rows("SELECT PRECO, DESCONTO, CPRECO, CDESCONTO FROM PEDIDO_ITEM");
    ASSERT_EQ(raw.size(), 1);
    EXPECT_TRUE(raw[0].startsWith("0|0|")) << raw[0].toStdString();
    EXPECT_EQ(m_cipher->decipherPriceText(raw[0].section('|', 2, 2), core::DecipherMode::WholeText).value(), "01234,56");

    // Re-committed with another quantity (the update way), then unchanged (nothing written).
    out = commit.commit({line(p, 5, "1234.56", "3")});
    EXPECT_EQ(out.written, 1);
    out = commit.commit({line(p, 5, "1234.56", "3")});
    EXPECT_EQ(out.written, 0);
    EXPECT_EQ(items(key), QStringList{item(p, 5, "UN", "1234,56", "3")});
    // The deciphered working copy follows every commit.
    EXPECT_TRUE(orders::items::staleWorkingCopies(f.db(), f.sessao()).isEmpty());
    EXPECT_EQ(f.rows("SELECT PRECO, DESCONTO FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '" + key + "'"), QStringList{"1234,56|3"});

    // A text an older writer grouped ("1.234,56") reads back as the same price.
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET CPRECO = '%1'")
               .arg(m_cipher->encipherPriceText(u"1.234,56").value()));
    commit.rewriteTextPrices(false);
    f.sessao().commitRetaining();
    EXPECT_EQ(items(key), QStringList{item(p, 5, "UN", "1234,56", "3")});
    EXPECT_FALSE(out.stamp.isValid());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ItemCommitTest, UnitModeKeepsTheUnitsOfOneProductApart)
{
    auto s = open(QStringLiteral("NULL"), QStringLiteral("M"));
    ItemCommit commit(*s, nullptr);
    const int p = m_products[0];
    CommitOutcome out = commit.commit({line(p, 2, "10", "0", "UN"), line(p, 1, "95", "0", "CX")});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.written, 2);
    EXPECT_TRUE(out.stamp.isValid());
    // Another quantity of the box changes the box only.
    out = commit.commit({line(p, 2, "10", "0", "UN"), line(p, 4, "95", "0", "CX")});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.written, 1);
    EXPECT_EQ(items(s->orderKey()), (QStringList{item(p, 4, "CX", "95", "0"), item(p, 2, "UN", "10", "0")}));

    // Without unit mode the unit is always "UN".
    auto plain = open();
    ItemCommit second(*plain, nullptr);
    ASSERT_TRUE(second.commit({line(p, 3, "10", "0", "CX")}).ok());
    EXPECT_EQ(items(plain->orderKey()), QStringList{item(p, 3, "UN", "10", "0")});
}

TEST_F(ItemCommitTest, HeaderChangeRewritesAndAFailingRowKeepsTheRowsBefore)
{
    auto s = open();
    ItemCommit commit(*s, nullptr);
    const int a = m_products[0], b = m_products[1], c = m_products[2];
    ASSERT_TRUE(commit.commit({line(a, 2, "10", "5")}).ok());
    EXPECT_EQ(commit.commit({line(a, 2, "10", "5")}).written, 0);
    s->HeaderChanged = true;
    { const auto o = commit.commit({line(a, 2, "10", "5")}); EXPECT_EQ(o.written, 1) << o.error.toStdString(); }
    EXPECT_FALSE(s->HeaderChanged);

    // A statement that fails on the second product: the first stays written and committed.
    f.exec("CREATE EXCEPTION E_ITEM_TESTE 'item recusado'");
    f.exec(QStringLiteral("CREATE TRIGGER T_ITEM_TESTE FOR PEDIDO_ITEM BEFORE INSERT AS BEGIN "
                          "IF (NEW.CD_PROD = %1) THEN EXCEPTION E_ITEM_TESTE; END").arg(b));
    const CommitOutcome out = commit.commit({line(c, 9, "1"), line(b, 5, "2"), line(a, 1, "10", "5")});
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.error.contains("item recusado")) << out.error.toStdString();
    EXPECT_EQ(out.written, 1);
    f.sessao().rollbackRetaining();
    // Products come in code order (a < b < c).
    EXPECT_EQ(items(s->orderKey()), (QStringList{item(a, 2, "UN", "10", "5"), item(c, 9, "UN", "1", "0")}));
}

} // namespace


namespace {

constexpr char ChildFolderVariable[] = "TESSORA_ITEMS_KILL_FOLDER";

// The child of the kill test: opens the order in the folder's database and commits three rows,
// stopping after the second one until it is killed.
// Run by ItemCommitTest.AKilledCommitLeavesTheOrderAsItWas.
TESSORA_HELPER(ItemCommitChild, CommitsUntilKilled)
{
    const QString folder = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    platform::os::ProgramFolder::setOverride(folder);
    core::Database database;
    core::StartWorkingSession(database.db(), database.Sessao());
    auto read = core::readDirectives(database.db(), database.Sessao());
    ASSERT_TRUE(read);
    OrderSession session(database.db(), database.Sessao(), read.value(), folder);
    ASSERT_TRUE(session.open(1));
    const core::PriceCipher cipher = testing_support::priceCipherFromSettings(folder + QStringLiteral("/settings.conf"));
    ItemCommit commit(session, &cipher);
    commit.setAfterRow([](int written) {
        if (written < 2)
            return;
        std::cout << "COMMITTING " << written << std::endl;
        std::getchar(); // the test never writes: this process ends by being killed
    });
    const QStringList products = qEnvironmentVariable("TESSORA_ITEMS_KILL_PRODUCTS").split(u',');
    QList<TypedLine> lines;
    int qtde = 9;
    for (const QString& p : products) {
        TypedLine l;
        l.CODIGO = p.toInt();
        l.QTDE = qtde--;
        l.PRECO = money("7.5");
        l.VRLIQ = l.PRECO;
        lines << l;
    }
    const CommitOutcome out = commit.commit(lines);
    FAIL() << "the commit ended before it was killed: " << out.written << " " << out.error.toStdString();
}

} // namespace

// A commit killed between its rows leaves nothing of it: the order has the items it had before.
TEST_F(ItemCommitTest, AKilledCommitLeavesTheOrderAsItWas)
{
    const QString key = [&] {
        auto s = open();
        ItemCommit commit(*s, nullptr);
        EXPECT_TRUE(commit.commit({line(m_products[0], 2, "10", "5")}).ok());
        return s->orderKey();
    }();
    ASSERT_EQ(key, "00000001");
    const QStringList before = items(key);
    ASSERT_EQ(before.size(), 1);
    f.sessao().commit();
    f.db().close();

    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildFolderVariable), f.folder().path());
    environment.insert(QStringLiteral("TESSORA_ITEMS_KILL_PRODUCTS"),
                       QStringLiteral("%1,%2,%3").arg(m_products[0]).arg(m_products[1]).arg(m_products[2]));
    environment.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(testing_support::HelperOption) + QStringLiteral("ItemCommitChild.CommitsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    while (!output.contains("COMMITTING") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        output += child.readAll();
    if (!output.contains("COMMITTING")) {
        child.waitForFinished(30000);
        output += child.readAll();
    }
    ASSERT_TRUE(output.contains("COMMITTING 2")) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    f.db().open();
    f.sessao().start();
    EXPECT_EQ(items(key), before);
}

// The commit takes the product list's rows with a quantity, also those the stock filter hides.
TEST_F(ItemCommitTest, TheProductListsTypedRowsAreCommittedWhateverTheFilterShows)
{
    std::vector<orders::ProductRow> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[std::size_t(i)].CODIGO = QString::number(m_products[i]);
        rows[std::size_t(i)].PRECO = money("4.2");
        rows[std::size_t(i)].PRAZO = 3;
        rows[std::size_t(i)].VENDA = QStringLiteral("UN");
    }
    rows[0].QTDE = 3;
    rows[0].ESTOQUE = 0; // hidden by the stock filter
    rows[2].QTDE = 1;
    rows[2].ESTOQUE = 10;
    orders::ProductRowStore products;
    products.replaceRows(rows);
    products.setStockFilter(true);
    const QList<TypedLine> lines = orders::items::typedLines(products);
    ASSERT_EQ(lines.size(), 2);
    auto s = open();
    ItemCommit commit(*s, &*m_cipher);
    const CommitOutcome out = commit.commit(lines);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.written, 2);
    EXPECT_EQ(f.rows(QStringLiteral("SELECT CD_PROD, QTDE FROM PEDIDO_ITEM ORDER BY CD_PROD")),
              (QStringList{QStringLiteral("%1|3").arg(m_products[0]), QStringLiteral("%1|1").arg(m_products[2])}));
}

// The stock of a product at a stock position, as the spreadsheet import checks it.
TEST_F(ItemCommitTest, StockInfoGivesTheProductsStockAtThePosition)
{
    const int p = m_products[0];
    f.exec(QStringLiteral("DELETE FROM ESTOQUE WHERE COD_PROD = %1").arg(p));
    f.exec(QStringLiteral("INSERT INTO ESTOQUE (COD_PROD, POSICAO, QTDE_EST, SINALESTOQUE) VALUES (%1, 7, 12, 'OK')").arg(p));
    EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE_EST, SINALESTOQUE FROM SP_GET_INFO_ESTOQUE(%1, 7)").arg(p)),
              QStringList{"12|OK"});
    EXPECT_TRUE(f.rows(QStringLiteral("SELECT QTDE_EST FROM SP_GET_INFO_ESTOQUE(%1, 8)").arg(p)).isEmpty());
}

namespace {

using orders::items::ItemKeyAction;
using orders::items::ItemList;

// The items grid's list over the demo load: quantities free of the quantity rules (no multiple,
// no maximum) unless a case sets them.
class ItemListTest : public ItemCommitTest
{
protected:
    void SetUp() override
    {
        ItemCommitTest::SetUp();
        f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    }
    std::unique_ptr<ItemList> list(OrderSession& s)
    {
        auto l = std::make_unique<ItemList>(s, [this] { return &*m_cipher; });
        l->recalcTotals = [this] { ++m_recalcs; };
        l->refresh();
        return l;
    }
    QString stored(int product, const char* column = "QTDE")
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM PEDIDO_ITEM WHERE CD_PROD = %2").arg(QLatin1String(column)).arg(product));
    }
    int m_recalcs = 0;
};

// An enciphered price of 1,234.56 is kept exactly through a quantity edit; the edit is written
// only when posted, and an emptied quantity removes the item only then.
TEST_F(ItemListTest, AnEditIsWrittenWhenPostedAndAnEmptiedQuantityRemovesTheItemOnlyThen)
{
    auto s = open(QStringLiteral("TAB1"));
    ItemCommit commit(*s, &*m_cipher);
    const int a = m_products[0], b = m_products[1];
    ASSERT_TRUE(commit.commit({line(a, 2, "1234.56", "3"), line(b, 1, "5")}).ok());
    const QString cipherText = stored(a, "CPRECO");
    auto items = list(*s);
    ASSERT_EQ(items->count(), 2);
    ASSERT_TRUE(items->locateProduct(a));

    items->quantityTyped(QStringLiteral("7"));
    EXPECT_TRUE(items->editing());
    EXPECT_EQ(items->row(items->current()).QTDE, 7);
    EXPECT_EQ(stored(a), "2");
    ASSERT_TRUE(items->post());
    EXPECT_FALSE(items->editing());
    EXPECT_EQ(stored(a), "7");
    EXPECT_EQ(stored(a, "CPRECO"), cipherText);
    EXPECT_EQ(stored(a, "PRECO"), "0");
    EXPECT_TRUE(orders::items::staleWorkingCopies(f.db(), f.sessao()).isEmpty());
    ASSERT_TRUE(items->locateProduct(a));
    EXPECT_EQ(items->row(items->current()).PRECO, money("1234.56"));
    // The discount written is the one the list shows, enciphered in the canonical form.
    const QString discount = m_cipher->decipherPriceText(stored(a, "CDESCONTO"), core::DecipherMode::WholeText).value();
    EXPECT_EQ(orders::items::readPriceNumberText(discount), items->row(items->current()).DESCONTO);
    EXPECT_EQ(m_recalcs, 1);

    // Backspaced to empty: shown as 0, still stored; undone, it stays.
    items->quantityTyped(QString());
    EXPECT_EQ(items->row(items->current()).QTDE, 0);
    EXPECT_EQ(stored(a), "7");
    items->cancel();
    EXPECT_EQ(items->row(items->current()).QTDE, 7);
    // Posted empty: the item and its deciphered copy go, the list stays on the other item.
    items->quantityTyped(QStringLiteral(" "));
    EXPECT_EQ(stored(a), "7");
    ASSERT_TRUE(items->post());
    EXPECT_EQ(stored(a), "");
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM TMP_PEDIDO_ITEM WHERE CD_PROD = %1").arg(a)), "0");
    EXPECT_TRUE(orders::items::staleWorkingCopies(f.db(), f.sessao()).isEmpty());
    ASSERT_EQ(items->count(), 1);
    EXPECT_EQ(items->row(items->current()).CD_PROD, b);
    EXPECT_EQ(m_recalcs, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(ItemListTest, KitItemsStayAndDeleteRemovesAnItemBoughtOnItsOwn)
{
    auto s = open();
    ItemCommit commit(*s, nullptr);
    const int a = m_products[0], b = m_products[1], kit = m_products[2];
    ASSERT_TRUE(commit.commit({line(a, 2, "10"), line(b, 3, "4")}).ok());
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CD_KIT, BONIFICADO, ST, UNIDADE) "
                          "VALUES ('%1', %2, 1, 1, 0, 5, 1, 0, 'UN')").arg(s->orderKey()).arg(kit));
    auto items = list(*s);
    ASSERT_EQ(items->count(), 3);
    ASSERT_TRUE(items->locateProduct(kit));
    const int kitRow = items->current();
    EXPECT_EQ(items->displayText(kitRow, "BONIFICADO"), "Sim");

    // The typing rules: (quantity column, key, text, selection, editor length).
    const int digit = 0x35, letter = 0x41, backspace = 0x01000003, enter = 0x01000004;
    EXPECT_EQ(items->typingKey(true, digit, "5", 0, 1), ItemKeyAction::KitRefused);
    EXPECT_EQ(items->typingKey(false, letter, "a", 0, 0), ItemKeyAction::KitRefused);
    EXPECT_EQ(items->typingKey(true, letter, "a", 0, 0), ItemKeyAction::Drop);
    ASSERT_TRUE(items->locateProduct(a));
    const struct { bool quantity; int key; const char* text; int selection, length; ItemKeyAction action; } cases[] = {
        {true, digit, "5", 0, 6, ItemKeyAction::Pass},       {true, digit, "5", 0, 7, ItemKeyAction::Drop},
        {true, digit, "5", 7, 7, ItemKeyAction::ClearThenPass}, {true, backspace, "\b", 0, 7, ItemKeyAction::Pass},
        {true, enter, "\r", 0, 3, ItemKeyAction::Pass},      {true, letter, "a", 0, 0, ItemKeyAction::Drop},
        {false, letter, "a", 0, 0, ItemKeyAction::Pass},
    };
    for (const auto& c : cases)
        EXPECT_EQ(items->typingKey(c.quantity, c.key, QString::fromLatin1(c.text), c.selection, c.length), c.action)
            << c.key << " " << c.selection << " " << c.length;

    // Delete on the kit item: the message, nothing changes.
    items->setCurrent(kitRow);
    EXPECT_FALSE(items->removeCurrent());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), ItemList::kitDeleteMessage());
    EXPECT_EQ(items->count(), 3);
    items->quantityTyped(QStringLiteral("4"));
    EXPECT_FALSE(items->editing());

    // Delete on an item bought on its own: gone at once, committed.
    ASSERT_TRUE(items->locateProduct(a));
    EXPECT_TRUE(items->removeCurrent());
    f.sessao().rollbackRetaining();
    EXPECT_EQ(stored(a), "");
    EXPECT_EQ(items->count(), 2);
    EXPECT_EQ(s->items().count(), 2);
    EXPECT_EQ(m_recalcs, 1);
}

// A quantity the rules refuse is undone whole: nothing is written, the rule tells why.
TEST_F(ItemListTest, ARefusedQuantityUndoesTheEdit)
{
    auto s = open();
    ItemCommit commit(*s, nullptr);
    const int a = m_products[0];
    ASSERT_TRUE(commit.commit({line(a, 6, "10")}).ok());
    f.exec(QStringLiteral("UPDATE PRODUTO SET MULTIPLO = 6 WHERE COD_PROD = %1").arg(a));
    auto items = list(*s);
    ASSERT_TRUE(items->locateProduct(a));
    items->quantityTyped(QStringLiteral("7"));
    EXPECT_FALSE(items->post());
    EXPECT_FALSE(items->editing());
    EXPECT_EQ(items->row(items->current()).QTDE, 6);
    EXPECT_EQ(stored(a), "6");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains("6")) << dialogs.texts().first().toStdString();
    items->quantityTyped(QStringLiteral("12"));
    EXPECT_TRUE(items->post());
    EXPECT_EQ(stored(a), "12");
}


// A write of the grid that the database refuses undoes that write only: other work of the
// session still waiting for its commit (here the new term's promotional price of another item,
// written as the term promotion writes it) stays, and is committed with the next change.
TEST_F(ItemListTest, AFailedWriteUndoesOnlyItselfAndTheSessionsOtherWorkSurvives)
{
    auto s = open();
    ItemCommit commit(*s, nullptr);
    const int a = m_products[0], b = m_products[1];
    ASSERT_TRUE(commit.commit({line(a, 2, "10"), line(b, 3, "20")}).ok());
    f.exec("CREATE EXCEPTION E_QTDE_TESTE 'quantidade recusada'");
    f.exec("CREATE TRIGGER T_QTDE_TESTE FOR PEDIDO_ITEM BEFORE UPDATE AS BEGIN "
           "IF (NEW.QTDE = 99) THEN EXCEPTION E_QTDE_TESTE; END");
    auto items = list(*s);

    {
        platform::db::Statement promo(s->db(), s->Sessao(),
                                      "UPDATE PEDIDO_ITEM SET PRECO = :PRECO WHERE (ID_PEDIDO = :ID_PEDIDO) AND (CD_PROD = :CD_PROD) "
                                      "AND (CD_KIT = -1) AND (UNIDADE = 'UN')");
        promo.param("PRECO").setMoney(money("17.5"));
        promo.param("ID_PEDIDO").setString(s->orderKey());
        promo.param("CD_PROD").setInteger(b);
        promo.execute();
    }
    ASSERT_TRUE(items->locateProduct(a));
    items->quantityTyped(QStringLiteral("99"));
    EXPECT_THROW(items->post(), std::exception);
    EXPECT_EQ(stored(a), "2");
    EXPECT_EQ(stored(b, "PRECO"), "17,5");

    // The next change commits it with its own.
    ASSERT_TRUE(items->locateProduct(a));
    items->quantityTyped(QStringLiteral("4"));
    ASSERT_TRUE(items->post());
    f.sessao().rollbackRetaining();
    EXPECT_EQ(stored(a), "4");
    EXPECT_EQ(stored(b, "PRECO"), "17,5");
}

// The item is priced again for the quantity typed: its tier (from the product query's slots in
// mode "P", loaded per product in mode "F"), else the standard discount; the price stays.
// An ST of 14.155 counts 14.15 in every total: the grid shows that, so that net + ST reads as
// the net with ST and the subtotal beside them.
TEST_F(ItemListTest, ARowsValuesAddUpAsShown)
{
    const int a = m_products[0];
    core::TDiretivas dir = f.directives();
    dir.USA_ST = QStringLiteral("S");
    dir.CPT = QStringLiteral("NULL");
    auto s = f.openDemoOrder(dir);
    s->BranchUsesST = true;
    ItemCommit commit(*s, nullptr);
    ASSERT_TRUE(commit.commit({line(a, 3, "35.58")}).ok());
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET ST = 14.155 WHERE CD_PROD = %1 AND ID_PEDIDO = '%2'").arg(a).arg(s->orderKey()));
    auto items = list(*s);
    ASSERT_TRUE(items->locateProduct(a));
    const int row = items->current();
    QStringList shown;
    for (const char* field : {"VRLIQ", "ST", "VRLIQST", "SUBTOTAL"})
        shown << items->displayText(row, QLatin1String(field));
    EXPECT_EQ(shown, (QStringList{"35,58", "14,15", "49,73", "149,19"}));
}

TEST_F(ItemListTest, TheQuantityTypedReachesItsTier)
{
    const int a = m_products[0];
    // The list gives the demo customer 2 % on the product: its standard discount.
    f.exec(QStringLiteral("DELETE FROM TMP_EXCECOES_PROD_FIL WHERE COD_PROD = %1").arg(a));
    f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_DESC_PROD_CLI (CD_CLI, CD_PROD, DESCONTO) VALUES (10001, %1, 2) "
                          "MATCHING (CD_CLI, CD_PROD)").arg(a));
    f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(a));
    f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, DESC1, DESC2, DESC3) "
                          "VALUES (1, %1, 10, 20, 30, 5, 8, 7)").arg(a));
    for (const char* mode : {"P", "F"}) {
        SCOPED_TRACE(mode);
        core::TDiretivas dir = f.directives();
        dir.TIPO_PROGR = QLatin1String(mode);
        dir.ST_PROGR = QStringLiteral("N");
        dir.CPT = QStringLiteral("NULL");
        dir.TIPO_UNID_PROD.clear();
        auto s = f.openDemoOrder(dir);
        ItemCommit commit(*s, nullptr);
        ASSERT_TRUE(commit.commit({line(a, 1, "10", "0")}).ok());
        auto items = list(*s);
        ASSERT_TRUE(items->locateProduct(a));
        // (typed, discount): a slot whose discount is not above the lower ones (30 at 7 %) never counts.
        const struct { const char* typed; const char* discount; } cases[] = {
            {"12", "5"}, {"25", "8"}, {"35", "8"}, {"5", "2"}, {"20", "8"},
        };
        for (const auto& c : cases) {
            items->quantityTyped(QString::fromLatin1(c.typed));
            EXPECT_EQ(items->row(items->current()).DESCONTO, money(c.discount)) << c.typed;
            EXPECT_EQ(items->row(items->current()).PRECO, money("10")) << c.typed;
        }
        ASSERT_TRUE(items->post());
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1 AND ID_PEDIDO = '%2'")
                               .arg(a).arg(s->orderKey())), "8");
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    }
}

} // namespace
