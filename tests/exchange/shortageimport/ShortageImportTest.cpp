/*
 * Tests the shortage import against a demo order database. Each test builds a ShortageImport with
 * two callbacks, one that supplies the options or none and one that records each list of imported
 * orders shown, then calls ImportShortageOrders on the return file. It then checks the boxes the
 * ScriptedDialogs captured, the PEDIDO and PEDIDO_ITEM rows, the ID counter, the listed orders,
 * the wait panel and the files left behind. The ScriptedDialogs and RecordingWaitPanel objects are
 * created inside each test before the import so that they capture what it shows. SetUp sets the
 * counter to 20, so the orders an import makes are numbered from 00000021.
 */
#include "exchange/shortageimport/ShortageImport.h"

#include "../../orders/DemoOrderFolder.h"
#include "core/cipher/PriceCipher.h"
#include "orders/items/ItemPriceText.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/WaitPanel.h"

#include <QFile>
#include <gtest/gtest.h>

using exchange::ImportedOrder;
using exchange::ShortageImport;
using exchange::ShortageImportOptions;
using platform::ui::Answer;

namespace {

// Prefix of every failure box; the detail follows the carriage return, so tests compare against
// Failed plus the detail text.
const char* const Failed = "Não foi possível importar os pedidos de faltas.\r";

} // namespace

// The demo load with the real library in the program folder and a billing return of two orders
// of a demo customer with shortages (one product unknown to the load) and one without.
class ShortageImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only a pointer is kept; the cipher belongs to m_demo, which lives as long as the
        // fixture.
        m_cipher = &m_demo.priceCipher();
        // A copy, so tests can change CPT without touching the demo load.
        m_directives = m_demo.directives();
        QFile library(QStringLiteral(TESSORA_BREVANTO_LIBRARY));
        // WithoutTheLibraryTheImportSaysSo removes this copy to make loading the library fail.
        ASSERT_TRUE(library.copy(m_demo.folder().file("Brevanto.so")));
        // The two lowest product codes: the first is used in A-1 and the second in A-3.
        const QStringList products = m_demo.rows("SELECT FIRST 2 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        ASSERT_EQ(products.size(), 2);
        m_product = products[0];
        m_other = products[1];
        m_customer = m_demo.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI");
        // Items have the form "code - name"; the tests split off the code with section(" - ") and
        // use the first item.
        m_branches = ShortageImport::branchItems(m_demo.db(), m_demo.sessao());
        ASSERT_FALSE(m_branches.isEmpty());
        // With the counter at 20, the first new order is 00000021 and two orders leave it at 22.
        m_demo.exec("UPDATE ID SET ID = 20");
        // A-1 lists m_product twice (3 and 1), which the expectations merge into one item of 4,
        // and an unknown product that is left out with a box. A-2 has no shortages and makes no
        // order. A-3 becomes the second order.
        m_demo.folder().write("RETORNOS/retorno.xml",
                              ("<retorno>\n"
                               " <pedido numero=\"A-1\" cliente=\"" + m_customer + "\" faturamento=\"1\" prazo=\"28\">\n"
                               "  <falta produto=\"" + m_product + "\" quantidade=\"3\"/>\n"
                               "  <falta produto=\"999999999\" quantidade=\"2\"/>\n"
                               "  <falta produto=\"" + m_product + "\" quantidade=\"1\"/>\n"
                               " </pedido>\n"
                               " <pedido numero=\"A-2\" cliente=\"" + m_customer + "\" faturamento=\"1\" prazo=\"0\"/>\n"
                               " <pedido numero=\"A-3\" cliente=\"" + m_customer + "\" faturamento=\"1\" prazo=\"28\">\n"
                               "  <falta produto=\"" + m_other + "\" quantidade=\"5\"/>\n"
                               " </pedido>\n"
                               "</retorno>\n")
                                  .toUtf8());
        // A received order file: a successful import removes it, while a failing or refused one
        // keeps it.
        m_demo.folder().write("RECEBER/PEDIDO/pedido.xml", "<x/>");
    }

    // The first callback stands in for the options dialog, where nullopt means cancelled. The
    // second appends every list the import shows to m_shown.
    ShortageImport import(std::optional<ShortageImportOptions> options)
    {
        return ShortageImport(m_demo.db(), m_demo.sessao(), m_directives, m_cipher,
                              {[options] { return options; },
                               [this](const QVector<ImportedOrder>& orders) { m_shown << orders; }});
    }

    // Choice 0 keeps each order's condition from the return, so the typed "7" never reaches the
    // orders, which keep FATURAMENT 1.
    ShortageImportOptions keepCondition() const { return ShortageImportOptions::from(0, "7", m_branches[0]); }
    QString returnFile() const { return m_demo.folder().file("RETORNOS/retorno.xml"); }
    QStringList orders() { return m_demo.rows("SELECT ID FROM PEDIDO ORDER BY ID"); }

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives;
    const core::PriceCipher* m_cipher = nullptr;
    QString m_product, m_other, m_customer;
    QStringList m_branches;
    // One entry for each call of the show callback, so its size counts how often the list was
    // shown.
    QVector<QVector<ImportedOrder>> m_shown;
};

