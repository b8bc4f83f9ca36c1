/*
 * Exercises OrderSession on a demo database. It covers how a new order takes its number from the
 * ID counter and gives it back, how stored orders reopen, how failures are reported, how the
 * header fills and validates, and the remark, installment, customer search and two-term rules. The
 * fixture gives each test its own DemoOrderFolder and a ScriptedDialogs that records every message
 * shown, so tests arrange rows with f.exec and then check dialogs.texts(). Sessions are built
 * unopened; each test calls open with -1 for a new order or with a stored order's number.
 */
#include "DemoOrderFolder.h"

#include "orders/CustomerSearch.h"
#include "orders/Installments.h"
#include "orders/OrderKey.h"
#include "orders/OrderSession.h"
#include "platform/db/Statement.h"
#include "platform/os/Pause.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using orders::HeaderRow;
using orders::OrderSession;

namespace {

// Customer 10001 of the demo load buys through branch 2 under condition 1 and terms 1 and 2.
constexpr int Customer = 10001;
constexpr int Branch = 2;
constexpr int Condition = 1;
// This is the term stored in the reopen tests, where it shows as "30/60 DIAS"; fillHeader uses it
// unless told otherwise.
constexpr int Term = 3;

class OrderSessionTest : public ::testing::Test
{
protected:
    // Built unopened, with the directives read anew on each call, so a test can check what open
    // itself does.
    std::unique_ptr<OrderSession> session()
    {
        return std::make_unique<OrderSession>(f.db(), f.sessao(), f.directives(), f.folder().path());
    }
    // The header filled as the user does it: each choice, then leaving its lookup.
    void fillHeader(OrderSession& s, int term = Term)
    {
        s.chooseCustomer(Customer);
        s.customerExit();
        s.chooseBranch(Branch);
        s.branchExit();
        s.chooseCondition(Condition);
        s.conditionExit();
        s.chooseTerm(term);
        s.termExit(false);
    }
    // Takes the lowest product code of the line that is not yet in any order item, so repeated
    // calls for one line add distinct products. The row goes straight into PEDIDO_ITEM with a
    // discount of 10 and the price as an SQL literal, bypassing the session.
    void addItem(const QString& key, int line = 1, int qtde = 2, const QString& price = QStringLiteral("10.005"))
    {
        const QString product = f.scalar(QStringLiteral("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE CDLINHA = %1 "
                                                        "AND COD_PROD NOT IN (SELECT CD_PROD FROM PEDIDO_ITEM) "
                                                        "ORDER BY COD_PROD").arg(line));
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, UNIDADE) "
                              "VALUES ('%1', %2, %3, %4, 10, 0, 'UN')").arg(key, product).arg(qtde).arg(price));
    }
    // The counter's current value, read as the last order number handed out: "1" after one new
    // order, "0" once it is given back.
    QString counter() { return f.scalar(QStringLiteral("SELECT ID FROM ID")); }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

TEST(OrderKeyTest, EightDigitsWithLeadingZeros)
{
    // Keys are zero-padded to eight digits; a longer number is kept whole, so 123456789 gives nine
    // digits.
    EXPECT_EQ(orders::formatOrderKey(1), "00000001");
    EXPECT_EQ(orders::formatOrderKey(12), "00000012");
    EXPECT_EQ(orders::formatOrderKey(123456789), "123456789");
}

// open(-1) inserts the row at once, with ENVIADO and FATURADO 'N' and no customer. Closing an
// order without items deletes it and winds the counter back, so the next new order is number 1
// again.
TEST_F(OrderSessionTest, FirstOrderGetsNumberOneAndAnEmptyOrderGivesItBack)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    EXPECT_EQ(s->orderKey(), "00000001");
    EXPECT_TRUE(s->NewOrder);
    EXPECT_TRUE(s->HeaderCheckOn);
    EXPECT_EQ(f.rows("SELECT ID, ENVIADO, FATURADO, CLIENTE FROM PEDIDO"), QStringList{"00000001|N|N|<null>"});
    EXPECT_EQ(counter(), "1");
    EXPECT_TRUE(s->creationTime().isValid());

    // Closed without items: the row goes and the number is given back.
    s->close();
    EXPECT_TRUE(f.rows("SELECT ID FROM PEDIDO").isEmpty());
    EXPECT_EQ(counter(), "0");
    auto again = session();
    ASSERT_TRUE(again->open(-1));
    EXPECT_EQ(again->orderKey(), "00000001");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// The first session stores a header and an item, then closes. The second opens that order by its
