// The two reports built from the shipped schema, mapping and templates over a small demo load,
// as the main window runs them.

#include "core/directives/ReadDirectives.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/reports/CustomersReport.h"
#include "core/reports/TitleTemplates.h"
#include "core/reports/TitlesReport.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/LoadMapping.h"
#include "platform/db/Statement.h"
#include "platform/os/CodePage.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Assertions.h"
#include "support/TempProgramFolder.h"
#include "tools/demoload/DemoLoad.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using core::CustomersReport;
using core::TitlesReport;
using testing_support::TempProgramFolder;

namespace {

// A fixed clock keeps the "due today" rows, the overdue share and the printed time stable, so the
// golden files can match byte for byte.
const QDateTime Now(QDate(2026, 12, 1), QTime(10, 30, 15));

void ship(const TempProgramFolder& folder, const char* name)
{
    // TESSORA_SOURCE_DIR is a compile-time path to the source tree. The files are copied from its
    // deploy folder into the temporary program folder.
    QFile source(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    folder.write(QLatin1String(name), source.readAll());
}

// Compares with a file of tests/fixtures/reports; TESSORA_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const QByteArray& actual, const char* name)
{
    const QString path = testing_support::fixturePath(QStringLiteral("reports/") + QLatin1String(name));
    // When updating, the file is written first. The comparison below then reads it back and
    // passes, so such a run does not detect a change.
    if (qEnvironmentVariableIsSet("TESSORA_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The bytes are compared raw, so an encoding change fails the test as well as a text change.
    EXPECT_TRUE(file.readAll() == actual) << "differs from " << path.toStdString();
}

class ReportsFromDemoLoad : public testing::Test
{
protected:
    // This runs once for every test of the fixture, and the tests share its database. The steps
    // depend on each other in order: the shipped files must exist before MainWindowCreation runs,
    // the database must exist before the templates and demo load are written, and the demo data
    // must be imported before the extra customers and titles are added.
    static void SetUpTestSuite()
    {
        s_folder = new TempProgramFolder;
        s_dialogs = new platform::ui::ScriptedDialogs;
        ship(*s_folder, "db.XML");
        ship(*s_folder, "settings.conf");
        ship(*s_folder, "CONF.json");
        s_creation = new core::MainWindowCreation;
        ASSERT_TRUE(s_creation->run());
        ASSERT_TRUE(core::TitleTemplates::WriteTitleTemplates().ok());

        const auto mapping = exchange::LoadMapping::read(s_folder->file(QStringLiteral("CONF.json")));
        ASSERT_TRUE(mapping.ok());
        // The mapping read from CONF.json decides what the demo load files contain. Scale 0.005
        // keeps the load small.
        tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
        ASSERT_TRUE(writer.write(s_folder->file(QStringLiteral("receber/tudo"))).ok());
        // Imports what the writer put in receber/tudo. Any failed row stops the whole suite,
        // because the golden files depend on every row.
        const auto report = exchange::JsonDataImport(db(), sessao()).run();
        ASSERT_FALSE(report.hasFailures());

        // Beside the demo customers: mark-up and a placeholder name in a name, a bad licence
        // date, titles due on the day, a customer without titles, and the codes 12 and 123.
        platform::db::Statement insert(db(), sessao(),
                                       QStringLiteral("INSERT INTO CLIENTE (COD_CLI, RAZAO, ENDERECO, CIDADE, UF, LIMITE, SALDO_FIXO, DTALVARA) "
                                                      "VALUES (:COD, :RAZAO, :END, 'GOIÂNIA', 'GO', :LIMITE, 0, :ALVARA)"));
        // One prepared statement is reused for each customer: all its parameters are bound again
        // before each execute.
        const auto customer = [&](int code, const QString& name, const char* limit, const QString& licence) {
            insert.param(QStringLiteral("COD")).setInteger(code);
            insert.param(QStringLiteral("RAZAO")).setString(name);
            // Every extra customer gets this address, which holds mark-up characters and quotes to
            // check escaping in the customers report.
            insert.param(QStringLiteral("END")).setString(QStringLiteral("RUA <7> & \"8\""));
            insert.param(QStringLiteral("LIMITE")).setMoney(*platform::os::Money::parsePlain(QString::fromLatin1(limit)));
            insert.param(QStringLiteral("ALVARA")).setString(licence);
            insert.execute();
        };
        // The name carries mark-up, quotes, an apostrophe and the "#NOW" placeholder name. Its
        // licence date is malformed.
        customer(90001, QStringLiteral("<b>TOM & \"JERRY\"</b> #NOW D'ÁVILA"), "1000", QStringLiteral("2026-1x-01"));
        customer(90002, QStringLiteral("SEM TÍTULOS"), "2500", QStringLiteral("20261211"));
        // Codes 12 and 123 check that choosing 123 does not also pick 12.
        customer(12, QStringLiteral("DOZE"), "100", QStringLiteral("-"));
        customer(123, QStringLiteral("CENTO E VINTE E TRÊS"), "100", QStringLiteral("20261201"));
        platform::db::Statement title(db(), sessao(),
                                      QStringLiteral("INSERT INTO TITULOS (COD_CLI, TITULO, EMISSAO, VENCIMENTO, VALOR, SITUACAO, CHAVENFE) "
                                                     "VALUES (:COD, :TIT, '2026-11-01', :VENC, :VALOR, :SIT, NULL)"));
        const auto addTitle = [&](int code, const char* number, QDate due, const char* value, const char* situation) {
            title.param(QStringLiteral("COD")).setInteger(code);
            title.param(QStringLiteral("TIT")).setString(QLatin1String(number));
            title.param(QStringLiteral("VENC")).setDate(due);
            title.param(QStringLiteral("VALOR")).setMoney(*platform::os::Money::parsePlain(QString::fromLatin1(value)));
            title.param(QStringLiteral("SIT")).setString(QLatin1String(situation));
            title.execute();
        };
        // Three titles for 90001 make 190.00 in all. Only the 50.00 one, due yesterday, is
        // overdue, which gives the 26.32% asserted below.
        addTitle(90001, "<9>&1", Now.date(), "100.00", "AB");
        addTitle(90001, "9-2", Now.date(), "40.00", "PL");
        addTitle(90001, "9-3", Now.date().addDays(-1), "50.00", "PL");
        addTitle(12, "12-1", Now.date().addDays(-3), "12.00", "AB");
        // Due in five days: neither overdue nor due today, so the overdue-only report leaves
        // customer 123 out.
        addTitle(123, "123-1", Now.date().addDays(5), "123.00", "AB");
        // Commits the inserted rows, so the reports' queries see them.
        sessao().commitRetaining();

        auto directives = core::readDirectives(db(), sessao());
        ASSERT_TRUE(directives.ok());
        // The directives are read after the data is in place and copied to the heap, so every test
        // uses the same values. TearDownTestSuite frees them.
        s_directives = new core::TDiretivas(directives.value());
    }

    static void TearDownTestSuite()
    {
        // Deletion runs in the reverse order of creation: the database goes before the dialogs and
        // the folder it lives in.
        delete s_directives;
        delete s_creation;
        delete s_dialogs;
        delete s_folder;
    }

    static platform::db::Connection& db() { return s_creation->database().db(); }
    static platform::db::Transaction& sessao() { return s_creation->database().Sessao(); }

    // Builds the titles page in memory with the shipped templates, without writing a file.
    static QString titles(const TitlesReport::Request& request, const core::TDiretivas& directives)
    {
        const auto built = TitlesReport::build(db(), sessao(), directives, request, Now,
                                               {core::TitleTemplates::shippedPage(), core::TitleTemplates::shippedBlock()});
        EXPECT_OK(built);
        // An error (already reported by EXPECT_OK) and "nothing to report" both give an empty
        // string.
        return built.ok() && built.value() ? *built.value() : QString();
    }

    static inline TempProgramFolder* s_folder = nullptr;
    static inline platform::ui::ScriptedDialogs* s_dialogs = nullptr;
    static inline core::MainWindowCreation* s_creation = nullptr;
    static inline core::TDiretivas* s_directives = nullptr;
};

TEST_F(ReportsFromDemoLoad, TitlesReportOfAllCustomersMatchesItsGoldenFile)
{
    // The golden file assumes the shipped directives: limit shown, balance of kind "C".
    ASSERT_EQ(s_directives->EXIBE_LIMITE, QStringLiteral("S"));
    ASSERT_EQ(s_directives->TIPO_SALDO, QStringLiteral("C"));
    // An empty request means all customers and all titles, not just the overdue ones.
    const auto path = TitlesReport::write(db(), sessao(), *s_directives, {}, Now);
    ASSERT_OK(path);
    EXPECT_EQ(path.value(), s_folder->file(QStringLiteral("RELATORIOS/titulos.html")));
    const QByteArray bytes = s_folder->read(QStringLiteral("RELATORIOS/titulos.html"));
    expectGolden(bytes, "titulos.html");

    const QString page = platform::os::CodePage::decode(bytes);
    // Every value escaped, accents kept in the page's code page, placeholders filled once.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;TOM &amp; &quot;JERRY&quot;&lt;/b&gt; #NOW D&#39;ÁVILA - <font color=\"black\">Saldo R$810,00</font>")));
    // The check is on the raw bytes, so the accents must be single code-page bytes, not references
    // or UTF-8.
    EXPECT_TRUE(bytes.contains("Experi\xeancia em Pedido Eletr\xf4nico"));
    // The time appears once: the "#NOW" inside the customer's name is not filled.
    EXPECT_EQ(page.count(QStringLiteral("01/12/2026 10:30")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("<td><font color=\"blue\">&lt;9&gt;&amp;1</font></td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td align=right><font color=\"blue\">Vencendo hoje</font></td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td align=right><font color=\"blue\">PL/Venc. hoje</font></td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td align=right><font color=\"red\">PL/Vencido</font></td>")));
    // Only the title due yesterday is overdue: 50 of 190.
    EXPECT_TRUE(page.contains(QStringLiteral("<font color=\"red\">26,32%</font>")));
    EXPECT_FALSE(page.contains(QStringLiteral("#TITULOS")));
    EXPECT_FALSE(page.contains(QStringLiteral("#LINHA")));
}

TEST_F(ReportsFromDemoLoad, TitlesReportFollowsTheChoiceOfCustomersAndOverdueTitles)
{
    // 123 chosen: 12 stays out.
    const QString one = titles({{123}, false}, *s_directives);
    EXPECT_TRUE(one.contains(QStringLiteral("123 - CENTO E VINTE E TR")));
    EXPECT_FALSE(one.contains(QStringLiteral("DOZE")));
    // Only one customer block is produced.
    EXPECT_EQ(one.count(QStringLiteral("Total cliente")), 1);

    // Only overdue titles: every customer's share is 100 %.
    const QString overdue = titles({{}, true}, *s_directives);
    EXPECT_GT(overdue.count(QStringLiteral("Total cliente")), 3);
    // When every listed title is overdue, each customer block shows 100,00%, and one more
    // occurrence of 100,00% appears in the page.
    EXPECT_EQ(overdue.count(QStringLiteral("100,00%")), overdue.count(QStringLiteral("Total cliente")) + 1);
    EXPECT_FALSE(overdue.contains(QStringLiteral("Vencendo hoje")));
    EXPECT_FALSE(overdue.contains(QStringLiteral("CENTO E VINTE")));

    // The fixed balance, without the limit.
    core::TDiretivas fixed = *s_directives;
    // With the fixed balance kind, the inserted SALDO_FIXO of 0 is shown instead of limit minus
    // titles.
    fixed.TIPO_SALDO = QStringLiteral("F");
    EXPECT_TRUE(titles({{90001}, false}, fixed).contains(QStringLiteral("Saldo R$0,00</font>")));
    fixed.EXIBE_LIMITE = QStringLiteral("N");
    // With the limit not shown, the balance line disappears altogether.
    EXPECT_FALSE(titles({{90001}, false}, fixed).contains(QStringLiteral("Saldo R$")));

    // A customer without open titles: nothing to report, and no file is written.
    const auto none = TitlesReport::build(db(), sessao(), *s_directives, {{90002}, false}, Now,
                                          {core::TitleTemplates::shippedPage(), core::TitleTemplates::shippedBlock()});
    ASSERT_TRUE(none.ok());
    // A successful build with no value means no open titles. write() uses this to skip creating a
    // file.
    EXPECT_FALSE(none.value().has_value());
}

TEST_F(ReportsFromDemoLoad, CustomersReportMatchesItsGoldenFile)
{
    // The customers report takes only the limit directive and the day, not the whole directives
    // object.
    const auto path = CustomersReport::write(db(), sessao(), s_directives->EXIBE_LIMITE, Now.date());
    ASSERT_OK(path);
    const QByteArray bytes = s_folder->read(QStringLiteral("RELATORIOS/RelCli.htm"));
    expectGolden(bytes, "RelCli.htm");
    // Unlike the titles page, this report is read as UTF-8.
    const QString page = QString::fromUtf8(bytes);
    EXPECT_TRUE(page.contains(QStringLiteral(">&lt;b&gt;TOM &amp; &quot;JERRY&quot;&lt;/b&gt; #NOW D&#39;ÁVILA</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">RUA &lt;7&gt; &amp; &quot;8&quot;</td>")));
    // The customer without titles has its whole limit as balance.
    EXPECT_TRUE(page.contains(QStringLiteral(">SEM TÍTULOS</td>")));
    const qsizetype row = page.indexOf(QStringLiteral(">SEM TÍTULOS</td>"));
    // The text from the customer's cell up to the end of its table row.
    const QString rest = page.mid(row, page.indexOf(QStringLiteral("</tr>"), row) - row);
    // With no titles, the balance equals the limit, so 2.500,00 appears twice in the row.
    EXPECT_EQ(rest.count(QStringLiteral(">2.500,00</td>")), 2);
    // A malformed licence date shows "..." and the report goes on.
    EXPECT_TRUE(page.contains(QStringLiteral("</html>")));
}

TEST_F(ReportsFromDemoLoad, WithoutTheLimitDirectiveLimitAndBalanceShowZero)
{
    const auto page = CustomersReport::build(db(), sessao(), QStringLiteral("N"), Now.date());
    ASSERT_TRUE(page.ok());
    const qsizetype row = page.value().indexOf(QStringLiteral(">SEM TÍTULOS</td>"));
    const QString rest = page.value().mid(row, page.value().indexOf(QStringLiteral("</tr>"), row) - row);
    // With "N", six cells in the row show 0,00, including the limit and the balance.
    EXPECT_EQ(rest.count(QStringLiteral(">0,00</td>")), 6);
}

TEST(CustomersReportTest, LicenceDatesAreColouredByHowCloseTheyAre)
{
    // The cases count days from 1 December 2026.
    const QDate today(2026, 12, 1);
    const QString none = QStringLiteral("text-align:left;color:#000000");
    const QString marked = QStringLiteral("text-align:center;font-weight:bold;color:black;background-color:");
    struct Case { const char* text; QString style; const char* shown; };
    // Dates 10 and 30 days ahead are yellow, today is orange and a past date is red. 40 days ahead
    // has no mark. Dates before 31/01/1980, and texts that are not a valid yyyyMMdd date, show
    // "..." with no mark, while 31/01/1980 itself counts as a past date.
    const Case cases[] = {
        {"20261211", marked + QStringLiteral("yellow;"), "11/12/2026"},
        {"20261231", marked + QStringLiteral("yellow;"), "31/12/2026"},
        {"20261201", marked + QStringLiteral("orange;"), "01/12/2026"},
        {"20261101", marked + QStringLiteral("red;"), "01/11/2026"},
        {"20270110", none, "10/01/2027"},
        {"19791231", none, "..."},
        {"19800130", none, "..."},
        {"19800131", marked + QStringLiteral("red;"), "31/01/1980"},
        {"-", none, "..."},
        {"", none, "..."},
        {"2026-1x-01", none, "..."},
        {"20261345", none, "..."},
        {"NULL", none, "..."},
    };
    for (const Case& c : cases) {
        const auto cell = CustomersReport::licence(QLatin1String(c.text), today);
        EXPECT_EQ(cell.style, c.style) << c.text;
        EXPECT_EQ(cell.text, QLatin1String(c.shown)) << c.text;
    }
}

} // namespace