TEST_F(ShortageImportTest, TheShortagesBecomePricedOrdersBilledByTheChosenBranch)
{
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel panel;
    dialogs.answer(Answer::Yes);
    ShortageImport shortage = import(keepCondition());

    shortage.ImportShortageOrders(returnFile(), QString());

    // CODDESTINO stores only the branch code, the part before " - ".
    const QString branch = m_branches[0].section(" - ", 0, 0);
    // The confirmation is answered Yes; the second box names the order the unknown product would
    // have joined.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja incluir pedidos importados para gerenciador de pedidos?",
                                            "Pedido 00000021: produto 999999999 (quantidade 2) deixado de fora."}));
    // The condition (1) and term (28) come from the return's A-1 and A-3, and both orders start
    // unsent and unbilled.
    EXPECT_EQ(m_demo.rows("SELECT ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, PEDORIGINA FROM PEDIDO ORDER BY ID"),
              (QStringList{"00000021|" + m_customer + "|" + branch + "|1|28|N|N|<null>",
                           "00000022|" + m_customer + "|" + branch + "|1|28|N|N|<null>"}));
    // A-1's two shortages of m_product (3 + 1) become a single item of quantity 4.
    EXPECT_EQ(m_demo.rows("SELECT ID_PEDIDO, CD_PROD, QTDE, CD_KIT, BONIFICADO FROM PEDIDO_ITEM ORDER BY ID_PEDIDO"),
              (QStringList{"00000021|" + m_product + "|4|-1|0", "00000022|" + m_other + "|5|-1|0"}));
    // The counter advanced once for each order made: 20 to 22.
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("22"));
    // The listed orders carry the new numbers, the customer and the return's order numbers; the
    // show callback got them in a single call.
    const QVector<ImportedOrder> listed{{"00000021", 1, m_customer.toInt(), 1, "A-1"}, {"00000022", 1, m_customer.toInt(), 1, "A-3"}};
    EXPECT_EQ(shortage.infoped(), listed);
    EXPECT_EQ(m_shown, QVector<QVector<ImportedOrder>>{listed});
    EXPECT_EQ(panel.title(), QStringLiteral("IMPORTAÇÃO DE PEDIDOS"));
    // The panel is hidden again once the import ends.
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(m_demo.folder().exists("RECEBER/PEDIDO/pedido.xml"));
    // The import writes pedidos.xml into the program folder and consumes the received order file.
    EXPECT_TRUE(m_demo.folder().exists("pedidos.xml"));

    // Priced as the product search prices it, enciphered when the load enciphers prices.
    platform::db::Statement info(m_demo.db(), m_demo.sessao(),
                                 "SELECT PRECO FROM SP_RETORNA_INFO_PROD(" + m_customer + ", " + branch + ", 1, '" + m_product + "', 28)");
    info.execute();
    ASSERT_FALSE(info.eof());
    const QString price = platform::os::Formats::formatFloat(u"0.00", info.field(0).asMoney());
    info.close();
    // An enciphered item is compared as text: the plain text is the two-decimal price with a
    // leading "0", so a price of "12.50" must decipher to "012.50".
    if (m_directives.pricesEnciphered()) {
        auto plain = m_cipher->decipherPriceText(
            m_demo.scalar("SELECT CPRECO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000021'"), core::DecipherMode::WholeText);
        ASSERT_TRUE(plain) << plain.error().toStdString();
        EXPECT_EQ(plain.value(), "0" + price);
    } else {
        // Plain loads keep PRICE in PRECO, compared after the same two-decimal formatting.
        platform::db::Statement stored(m_demo.db(), m_demo.sessao(),
                                       "SELECT PRECO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '00000021'");
        stored.execute();
        ASSERT_FALSE(stored.eof());
        EXPECT_EQ(platform::os::Formats::formatFloat(u"0.00", stored.field(0).asMoney()), price);
    }
}