// number, and it must keep the same key and counter.
TEST_F(OrderSessionTest, StoredOrderReopensWithItsHeaderAndKeepsItsNumber)
{
    {
        auto s = session();
        ASSERT_TRUE(s->open(-1));
        fillHeader(*s);
        s->setInvoiceRemark(QStringLiteral("   entregar pela manhã   "));
        addItem(s->orderKey());
        s->close();
    }
    // The remark's surrounding spaces are gone in the stored row too, not only in the session.
    EXPECT_EQ(f.rows("SELECT ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, OBSNFE FROM PEDIDO"),
              QStringList{QStringLiteral("00000001|10001|2|1|3|entregar pela manhã")});
    EXPECT_EQ(counter(), "1");

    auto s = session();
    ASSERT_TRUE(s->open(1));
    EXPECT_FALSE(s->NewOrder);
    EXPECT_FALSE(s->HeaderCheckOn);
    EXPECT_FALSE(s->HeaderChanged);
    EXPECT_EQ(s->rowValue(HeaderRow::Customer), Customer);
    EXPECT_FALSE(s->rowText(HeaderRow::Customer).isEmpty());
    EXPECT_FALSE(s->rowText(HeaderRow::Branch).isEmpty());
    EXPECT_FALSE(s->rowText(HeaderRow::Condition).isEmpty());
    EXPECT_EQ(s->rowText(HeaderRow::Term), "30/60 DIAS");
    EXPECT_EQ(s->invoiceRemark(), QStringLiteral("entregar pela manhã"));
    // With items the customer, branch and condition are frozen; the term stays free.
    EXPECT_FALSE(s->rowEnabled(HeaderRow::Customer));
    EXPECT_FALSE(s->rowEnabled(HeaderRow::Condition));
    EXPECT_TRUE(s->rowEnabled(HeaderRow::Term));
    s->close();
    EXPECT_EQ(f.rows("SELECT ID, CLIENTE FROM PEDIDO"), QStringList{"00000001|10001"});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(OrderSessionTest, AStoredOrderLoadsWithTheWindowsSevenPauses)
{
    {
        auto s = session();
        ASSERT_TRUE(s->open(-1));
        fillHeader(*s);
        addItem(s->orderKey());
        s->close();
    }
    QList<int> pauses;
    // The recorder is set only around open and cleared with an empty function, so pauses made
    // while closing are not counted.
    platform::os::PauseScale::setRecorder([&](int milliseconds) { pauses.append(milliseconds); });
    auto s = session();
    const bool opened = s->open(1);
    platform::os::PauseScale::setRecorder({});
    ASSERT_TRUE(opened);
    // After opening the items, the branches, the conditions and the terms, after the first
    // positioning of the branch and of the condition, and before positioning the term.
    EXPECT_EQ(pauses, QList<int>(7, 150));
    EXPECT_EQ(s->rowText(HeaderRow::Term), "30/60 DIAS");
    EXPECT_FALSE(s->HeaderChanged);
    s->close();
}

// The counter is at 0 while keys 1, 2 and 7 already exist. The repair moves the counter until a
// number is free, so it ends at 8, one past the highest stored key, and no message is shown.
TEST_F(OrderSessionTest, AKeyClashIsRepairedWithoutAWord)
{
    // Orders imported behind the counter's back.
    for (const char* key : {"00000001", "00000002", "00000007"})
        f.exec(QStringLiteral("INSERT INTO PEDIDO (ID, ENVIADO, FATURADO) VALUES ('%1', 'N', 'N')").arg(key));
    f.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO) VALUES ('00000007', 1, 1, 1)");
    f.sessao().commitRetaining();
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    EXPECT_EQ(s->orderKey(), "00000008");
    EXPECT_EQ(counter(), "8");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// With the repair emptied, 00000001 stays taken however often it is tried. open gives up with one
// message, winds the counter back to 0 and leaves the existing row alone, and closing afterwards
// writes nothing.
TEST_F(OrderSessionTest, AnEndlessClashEndsInAnErrorAndGivesTheNumberBack)
{
    f.exec("INSERT INTO PEDIDO (ID, ENVIADO, FATURADO) VALUES ('00000001', 'N', 'N')");
    // A repair that does not move the counter.
    f.exec("CREATE OR ALTER PROCEDURE CORRIGE_IDPEDIDO AS BEGIN END");
    auto s = session();
    EXPECT_FALSE(s->open(-1));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Não foi possível criar o pedido")));
    EXPECT_EQ(counter(), "0");
    EXPECT_EQ(f.rows("SELECT ID FROM PEDIDO"), QStringList{"00000001"});
    s->close(); // nothing to write
    EXPECT_EQ(counter(), "0");
}

TEST_F(OrderSessionTest, ACreateThatFailsOtherwiseShowsTheErrorAndGivesTheNumberBack)
{
    // A NOT NULL column with no default makes the new order's insert fail for a reason other than
    // a key clash; the message carries the database's text, which names the column.
    f.exec("ALTER TABLE PEDIDO ADD OBRIGATORIO INTEGER NOT NULL");
    auto s = session();
    EXPECT_FALSE(s->open(-1));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("OBRIGATORIO")));
    EXPECT_EQ(counter(), "0");
    EXPECT_TRUE(f.rows("SELECT ID FROM PEDIDO").isEmpty());
}

