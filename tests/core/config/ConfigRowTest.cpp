#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "core/config/ProgramSettings.h"
#include "core/config/TessoraIni.h"
#include "platform/os/Clock.h"

#include "../../exchange/load/SchemaTables.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDate>

using core::ConfigRow;
using core::TConfigCon;
using testing_support::TempDatabase;
using testing_support::TempProgramFolder;

class ConfigRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createSchemaTables(m_db, {QStringLiteral("CONFIG"), QStringLiteral("LAYOUT_CORRENTE"), QStringLiteral("PROGRAMAS")});
    }

    QStringList config()
    {
        return m_db.rows("SELECT ID_CONFIG, USUARIO, CARGATOTAL, PROGRAMA, IP, PORTA, MOSTRADESC, ESTOQUE_FL, ID_PRODCOND, "
                         "ID_CLICOND FROM CONFIG");
    }

    TempDatabase m_db;
    ConfigRow m_row{m_db.connection(), m_db.transaction()};
};

TEST_F(ConfigRowTest, ANewInstallationIsAskedForItsCodeOnceAndGetsTheStandardProgram)
{
    // Late on the last day of a year, so a date read from elsewhere than the clock shows.
    const platform::os::Clock::Fixed clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    int asked = 0;
    auto ask = [&] { ++asked; return QStringLiteral(" ab12 "); };
    bool firstRunCheck = true;
    TConfigCon record;

    EXPECT_EQ(m_row.EnsureConfigRow(record, true, firstRunCheck, ask), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(firstRunCheck);
    EXPECT_EQ(record.userCode, QStringLiteral("AB12"));
    EXPECT_EQ(record.CARGATOTAL, QStringLiteral("S"));
    EXPECT_EQ(config(), QStringList{"1|AB12|S|1|<null>|<null>|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(m_db.rows("SELECT DTULTPACK FROM CONFIG").value(0), QStringLiteral("31/12/2026"));

    // The next run finds the code: nothing is asked.
    firstRunCheck = true;
    EXPECT_EQ(m_row.EnsureConfigRow(record, true, firstRunCheck, ask), 0);
    EXPECT_EQ(asked, 1);

    record = {};
    m_row.ReadConfigRow(record);
    EXPECT_EQ(record.userCode, QStringLiteral("AB12"));
    EXPECT_EQ(record.PROGRAMA, 1);
}

// A distributor's code may hold more than letters and digits; only what would break the line
// files and the protocol's lines, or does not fit the field, is refused, and then the next run
// asks again.
TEST_F(ConfigRowTest, TheAccessCodeTakesWhatTheDistributorGivesAndRefusesOnlyWhatBreaksItsLines)
{
    struct Case { QString typed; QString stored; };
    const Case cases[] = {
        {QStringLiteral("dist-7"), QStringLiteral("DIST-7")},
        {QStringLiteral(" rep_1.a "), QStringLiteral("REP_1.A")},
        {QStringLiteral("a b;c"), QStringLiteral("A B;C")},
        {QStringLiteral("joão"), QStringLiteral("JOÃO")},
        {QStringLiteral("1234567890"), QStringLiteral("1234567890")},
        {QStringLiteral("12345678901"), QString()},   // longer than the field
        {QStringLiteral("A|B"), QString()},           // ends the code in the protocol's lines
        {QStringLiteral("A/B"), QString()},
        {QStringLiteral("A\\B"), QString()},
        {QStringLiteral("A\tB"), QString()},
        {QStringLiteral("A\r\nB"), QString()},
        {QStringLiteral("A\u4E2D"), QString()},        // not in the code page of the lines
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_db.exec("DELETE FROM CONFIG");
        bool firstRunCheck = true;
        TConfigCon record;
        int asked = 0;
        const auto ask = [&] { ++asked; return c.typed; };
        EXPECT_EQ(m_row.EnsureConfigRow(record, true, firstRunCheck, ask), 1);
        EXPECT_EQ(record.userCode, c.stored);
        // A stored code is not asked for again; a refused one is.
        firstRunCheck = true;
        m_row.EnsureConfigRow(record, true, firstRunCheck, ask);
        EXPECT_EQ(asked, c.stored.isEmpty() ? 2 : 1);
    }
}

TEST_F(ConfigRowTest, EndpointAndUserParametersReachTheRow)
{
    ASSERT_TRUE(m_row.insertIfMissing(QStringLiteral("7")));
    const TempProgramFolder& folder = m_db.folder();

    folder.write("tessora.ini", "porta\r\n 10.1.1.1 \r\n7\r\n");
    ASSERT_TRUE(m_row.storeEndpoint());
    folder.write("receber/tudo/paramusu.ini", "S\r\nx\r\ny\r\nN\r\n3\r\n");
    m_row.ApplyUserParamsFile(folder.file("receber/tudo/paramusu.ini"));
    EXPECT_EQ(config(), QStringList{"1|7|S|1|10.1.1.1|3000|S|N|N|N"});

    folder.write("tessora.ini", "3001\r\nsync.example\r\n");
    ASSERT_TRUE(m_row.storeEndpoint());
    folder.write("receber/pedido/paramusu.ini", "N\r\nx\r\ny\r\nS\r\n3\r\n4\r\n");
    m_row.ApplyUserParamsFile(folder.file("receber/pedido/paramusu.ini"));
    EXPECT_EQ(config(), QStringList{"1|7|S|1|sync.example|3001|N|S|3|4"});

    // Too short a file changes nothing.
    folder.write("receber/pedido/paramusu.ini", "S\r\nx\r\ny\r\n");
    m_row.ApplyUserParamsFile(folder.file("receber/pedido/paramusu.ini"));
    EXPECT_EQ(config(), QStringList{"1|7|S|1|sync.example|3001|N|S|3|4"});
}

// The user code the reports ask for: the one the run holds, else the row's; before the first
// load routine there may be no row at all.
TEST_F(ConfigRowTest, TheUserCodeIsTheRunsElseTheRowsElseEmpty)
{
    TConfigCon held;
    EXPECT_EQ(m_row.userCode(held), QString());
    ASSERT_TRUE(m_row.insertIfMissing(QStringLiteral("ROW7")));
    EXPECT_EQ(m_row.userCode(held), QStringLiteral("ROW7"));
    held.userCode = QStringLiteral("RUN3");
    EXPECT_EQ(m_row.userCode(held), QStringLiteral("RUN3"));
}

TEST_F(ConfigRowTest, ProgramPathsAreTrimmedAndEndInABackslash)
{
    m_db.exec("INSERT INTO PROGRAMAS (CODIGO, DESCRICAO, DIRPEDIDO, ARQPEDIDO, DIRRETORNO, DIRDICIONA, ARQDICIONA, DLLFUNC, "
              "DIRPRECO) VALUES (2, 'G', ' C:\\PED ', ' *.PED ', '', 'DIC', 'D.TXT', 'gobrix', ' P ');"
              "INSERT INTO PROGRAMAS (CODIGO, DESCRICAO, DIRPEDIDO, ARQPEDIDO) VALUES (3, 'X', 'enviar', '..\\tessora');");
    ASSERT_TRUE(m_row.insertIfMissing(QStringLiteral("7")));
    m_row.setPrograma(2);

    core::PathConfig paths;
    EXPECT_FALSE(core::LoadProgramPaths(m_db.connection(), m_db.transaction(), paths));
    EXPECT_EQ(paths.PROGRAMA, 2);
    EXPECT_EQ(paths.DIRPEDIDO, QStringLiteral("C:\\PED\\"));
    EXPECT_EQ(paths.ARQPEDIDO, QStringLiteral("*.PED"));
    EXPECT_EQ(paths.DIRRETORNO, QString());
    EXPECT_EQ(paths.DLLFUNC, QStringLiteral("GOBRIX"));
    EXPECT_EQ(paths.DIRPRECO, QStringLiteral(" P "));
    m_db.folder().write("DIC/x", "");
    EXPECT_TRUE(core::LoadProgramPaths(m_db.connection(), m_db.transaction(), paths));

    // A program without its row keeps the settings loaded before.
    m_row.setPrograma(9);
    EXPECT_TRUE(core::LoadProgramPaths(m_db.connection(), m_db.transaction(), paths));
    EXPECT_EQ(paths.DLLFUNC, QStringLiteral("GOBRIX"));

    // A file name that would lead out of its folder names no file at all.
    m_row.setPrograma(3);
    core::LoadProgramPaths(m_db.connection(), m_db.transaction(), paths);
    EXPECT_EQ(paths.pendingOrderFile(), QString());
    EXPECT_EQ(paths.orderFiles(), QString());
}

TEST_F(ConfigRowTest, TheSettingsWindowStoresFoldersAndNamesAndWritesTheEndpointFile)
{
    m_db.exec("INSERT INTO PROGRAMAS (CODIGO, DESCRICAO) VALUES (1, 'PADRAO');"
              "INSERT INTO PROGRAMAS (CODIGO, DESCRICAO) VALUES (2, 'OUTRO');");
    ASSERT_TRUE(m_row.insertIfMissing());
    core::ProgramSettings settings(m_db.connection(), m_db.transaction());
    EXPECT_EQ(settings.programs().size(), 2);
    settings.choose(2);
    core::ProgramRow row = settings.program(2);
    row.DIRPEDIDO = "C:\\PED";
    row.ARQPEDIDO = "*.ped";

    // Without a user code the endpoint file stays as it is.
    ASSERT_TRUE(settings.save(row));
    EXPECT_FALSE(m_db.folder().exists("tessora.ini"));
    EXPECT_EQ(m_db.rows("SELECT DIRPEDIDO, ARQPEDIDO, LOCAL FROM PROGRAMAS WHERE CODIGO = 2"), QStringList{"C:\\PED|*.PED|S"});
    EXPECT_EQ(m_db.rows("SELECT PROGRAMA FROM LAYOUT_CORRENTE"), QStringList{"2"});

    m_db.exec("UPDATE CONFIG SET USUARIO = ' 77 ', IP = ' 10.0.0. 5 ', PORTA = 3001");
    ASSERT_TRUE(settings.save(row));
    EXPECT_EQ(m_db.folder().read("tessora.ini"), QByteArray("3001\r\n10.0.0.5\r\n77\r\n"));

    row.ARQDICIONA = "..\\tessora";
    const auto refused = settings.save(row);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("sem pasta"));
}

TEST(TessoraIniTest, ReceivedEndpointAndTheAccessCode)
{
    struct Case { const char* paramconex2; const char* expected; };
    const Case cases[] = {
        {"N\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n", "3001\r\n10.0.0.5\r\n77\r\n"},
        {"S\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n", "3001\r\n10.0.0.9\r\n77\r\n"},
        {"S\r\n0\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
        {"N\r\n3001\r\n0\r\n10.0.0.9\r\n77\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
        {"N\r\n3001\r\n10.0.0.5\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
        // The distributor's code as it was sent; one that would break the file or the login is not taken.
        {"N\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n dist-7.a_1 \r\n", "3001\r\n10.0.0.5\r\ndist-7.a_1\r\n"},
        {"N\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n7|ENVIAR\r\n", "3001\r\n10.0.0.5\r\nOLD\r\n"},
        {"N\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n..\\x\r\n", "3001\r\n10.0.0.5\r\nOLD\r\n"},
        // A port or address no connection could be made to would leave every later exchange
        // without a server: the endpoint in use stays.
        {"N\r\nabc\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
        {"N\r\n70000\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
        {"S\r\n3001\r\n10.0.0.5\r\nsync example\r\n77\r\n", "3000\r\n127.0.0.1\r\nOLD\r\n"},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        folder.write("tessora.ini", "3000\r\n127.0.0.1\r\nOLD\r\n");
        folder.write("receber/tudo/paramconex2.ini", c.paramconex2);
        ASSERT_TRUE(core::ApplyReceivedEndpoint());
        EXPECT_EQ(folder.read("tessora.ini"), QByteArray(c.expected)) << c.paramconex2;
    }

    TempProgramFolder folder;
    ASSERT_TRUE(core::TessoraIni::storeUserCode(QStringLiteral("AB1")));
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3000\r\n127.0.0.1\r\nAB1\r\n"));
    folder.write("tessora.ini", "3002\r\nhost\r\n");
    ASSERT_TRUE(core::TessoraIni::storeUserCode(QStringLiteral("CD2")));
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3002\r\nhost\r\nCD2\r\n"));
    ASSERT_TRUE(core::TessoraIni::storeUserCode(QStringLiteral("EF3")));
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3002\r\nhost\r\nEF3\r\n"));
}

// The main window takes a received endpoint once, when the user comes back to it: applied or
// not, the file is gone afterwards, so the next activation changes nothing.
TEST(TessoraIniTest, AReceivedEndpointIsTakenOnce)
{
    TempProgramFolder folder;
    folder.write("tessora.ini", "3000\r\n127.0.0.1\r\nOLD\r\n");
    ASSERT_TRUE(core::TakeReceivedEndpoint());
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3000\r\n127.0.0.1\r\nOLD\r\n"));
    folder.write("receber/tudo/paramconex2.ini", "N\r\n3001\r\n10.0.0.5\r\n10.0.0.9\r\n77\r\n");
    ASSERT_TRUE(core::TakeReceivedEndpoint());
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3001\r\n10.0.0.5\r\n77\r\n"));
    EXPECT_FALSE(folder.exists("receber/tudo/paramconex2.ini"));
    // A file that names no usable endpoint is dropped too.
    folder.write("receber/tudo/paramconex2.ini", "N\r\n0\r\n");
    ASSERT_TRUE(core::TakeReceivedEndpoint());
    EXPECT_FALSE(folder.exists("receber/tudo/paramconex2.ini"));
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("3001\r\n10.0.0.5\r\n77\r\n"));
}