TEST_F(ShortageImportTest, AReturnIsImportedOnceAndTheNextClickFindsNothingToImport)
{
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel panel;
    dialogs.answer(Answer::Yes);

    import(keepCondition()).ImportShortageOrders(returnFile(), QString());
    ASSERT_EQ(orders(), (QStringList{"00000021", "00000022"}));
    // The shortage list stays archived as received (RETORNOS\F<stamp>.txt); the return the
    // orders came from is used up.
    EXPECT_FALSE(QFile::exists(returnFile()));

    // Clearing the recorded texts makes the second import's boxes the only ones checked.
    dialogs.clear();
    import(keepCondition()).ImportShortageOrders(returnFile(), QString());
    // The second import finds no return, makes no order and leaves the counter at 22.
    EXPECT_EQ(dialogs.texts(), QStringList{"Não há faltas para gerar pedido de faltas."});
    EXPECT_EQ(orders(), (QStringList{"00000021", "00000022"}));
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("2"));
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("22"));
}

TEST_F(ShortageImportTest, ANewConditionIsTheOneTheOrdersAreBilledAndPricedBy)
{
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    import(ShortageImportOptions::from(1, " 1 ", m_branches[0])).ImportShortageOrders(returnFile(), QString());
    EXPECT_EQ(m_demo.rows("SELECT DISTINCT FATURAMENT FROM PEDIDO"), QStringList{"1"});

    // Removing the first import's orders lets the second import's outcome be checked on its own.
    m_demo.exec("DELETE FROM PEDIDO_ITEM");
    m_demo.exec("DELETE FROM PEDIDO");
    dialogs.clear();
    import(ShortageImportOptions::from(1, "um", m_branches[0])).ImportShortageOrders(returnFile(), QString());
    // A condition that is not a number is refused with the Failed prefix, and no order is made.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QString(Failed) + "A condição de faturamento \"um\" não é um código válido."});
    EXPECT_EQ(orders(), QStringList{});
}