TEST_F(OrderSessionTest, AStoredOrderThatIsGoneIsReportedAndNothingIsWritten)
{
    auto s = session();
    // A number with no stored order gives one message, with the key padded to eight digits and a
    // carriage return between its lines, and nothing is written on close.
    EXPECT_FALSE(s->open(55));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("O pedido nº 00000055 não existe mais.\rA tela será fechada."));
    s->close();
    EXPECT_TRUE(f.rows("SELECT ID FROM PEDIDO").isEmpty());
    EXPECT_EQ(counter(), "0");
}

// Only the customer is chosen, so only CLIENTE is written; the lists' first rows were shown but
// not chosen, and they stay null.
TEST_F(OrderSessionTest, ClosingWritesOnlyWhatTheUserChose)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    s->chooseCustomer(Customer);
    s->customerExit();
    addItem(s->orderKey());
    s->close();
    // The branch, condition and term lists were open at their first rows; none was chosen.
    EXPECT_EQ(f.rows("SELECT CLIENTE, CODDESTINO, FATURAMENT, PRAZO FROM PEDIDO"),
              QStringList{"10001|<null>|<null>|<null>"});
}

TEST_F(OrderSessionTest, AFailedHeaderSaveKeepsTheStoredHeaderAndTheSessionsOtherWork)
{
    // The check rejects FATURAMENT 1, the condition fillHeader chooses, so the header save at
    // close fails.
    f.exec("ALTER TABLE PEDIDO ADD CONSTRAINT CHK_TESTE CHECK (FATURAMENT IS DISTINCT FROM 1)");
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    fillHeader(*s);
    addItem(s->orderKey());
    // Work of the session that is not committed yet.
    platform::db::Statement other(f.db(), f.sessao(), "INSERT INTO GRAVA_MODIFICACAO VALUES ('TESTE', 1)");
    other.execute();
    s->close();
    // The row keeps the header it was created with, yet the earlier uncommitted insert on the same
    // transaction survives: a failed save must not roll back the session's other work.
    EXPECT_EQ(f.rows("SELECT CLIENTE, FATURAMENT FROM PEDIDO"), QStringList{"<null>|<null>"});
    EXPECT_EQ(f.rows("SELECT ID_MODIFICACAO FROM GRAVA_MODIFICACAO WHERE NOME_TABELA = 'TESTE'"), QStringList{"1"});
}