TEST_F(ShortageImportTest, AFailingImportLeavesTheDatabaseAsItWas)
{
    // Enciphered prices without the cipher's tables: the first order is stored, its first item
    // fails, and the order and the counter go back.
    m_directives.CPT = "S";
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel panel;
    ShortageImport shortage(m_demo.db(), m_demo.sessao(), m_directives, nullptr,
                            {[this] { return std::optional<ShortageImportOptions>(keepCondition()); },
                             [this](const QVector<ImportedOrder>& orders) { m_shown << orders; }});

    shortage.ImportShortageOrders(returnFile(), QString());
    // Commits before reading, so the empty tables show that the failed import's writes were undone
    // and not just left pending.
    m_demo.sessao().commitRetaining();

    EXPECT_EQ(dialogs.texts(), QStringList{QString(Failed) + orders::items::NoCipherText});
    EXPECT_EQ(orders(), QStringList{});
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    // The counter is back at 20 although the first order had taken a number.
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("20"));
    EXPECT_TRUE(shortage.infoped().isEmpty());
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_FALSE(panel.isVisible());
    // A failed import keeps the received order file.
    EXPECT_TRUE(m_demo.folder().exists("RECEBER/PEDIDO/pedido.xml"));

    // A return the library cannot read.
    m_demo.folder().write("RETORNOS/retorno.xml", "<retorno><pedido");
    dialogs.clear();
    shortage.ImportShortageOrders(returnFile(), QString());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(Failed)) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("20"));
}

TEST_F(ShortageImportTest, ANumberAlreadyTakenRepairsTheCounterAndNumbersTheOrdersAgain)
{
    // Occupies 00000022, the second number the counter would give.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURADO, ENVIADO) VALUES ('00000022', 1, 'N', 'N')");
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    ShortageImport shortage = import(keepCondition());

    shortage.ImportShortageOrders(returnFile(), QString());

    // The two new orders come out as 00000024 and 00000025, beside the existing 00000022.
    EXPECT_EQ(orders(), (QStringList{"00000022", "00000024", "00000025"}));
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("25"));
    ASSERT_EQ(shortage.infoped().size(), 2);
    // The listed orders carry the numbers the orders were finally stored under.
    EXPECT_EQ(shortage.infoped()[0].pedido, QStringLiteral("00000024"));
    EXPECT_EQ(m_demo.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("2"));
}

TEST_F(ShortageImportTest, DecliningCancellingOrNothingToImportChangesNothing)
{
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel panel;

    // Declining stops after the question, and no order is kept.
    dialogs.answer(Answer::No);
    import(keepCondition()).ImportShortageOrders(returnFile(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"Deseja incluir pedidos importados para gerenciador de pedidos?"});
    // Declined, the return waits for a later import.
    EXPECT_TRUE(QFile::exists(returnFile()));

    dialogs.clear();
    import(std::nullopt).ImportShortageOrders(returnFile(), QString());
    for (auto& t : dialogs.texts()) ADD_FAILURE() << t.toStdString();

    // A return whose only order has no shortages gives the "nothing to import" box.
    m_demo.folder().write("RETORNOS/retorno.xml", "<retorno><pedido numero=\"A-2\" cliente=\"1\" faturamento=\"1\" prazo=\"0\"/></retorno>");
    import(keepCondition()).ImportShortageOrders(returnFile(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"Não há faltas para gerar pedido de faltas."});

    // Commits so the checks below see only what the imports committed.
    m_demo.sessao().commitRetaining();
    EXPECT_EQ(orders(), QStringList{});
    EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QStringLiteral("20"));
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(ShortageImportTest, WithoutTheLibraryTheImportSaysSo)
{
    QFile::remove(m_demo.folder().file("Brevanto.so"));
    platform::ui::ScriptedDialogs dialogs;
    bool asked = false;
    ShortageImport shortage(m_demo.db(), m_demo.sessao(), m_directives, m_cipher,
                            {[&asked] {
                                 asked = true;
                                 return std::optional<ShortageImportOptions>();
                             },
                             {}});
    shortage.ImportShortageOrders(returnFile(), QString());
    // The library is loaded before the options are asked for, so a missing library never reaches
    // the dialog.
    EXPECT_FALSE(asked);
    EXPECT_EQ(dialogs.texts(), QStringList{QString(Failed) + "A biblioteca de faltas Brevanto.so não pôde ser carregada."});
}