TEST_F(OrderSessionTest, TheHeaderFillsTopDownAndEachChangeClearsTheRowsBelow)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool branch, condition, term;
    };
    // Each step lists the expected enabled state of branch, condition and term; customer is always
    // enabled. Choosing another customer keeps branch enabled but disables condition and term
    // again.
    const std::vector<Step> steps = {
        {"opened", [] {}, false, false, false},
        {"customer", [&] { s->chooseCustomer(Customer); s->customerExit(); }, true, false, false},
        {"branch", [&] { s->chooseBranch(Branch); s->branchExit(); }, true, true, false},
        {"condition", [&] { s->chooseCondition(Condition); s->conditionExit(); }, true, true, true},
        {"another customer", [&] { s->chooseCustomer(Customer + 1); s->customerExit(); }, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(s->rowEnabled(HeaderRow::Customer));
        EXPECT_EQ(s->rowEnabled(HeaderRow::Branch), step.branch);
        EXPECT_EQ(s->rowEnabled(HeaderRow::Condition), step.condition);
        EXPECT_EQ(s->rowEnabled(HeaderRow::Term), step.term);
    }
    // After the new customer, the branch and the preselected term hold no value, and with these
    // directives there is no second term row.
    EXPECT_FALSE(s->rowValue(HeaderRow::Branch));
    EXPECT_FALSE(s->rowValue(HeaderRow::Term));
    EXPECT_FALSE(s->rowExists(HeaderRow::Term2));
}

TEST_F(OrderSessionTest, TheConditionPreselectsItsFirstTermAndShowsItsCodeAndMinimum)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    s->chooseCustomer(Customer);
    s->customerExit();
    s->chooseBranch(Branch);
    s->branchExit();
    s->chooseCondition(Condition);
    s->conditionExit();
    // Leaving the condition preselects its first term, number 1, without any choice of term.
    EXPECT_EQ(s->rowValue(HeaderRow::Term), 1);
    EXPECT_TRUE(s->rowText(HeaderRow::Condition).startsWith(QStringLiteral("1 - ")));
    // The demo load's TIPO_MIN is "C": the condition's minimum; USA_ST "S": the prefix without ST.
    EXPECT_EQ(s->minimumText(), QStringLiteral(" Mínimo s/ ST: R$ 250,00"));
    EXPECT_TRUE(s->limitText().startsWith(QStringLiteral("Limite R$: ")));
    EXPECT_FALSE(s->customerDocuments().isEmpty());
}

TEST_F(OrderSessionTest, GuardsAndTheHeaderCheckNameWhatIsMissing)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    // guard names the row that must be filled before the one asked for, and shows a message.
    // validateHeader(false) returns nothing and shows nothing even with no customer, while
    // validateHeader(true) names the first empty row. Traced in order, each call below that
    // returns a row adds one of the six expected messages; the calls returning nullopt add none.
    EXPECT_EQ(s->guard(HeaderRow::Branch), HeaderRow::Customer);
    EXPECT_EQ(s->validateHeader(false), std::nullopt);
    EXPECT_EQ(s->validateHeader(true), HeaderRow::Customer);
    s->chooseCustomer(Customer);
    s->customerExit();
    EXPECT_EQ(s->guard(HeaderRow::Condition), HeaderRow::Branch);
    EXPECT_EQ(s->guard(HeaderRow::Term), HeaderRow::Condition);
    EXPECT_EQ(s->guard(HeaderRow::Branch), std::nullopt);
    EXPECT_EQ(s->validateHeader(true), HeaderRow::Branch);
    s->chooseBranch(Branch);
    s->branchExit();
    s->chooseCondition(Condition);
    s->conditionExit();
    // Clears the term the condition preselected, so validation reaches the last row.
    s->clearRow(HeaderRow::Term);
    EXPECT_EQ(s->validateHeader(true), HeaderRow::Term);
    s->chooseTerm(Term);
    EXPECT_EQ(s->validateHeader(true), std::nullopt);
    EXPECT_EQ(dialogs.texts(), (QStringList{"Informe um Cliente!", "Cliente deve ser informado(a)!", "Informe uma Filial!",
                                            "Informe um Faturamento!", "Filial deve ser informado(a)!",
                                            "Prazo deve ser informado(a)!"}));
    for (const auto& message : dialogs.messages()) {
        EXPECT_EQ(message.caption, QStringLiteral("Informação"));
        EXPECT_TRUE(message.topMost);
    }
}

TEST(OrderSessionWithdrawnTest, AWithdrawnBranchConditionOrTermGetsItsMessage)
{
    struct Case
    {
        const char* withdraw;
        QString message;
        bool headerChanged;
    };
    // Each case withdraws one part of order 9's stored header: the branch from the customer, the
    // condition from the branch, or the term from the condition. Only the branch case leaves
    // HeaderChanged false.
    const Case cases[] = {
        {"DELETE FROM CLIENTE_FILIAL WHERE COD_CLI = 10001 AND COD_FIL = 2",
         QStringLiteral("Não foi possível localizar a filial do pedido.\rFavor escolher outra."), false},
        {"DELETE FROM FAT_FILIAL WHERE COD_FIL = 2 AND COD_COND = 1",
         QStringLiteral("A condição deste pedido não existe mais.\rFavor escolher outra.\rOBS: Valores de preço, "
                        "desconto e ST poderão variar de acordo com a condição selecionada."),
         true},
        {"DELETE FROM COND_PRAZO WHERE COD_COND = 1 AND ID_PRAZO = 3",
         QStringLiteral("O prazo deste pedido não existe mais.\rFavor escolher um."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withdraw);
        // A new folder for each case, so one case's deletion does not carry into the next.
        DemoOrderFolder f;
        platform::ui::ScriptedDialogs dialogs;
        f.exec("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) "
               "VALUES ('00000009', 10001, '2', 1, 3, 'N', 'N')");
        f.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO) VALUES ('00000009', 1, 1, 1)");
        f.exec(c.withdraw);
        OrderSession s(f.db(), f.sessao(), f.directives(), f.folder().path());
        // The order still opens: a withdrawn part is reported, not fatal.
        ASSERT_TRUE(s.open(9));
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << dialogs.texts().join(u'\n').toStdString();
        EXPECT_EQ(s.HeaderChanged, c.headerChanged);
        s.close();
        // The order keeps its stored header: nothing was chosen.
        EXPECT_EQ(f.rows("SELECT CLIENTE, CODDESTINO, FATURAMENT, PRAZO FROM PEDIDO"), QStringList{"10001|2|1|3"});
    }
}

TEST_F(OrderSessionTest, RemarksAreTrimmedAndCutTo60Characters)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    // The text is trimmed first, leaving 70 characters, and then cut to 60.
    s->setInvoiceRemark(QStringLiteral("  ") + QString(70, u'x') + QStringLiteral("  "));
    EXPECT_EQ(s->invoiceRemark(), QString(60, u'x'));
}

TEST(InstallmentLinesTest, DaysAndValuesLineUp)
{
    using orders::InstallmentRow;
    using platform::os::Money;
    const QList<InstallmentRow> rows = {
        {1, "7", *Money::parsePlain(u"10.5")},
        {2, "14", *Money::parsePlain(u"1234.56")},
        {3, "21", *Money::parsePlain(u"0")},
        {4, "120", *Money::parsePlain(u"12345678.9")},
    };
    // Days are left-aligned to the widest day text (3, for "120"), and values are right-aligned to
    // 9 characters in Brazilian format; 12.345.678,90 is wider than that and is not cut.
    EXPECT_EQ(orders::formatInstallmentLines(rows), (QStringList{
                                                        QStringLiteral("1º 7   Dias R$    10,50"),
                                                        QStringLiteral("2º 14  Dias R$ 1.234,56"),
                                                        QStringLiteral("3º 21  Dias R$     0,00"),
                                                        QStringLiteral("4º 120 Dias R$12.345.678,90"),
                                                    }));
    EXPECT_TRUE(orders::formatInstallmentLines({}).isEmpty());
}