// A load without enciphered prices stores the items plain, in the unit every item has.
TEST_F(ShortageImportTest, WithPlainPricesTheOrdersAreStoredPlain)
{
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel panel;
    dialogs.answer(Answer::Yes);
    // "NULL" makes the load store prices plain: CPRECO and CDESCONTO stay null and PRECO is used
    // instead.
    m_directives.CPT = "NULL";
    ShortageImport shortage = import(keepCondition());

    shortage.ImportShortageOrders(returnFile(), QString());

    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja incluir pedidos importados para gerenciador de pedidos?"));
    EXPECT_EQ(m_demo.rows("SELECT ID_PEDIDO, CD_PROD, QTDE, UNIDADE, CPRECO, CDESCONTO FROM PEDIDO_ITEM ORDER BY ID_PEDIDO"),
              (QStringList{"00000021|" + m_product + "|4|UN|<null>|<null>", "00000022|" + m_other + "|5|UN|<null>|<null>"}));
}

// The return the conversion library leaves carries neither condition nor term: each shortage
// order takes those of the billed order of that customer, found by its number in the other
// order program or, without one, by its key.
TEST_F(ShortageImportTest, AReturnWithoutConditionAndTermTakesTheBilledOrders)
{
    // A second customer, used to show that an order of another customer with the same number is
    // ignored.
    const QString other = QString::number(m_customer.toInt() + 1);
    // A billed order matched by its key: the return's "00000005" must take condition 1 and term 2
    // from it.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO) VALUES ('00000005', " + m_customer + ", 1, 2, 'S', 'N')");
    // Matched by PEDORIGINA "A-9" for this customer, giving term 1.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO, PEDORIGINA) VALUES ('00000006', " + m_customer
                + ", 1, 1, 'S', 'N', 'A-9')");
    // Same PEDORIGINA but another customer, with condition 2 and term 3; the import must not pick
    // it.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO, PEDORIGINA) VALUES ('00000007', " + other
                + ", 2, 3, 'S', 'N', 'A-9')");
    m_demo.folder().write("RETORNOS/retorno.xml",
                          ("<retorno>"
                           "<pedido numero=\"00000005\" cliente=\"" + m_customer + "\"><falta produto=\"" + m_product + "\" quantidade=\"2\"/></pedido>"
                           "<pedido numero=\"A-9\" cliente=\"" + m_customer + "\"><falta produto=\"" + m_other + "\" quantidade=\"1\"/></pedido>"
                           "<pedido numero=\"00000099\" cliente=\"" + m_customer + "\"><falta produto=\"" + m_other + "\" quantidade=\"1\"/></pedido>"
                           "</retorno>")
                              .toUtf8());
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    ShortageImport shortage = import(keepCondition());

    shortage.ImportShortageOrders(returnFile(), QString());

    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja incluir pedidos importados para gerenciador de pedidos?",
                                            "Pedido faturado 00000099 do cliente " + m_customer
                                                + " não encontrado: suas faltas ficaram de fora."}));
    // 00000021 took term 2 from 00000005 and 00000022 took term 1 from 00000006.
    EXPECT_EQ(m_demo.rows("SELECT ID, CLIENTE, FATURAMENT, PRAZO FROM PEDIDO WHERE ID > '00000020' ORDER BY ID"),
              (QStringList{"00000021|" + m_customer + "|1|2", "00000022|" + m_customer + "|1|1"}));
    EXPECT_EQ(m_demo.rows("SELECT ID_PEDIDO, CD_PROD, QTDE FROM PEDIDO_ITEM ORDER BY ID_PEDIDO"),
              (QStringList{"00000021|" + m_product + "|2", "00000022|" + m_other + "|1"}));
    ASSERT_EQ(shortage.infoped().size(), 2);
    // The second listed order keeps the return's number A-9 as its origin.
    EXPECT_EQ(shortage.infoped()[1].pedidoorig, QStringLiteral("A-9"));
}

// A shortage import the rule of shortage orders refuses changes nothing: when a shortage order of
// every billed order of the return exists, nothing is asked or listed, the return stays for a
// later import and the counter keeps its number. When only some are refused, only the imported
// orders are asked about and listed, and they take the counter's next numbers, none skipped.
TEST_F(ShortageImportTest, ARefusedImportChangesNothingAndSkipsNoNumber)
{
    // Kept so each case can write the same return again.
    const QByteArray received = m_demo.folder().read("RETORNOS/retorno.xml");
    // The return's billed orders, and a shortage order made before for each.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO, PEDORIGINA) VALUES ('00000005', " + m_customer
                + ", 1, 28, 'S', 'N', 'A-1')");
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO, PEDORIGINA) VALUES ('00000006', " + m_customer
                + ", 1, 28, 'S', 'N', 'A-3')");
    // Two unbilled orders that stand in FALTA_PEDIDO as the shortage orders already made.
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO) VALUES ('00000011', " + m_customer + ", 1, 28, 'N', 'N')");
    m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, FATURAMENT, PRAZO, FATURADO, ENVIADO) VALUES ('00000012', " + m_customer + ", 1, 28, 'N', 'N')");
    const QString refusedA1 = QStringLiteral("O pedido de faltas 00000011 já foi gerado para o pedido A-1. Suas faltas ficaram de fora.");
    const QString refusedA3 = QStringLiteral("O pedido de faltas 00000012 já foi gerado para o pedido A-3. Suas faltas ficaram de fora.");
    // Each case lists the links FALTA_PEDIDO holds, the boxes expected, the orders made and
    // listed, whether the return and the received order file stay, and the counter after the
    // import.
    const struct
    {
        const char* name;
        QStringList made; // FALTA_PEDIDO: shortage order | billed order
        QStringList texts;
        QStringList listed;
        bool returnKept;
        const char* counter;
    } cases[] = {
        {"every billed order has its shortage order", {"00000011|00000005", "00000012|00000006"},
         {"Nenhum pedido de faltas foi importado.\r" + refusedA1 + "\r" + refusedA3}, {}, true, "20"},
        {"the first one has", {"00000011|00000005"}, {"Deseja incluir pedidos importados para gerenciador de pedidos?", refusedA1},
         {"00000021"}, false, "21"},
    };
    // Each case starts from the same state: no links, no new orders, the counter at 20, and both
    // files written again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_demo.exec("DELETE FROM FALTA_PEDIDO");
        m_demo.exec("DELETE FROM PEDIDO_ITEM");
        m_demo.exec("DELETE FROM PEDIDO WHERE ID > '00000020'");
        m_demo.exec("UPDATE ID SET ID = 20");
        for (const QString& made : c.made)
            m_demo.exec("INSERT INTO FALTA_PEDIDO (ID_FALTA, ID_FATURADO) VALUES ('" + made.section('|', 0, 0) + "', '"
                        + made.section('|', 1, 1) + "')");
        m_demo.folder().write("RETORNOS/retorno.xml", received);
        m_demo.folder().write("RECEBER/PEDIDO/pedido.xml", "<x/>");
        m_shown.clear();
        platform::ui::ScriptedDialogs dialogs;
        platform::ui::RecordingWaitPanel panel;
        dialogs.answer(Answer::Yes);

        import(keepCondition()).ImportShortageOrders(returnFile(), QString());
        m_demo.sessao().commitRetaining();

        // When both billed orders are refused, a single box joins the "none imported" line and
        // both refusals with carriage returns, and no confirmation is asked.
        EXPECT_EQ(dialogs.texts(), c.texts);
        EXPECT_EQ(m_demo.rows("SELECT ID FROM PEDIDO WHERE ID > '00000020' ORDER BY ID"), c.listed);
        QStringList shown;
        for (const auto& list : m_shown)
            for (const ImportedOrder& order : list)
                shown << order.pedido;
        EXPECT_EQ(shown, c.listed);
        // The list is shown once when something was imported, and never otherwise.
        EXPECT_EQ(m_shown.size(), c.listed.isEmpty() ? 0 : 1);
        EXPECT_EQ(QFile::exists(returnFile()), c.returnKept);
        // The received order file is kept exactly when the return is kept.
        EXPECT_EQ(m_demo.folder().exists("RECEBER/PEDIDO/pedido.xml"), c.returnKept);
        // Only an imported order takes a number: 20 stays when both are refused and becomes 21
        // when one is imported.
        EXPECT_EQ(m_demo.scalar("SELECT ID FROM ID"), QString::fromLatin1(c.counter));
        EXPECT_FALSE(panel.isVisible());
    }
}