TEST_F(OrderSessionTest, InstalmentsShareTheOrdersValueAndAddUpToIt)
{
    auto s = session();
    ASSERT_TRUE(s->open(-1));
    fillHeader(*s);
    // Two items of 2 x (10,005 less 10 % = 9,0045, truncated to 9,00) and one of 1 x 9,00.
    addItem(s->orderKey(), 1, 2);
    addItem(s->orderKey(), 2, 1);
    orders::Installments installments(*s);
    EXPECT_EQ(installments.wholeOrder(), (QStringList{QStringLiteral("1º 30 Dias R$    13,50"),
                                                      QStringLiteral("2º 60 Dias R$    13,50")}));
    const auto perLine = installments.perLine();
    ASSERT_EQ(perLine.size(), 2);
    EXPECT_EQ(perLine[0].line, 1);
    EXPECT_EQ(perLine[0].lines, (QStringList{QStringLiteral("1º 30 Dias R$     9,00"),
                                             QStringLiteral("2º 60 Dias R$     9,00")}));
    // Line 2 has no second term outside the two-term mode.
    EXPECT_TRUE(perLine[1].lines.isEmpty());
}

} // namespace

namespace {

TEST_F(OrderSessionTest, TheCustomerSearchFindsByTaxNumberOrByCodeAndName)
{
    orders::CustomerSearch search(f.db(), f.sessao());
    const auto all = search.all();
    // all() returns every customer row.
    ASSERT_EQ(all.size(), f.scalar("SELECT COUNT(*) FROM CLIENTE").toInt());
    const orders::CustomerSearch::Row first = all.first();
    // The tax number typed without its punctuation, its first digits enough.
    QString digits = first.taxNumber;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // Only the first eight digits of the tax number, with punctuation stripped, so a prefix is
    // enough.
    const auto byTax = search.search(orders::CustomerSearch::Kind::TaxNumber, digits.left(8));
    ASSERT_FALSE(byTax.isEmpty());
    EXPECT_TRUE(std::any_of(byTax.begin(), byTax.end(), [&](const auto& r) { return r.code == first.code; }));
    // A part of the name typed in small letters, or the code.
    const auto byName = search.search(orders::CustomerSearch::Kind::CodeOrName, first.name.mid(2, 5).toLower());
    EXPECT_TRUE(std::any_of(byName.begin(), byName.end(), [&](const auto& r) { return r.code == first.code; }));
    const auto byCode = search.search(orders::CustomerSearch::Kind::CodeOrName, QString::number(first.code));
    // A code typed whole matches exactly one customer.
    ASSERT_EQ(byCode.size(), 1);
    EXPECT_EQ(byCode.first().name, first.name);
    EXPECT_TRUE(search.search(orders::CustomerSearch::Kind::CodeOrName, "NINGUEM ASSIM").isEmpty());

    using Kind = orders::CustomerSearch::Kind;
    // Tax-number search accepts digits only, not letters or punctuation; the code-or-name search
    // accepts letters.
    EXPECT_TRUE(orders::CustomerSearch::acceptsKey(Kind::TaxNumber, u'7'));
    EXPECT_FALSE(orders::CustomerSearch::acceptsKey(Kind::TaxNumber, u'a'));
    EXPECT_FALSE(orders::CustomerSearch::acceptsKey(Kind::TaxNumber, u'.'));
    EXPECT_TRUE(orders::CustomerSearch::acceptsKey(Kind::CodeOrName, u'a'));
}

TEST_F(OrderSessionTest, InTheTwoTermModeALineWithoutItemsLosesItsTerm)
{
    core::TDiretivas d = f.directives();
    // Setting both directives to "S" turns on the two-term mode, in which the second term row
    // exists.
    d.SEPARA_LINHA = "S";
    d.PRAZO_LINHA = "S";
    auto s = std::make_unique<OrderSession>(f.db(), f.sessao(), d, f.folder().path());
    ASSERT_TRUE(s->twoTermMode());
    ASSERT_TRUE(s->open(-1));
    fillHeader(*s);
    // The condition preselected the first term of each list; the second term is chosen anew.
    EXPECT_TRUE(s->rowValue(HeaderRow::Term2).has_value());
    s->chooseTerm2(2);
    s->termExit(true);
    addItem(s->orderKey(), 2);
    EXPECT_EQ(s->validateHeader(true), std::nullopt);
    s->close();
    EXPECT_EQ(f.rows("SELECT PRAZO, PRAZO2 FROM PEDIDO"), QStringList{"0|2"});
}

} // namespace