namespace {

// Records whether the wait panel was up when each box came.
class PanelWatchingDialogs : public platform::ui::ScriptedDialogs
{
public:
    // Holds a reference to the panel, which must outlive these dialogs.
    explicit PanelWatchingDialogs(const platform::ui::RecordingWaitPanel& panel) : m_panel(panel) {}
    platform::ui::Answer show(const platform::ui::Message& message) override
    {
        // Checked at the moment each box shows, before the scripted answer is given.
        if (m_panel.isVisible())
            covered << message.text;
        return ScriptedDialogs::show(message);
    }
    // Texts of the boxes shown while the panel was visible; every case expects none.
    QStringList covered;

private:
    const platform::ui::RecordingWaitPanel& m_panel;
};

} // namespace

// On every way through the import: no box under the wait panel, the options dialog included,
// and no message naming a folder of the installation.
TEST_F(ShortageImportTest, TheWaitPanelNeverCoversADialogAndMessagesNameNoFolder)
{
    struct Case
    {
        const char* name;
        // nullopt means that the return file is removed and none is written.
        std::optional<QByteArray> returnFile; // nothing: no return received yet
        // Each text must start with the given beginning, and the counts must match.
        QStringList messages;                 // their beginnings
    };
    const Case cases[] = {
        {"no return received yet", std::nullopt, {"Não há faltas para gerar pedido de faltas."}},
        {"a damaged return", QByteArray("<retorno><pedido"), {QString(Failed) + "retorno.xml, linha 1"}},
        {"orders made, then declined", m_demo.folder().read("RETORNOS/retorno.xml"), {"Deseja incluir pedidos importados"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no return, so a file left by the previous case cannot leak in.
        QFile::remove(returnFile());
        if (c.returnFile)
            m_demo.folder().write("RETORNOS/retorno.xml", *c.returnFile);
        platform::ui::RecordingWaitPanel panel;
        PanelWatchingDialogs dialogs(panel);
        // Answering No declines the confirmation in the last case.
        dialogs.answer(Answer::No);
        // Starts true, so the check fails if the options callback is never reached.
        bool optionsCovered = true;
        ShortageImport shortage(m_demo.db(), m_demo.sessao(), m_directives, m_cipher,
                                {[&] {
                                     optionsCovered = panel.isVisible();
                                     return std::optional<ShortageImportOptions>(keepCondition());
                                 },
                                 {}});
        shortage.ImportShortageOrders(returnFile(), QString());
        EXPECT_FALSE(optionsCovered);
        EXPECT_EQ(dialogs.covered, QStringList{});
        ASSERT_EQ(dialogs.texts().size(), c.messages.size()) << dialogs.texts().join('\n').toStdString();
        for (int i = 0; i < c.messages.size(); ++i) {
            EXPECT_TRUE(dialogs.texts()[i].startsWith(c.messages[i])) << dialogs.texts()[i].toStdString();
            EXPECT_FALSE(dialogs.texts()[i].contains(m_demo.folder().path())) << dialogs.texts()[i].toStdString();
        }
        EXPECT_FALSE(panel.isVisible());
    }
    // No case leaves an order behind, the declined one included.
    EXPECT_EQ(orders(), QStringList{});
}
