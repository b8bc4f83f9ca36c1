/*
 * Checks the comm client's start-up by running CommClientStartup against a temporary program
 * folder seeded with the shipped settings.conf, then reading both the resulting CommClientState
 * and the files the run left behind. Each fixture test writes the input files it needs, then calls
 * start(), which clears the state and runs the start-up. Refusal cases expect a failed Status
 * whose error text contains a given message. The login-line, date-marker and size-line helpers are
 * also called directly and their exact output is compared.
 */
#include "StandinProcess.h"

#include "commclient/CommClientStartup.h"
#include "commclient/SyncLineProtocol.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>

using commclient::CommClientStartup;
using commclient::CommClientState;
using testing_support::StandinProcess;
using testing_support::TempProgramFolder;

namespace {

// A program folder with the shipped settings.conf.
class StartupTest : public ::testing::Test
{
protected:
    StartupTest()
    {
        // The shipped bytes are kept so later tests can rewrite settings.conf as this same base
        // plus a [net] section of their own.
        m_settings = StandinProcess::shippedSettings();
        m_folder.write(QStringLiteral("settings.conf"), m_settings);
    }

    // The default arguments pass "-c 12", an empty "-pw" value and "-cg S". The user-code test
    // shows "-c" supplies the user only when tessora.ini names none.
    platform::os::Status start(const QStringList& arguments = {QStringLiteral("-c"), QStringLiteral("12"), QStringLiteral("-pw"), QString(),
                                                               QStringLiteral("-cg"), QStringLiteral("S")})
    {
        // Clearing the state first keeps one loop case's results from standing in for the next
        // one's, for example the all-zero versions checked across iterations below.
        m_state = {};
        return CommClientStartup(arguments).run(m_state);
    }

    TempProgramFolder m_folder;
    QByteArray m_settings;
    CommClientState m_state;
};

TEST_F(StartupTest, PackageModeFromDiagnosticoAndParamUsu)
{
    struct Case { const char* diagnostico; const char* paramUsu; int mode; };
    const Case cases[] = {
        {nullptr, nullptr, 1},
        {"[COMPATIBILIDADE]\r\nZIP=0\r\n", nullptr, 0},
        {"[COMPATIBILIDADE]\r\nZIP=0\r\n", "NX20261216\r\nHR48\r\n", 1},
        {"ZIPADO=1\r\n", nullptr, 0},            // the character four places after the first "ZIP"
        {"xZIP=3", nullptr, 3},
        {"ZIP=", nullptr, 0},                    // past the end
        {"ZIP=0", "A\r\nZIP=2\r\n", 2},
        {"ZIP=3", "ZIP=a\r\n", 0},
        {"nothing here", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diagnostico ? c.diagnostico : "(none)");
        // Both files are removed each round so one case's files cannot decide the next case's
        // mode.
        QFile::remove(m_folder.file(QStringLiteral("Diagnostico.txt")));
        QFile::remove(m_folder.file(QStringLiteral("receber/tudo/paramusu.ini")));
        if (c.diagnostico)
            m_folder.write(QStringLiteral("Diagnostico.txt"), c.diagnostico);
        if (c.paramUsu)
            m_folder.write(QStringLiteral("receber/tudo/paramusu.ini"), c.paramUsu);
        ASSERT_TRUE(start());
        EXPECT_EQ(m_state.PackageMode, c.mode);
    }
}

// The layout number in CurrentLayout.txt ("3") replaces the first line of versaotessora.ini, after
// which CurrentLayout.txt is deleted. A pending TESSPED.PED yields enviar/ped.ok, and the stale
// download is deleted. With no tessora.ini present, one is created naming user "1", which wins
// over "-c 12".
TEST_F(StartupTest, PreparesTheFolderAndTheRequestFiles)
{
    m_folder.write(QStringLiteral("receber/pedido/cargaJSON._zip"), "stale");
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "order");
    m_folder.write(QStringLiteral("CurrentLayout.txt"), "3\r\n");
    m_folder.write(QStringLiteral("versaotessora.ini"), "1\r\nA\r\nB\r\nC\r\nPARC\r\n");
    m_folder.write(QStringLiteral("ControleVersao.ini"), "1.0.0.1\r\n1.2.0.15.\r\n2\r\n3\r\n4\r\n5\r\n");
    ASSERT_TRUE(start());
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/pedido/cargaJSON._zip")));
    EXPECT_TRUE(m_folder.exists(QStringLiteral("enviar/ped.ok")));
    EXPECT_EQ(m_folder.read(QStringLiteral("versaotessora.ini")), "3\r\nA\r\nB\r\nC\r\nPARC\r\n");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("CurrentLayout.txt")));
    EXPECT_EQ(m_state.versions, (std::array<int, 6>{1001, 12015, 2, 3, 4, 5}));
    EXPECT_EQ(m_folder.read(QStringLiteral("versaodisc.ini")), QByteArray(TESSORA_PROGRAM_VERSION "\r\n"));
    for (const char* folder : {"enviar", "receber/tudo", "receber/pedido"})
        EXPECT_TRUE(QFileInfo(m_folder.file(QLatin1String(folder))).isDir()) << folder;
    // The endpoint file is created with the standard endpoint and user, and its user counts.
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora.ini")), "3000\r\n127.0.0.1\r\n1\r\n");
    EXPECT_EQ(m_state.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m_state.port, 3000);
    EXPECT_EQ(m_state.UserCode, QStringLiteral("1"));
    EXPECT_EQ(m_state.tls.minimumVersion, platform::net::TlsVersion::Tls1_2);
    // The request kind matches the last line written to versaotessora.ini.
    EXPECT_EQ(commclient::requestKind(), QStringLiteral("PARC"));
}

TEST_F(StartupTest, LayoutWithoutRequestFileAndBadVersionsAreLeftAlone)
{
    m_folder.write(QStringLiteral("CurrentLayout.txt"), "3\r\n");
    // The three files fail for different reasons: the first has only five lines, the second has an
    // empty third line, and the third has the non-digit "v2". Each one leaves all six versions at
    // zero.
    for (const char* versions : {"1\r\n2\r\n3\r\n4\r\n5\r\n", "1\r\n2\r\n\r\n4\r\n5\r\n6\r\n", "1\r\nv2\r\n3\r\n4\r\n5\r\n6\r\n"}) {
        m_folder.write(QStringLiteral("ControleVersao.ini"), versions);
        ASSERT_TRUE(start());
        EXPECT_EQ(m_state.versions, (std::array<int, 6>{}));
    }
    // Without a versaotessora.ini to update, the layout file is kept and no versaotessora.ini is
    // created.
    EXPECT_TRUE(m_folder.exists(QStringLiteral("CurrentLayout.txt")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("versaotessora.ini")));
}

TEST_F(StartupTest, AReceivedEndpointReplacesPortAndAddressOnly)
{
    // A received conexao.ini rewrites only the first two lines of tessora.ini, so user 77 on the
    // third line survives. The received file is deleted after use.
    m_folder.write(QStringLiteral("tessora.ini"), "3000\r\n127.0.0.1\r\n77\r\n");
    m_folder.write(QStringLiteral("receber/tudo/conexao.ini"), "4443\r\nsync.example.com\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora.ini")), "4443\r\nsync.example.com\r\n77\r\n");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/conexao.ini")));
    EXPECT_EQ(m_state.port, 4443);
    EXPECT_EQ(m_state.host, QStringLiteral("sync.example.com"));
    EXPECT_EQ(m_state.UserCode, QStringLiteral("77"));

    // One that names no usable port or address is dropped: the endpoint in use stays.
    for (const QByteArray& received : {QByteArray("abc\r\nsync.example.com\r\n"), QByteArray("4443\r\nsync example\r\n"),
                                       QByteArray("4443\r\n")}) {
        // The three inputs are a non-numeric port, an address with a blank and a missing address
        // line. Each is still deleted, and tessora.ini keeps the endpoint from the previous run.
        SCOPED_TRACE(received.toStdString());
        m_folder.write(QStringLiteral("receber/tudo/conexao.ini"), received);
        ASSERT_TRUE(start());
        EXPECT_EQ(m_folder.read(QStringLiteral("tessora.ini")), "4443\r\nsync.example.com\r\n77\r\n");
        EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/conexao.ini")));
        EXPECT_EQ(m_state.port, 4443);
    }
}

// The user code is the file's (where a received paramconex2.ini puts a new one); Tessora's "-c"
// stands in only when the file has none.
TEST_F(StartupTest, TheUserCodeIsTheEndpointFilesAndTheCommandLinesOnlyWithoutOne)
{
    const QStringList withC{QStringLiteral("-c"), QStringLiteral("12"), QStringLiteral("-pw"), QString(), QStringLiteral("-cg"), QStringLiteral("S")};
    const QStringList withoutC{QStringLiteral("-pw"), QString(), QStringLiteral("-cg"), QStringLiteral("S")};
    struct Case { const char* tessoraIni; QStringList arguments; const char* user; };
    // Blanks around the file's user are trimmed (" rep_1.a " becomes "rep_1.a"). A blank or
    // missing third line falls back to "-c". With no tessora.ini, the created file's "1" wins
    // whether or not "-c" is given.
    const Case cases[] = {
        {"3000\r\n127.0.0.1\r\nDIST-7\r\n", withC, "DIST-7"},
        {"3000\r\n127.0.0.1\r\n rep_1.a \r\n", withoutC, "rep_1.a"},
        {"3000\r\n127.0.0.1\r\n  \r\n", withC, "12"},
        {"3000\r\n127.0.0.1\r\n", withC, "12"},
        {nullptr, withoutC, "1"},
        {nullptr, withC, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tessoraIni ? c.tessoraIni : "(no file)");
        QFile::remove(m_folder.file(QStringLiteral("tessora.ini")));
        if (c.tessoraIni)
            m_folder.write(QStringLiteral("tessora.ini"), c.tessoraIni);
        ASSERT_TRUE(start(c.arguments));
        EXPECT_EQ(m_state.UserCode, QString::fromUtf8(c.user));
    }
}

// Each of these stops the start-up: the session must not begin half set up.
TEST_F(StartupTest, RefusesWhatWouldConnectWrongly)
{
    struct Case { const char* what; QByteArray tessoraIni; QStringList arguments; QByteArray net; const char* message; };
    const QStringList user{QStringLiteral("-c"), QStringLiteral("12")};
    // An empty "-c" is followed directly by "-pw", so it carries no value.
    const Case cases[] = {
        {"no user", "3000\r\n127.0.0.1\r\n\r\n", {QStringLiteral("-pw"), QString()}, {}, "Código do usuário não informado"},
        {"empty user", "3000\r\n127.0.0.1\r\n", {QStringLiteral("-c"), QStringLiteral("-pw")}, {}, "Código do usuário não informado"},
        {"user with a bar", "3000\r\n127.0.0.1\r\n", {QStringLiteral("-c"), QStringLiteral("1|ENVIAR")}, {}, "Código do usuário inválido"},
        {"user with a bar in the file", "3000\r\n127.0.0.1\r\n1|ENVIAR\r\n", user, {}, "Código do usuário inválido"},
        {"user with a separator", "3000\r\n127.0.0.1\r\n..\\x\r\n", user, {}, "Código do usuário inválido"},
        {"user with a control character", "3000\r\n127.0.0.1\r\nA\tB\r\n", user, {}, "Código do usuário inválido"},
        {"port 0", "0\r\n127.0.0.1\r\n", user, {}, "A porta do servidor em tessora.ini (primeira linha) é \"0\""},
        {"port too high", "65536\r\n127.0.0.1\r\n", user, {}, "A porta do servidor em tessora.ini (primeira linha) é \"65536\""},
        {"port not a number", "abc\r\n127.0.0.1\r\n", user, {}, "que não é um número de 1 a 65535.\rPeça à distribuidora"},
        {"no address", "3000\r\n", user, {}, "O endereço do servidor não está em tessora.ini (segunda linha)."},
        {"address with a blank", "3000\r\nsync example\r\n", user, {}, "O endereço do servidor em tessora.ini (segunda linha) é \"sync example\""},
        {"unknown TLS version", "3000\r\n127.0.0.1\r\n", user, "minTlsVersion=SSLv3\n", "Versão mínima de TLS inválida"},
        {"trusted roots missing", "3000\r\n127.0.0.1\r\n", user, "caFile=certs/missing.pem\n",
         "Arquivo de certificados do servidor não encontrado: certs/missing.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.write(QStringLiteral("tessora.ini"), c.tessoraIni);
        // settings.conf is rewritten every round so a [net] key from one case does not leak into
        // the next. An empty net value still appends an empty [net] section.
        m_folder.write(QStringLiteral("settings.conf"), m_settings + "\n[net]\n" + c.net);
        const platform::os::Status started = start(c.arguments);
        ASSERT_FALSE(started);
        // Messages are matched as substrings, so each case names only a distinctive part. The
        // non-numeric port case, for instance, matches a tail that includes a '\r'.
        EXPECT_TRUE(started.error().contains(QString::fromUtf8(c.message))) << started.error().toStdString();
    }
}

TEST_F(StartupTest, SettingsMayLowerTheTlsMinimumAndNameTheTrustedRoots)
{
    m_folder.write(QStringLiteral("certs/ca.pem"), StandinProcess::authority().certificate);
    // The default minimum is TLS 1.2 (see the preparation test). These settings lower it to 1.0,
    // point caFile at a PEM inside the folder and set the read timeout.
    m_folder.write(QStringLiteral("settings.conf"), m_settings + "\n[net]\nminTlsVersion=1.0\ncaFile=certs/ca.pem\nreadTimeoutMs=2500\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(m_state.tls.minimumVersion, platform::net::TlsVersion::Tls1_0);
    // The relative caFile is turned into the path inside the program folder.
    EXPECT_EQ(m_state.tls.caFile, m_folder.file(QStringLiteral("certs/ca.pem")));
    EXPECT_EQ(m_state.readTimeoutMs, 2500);
}

TEST(LoginLines, PlainFormPadsTheUserAndTheVersion)
{
    // The user is space-padded to eight characters ("12" gains six blanks). The version is
    // zero-padded to eight digits, so 12015 becomes "00012015".
    EXPECT_EQ(commclient::plainLoginLine(QStringLiteral("_DTCGUSU"), QStringLiteral("12"), 12015),
              QStringLiteral("USUARIO_N__DTCGUSU_12      -v00012015"));
    // A nine-character user is left whole with no padding, and 150 becomes "00000150".
    EXPECT_EQ(commclient::plainLoginLine(QStringLiteral("_DTCGUSU161226"), QStringLiteral("123456789"), 150),
              QStringLiteral("USUARIO_N__DTCGUSU161226_123456789-v00000150"));
}

TEST(LoginLines, JsonFormEscapesItsValuesInTheKeyOrder)
{
    // DTC takes what follows the "_DTCGUSU" prefix, and a marker with nothing but blanks after it
    // gives "NULL". The version is written as a string.
    EXPECT_EQ(commclient::jsonLoginLine(QStringLiteral("12"), QStringLiteral("_DTCGUSU   "), 7, QStringLiteral("A")),
              R"({"CMDJ":[{"USU":"12","DTC":"NULL","VSSC":"7","JDSC":"A"}]})");
    EXPECT_EQ(commclient::jsonLoginLine(QStringLiteral("1\"2"), QStringLiteral("_DTCGUSU16/12"), 7, QStringLiteral("São\\")),
              R"({"CMDJ":[{"USU":"1\"2","DTC":"16/12","VSSC":"7","JDSC":"S\u00e3o\\"}]})");
}

TEST_F(StartupTest, DateMarkerFromDtCargaUsu)
{
    // With no DtCargaUsu.ini, the marker is the bare prefix.
    EXPECT_EQ(commclient::dateMarker(), QStringLiteral("_DTCGUSU"));
    m_folder.write(QStringLiteral("DtCargaUsu.ini"), "XX16122026XX\r\n");
    // The file's first two characters are dropped and the rest of its line is appended to the
    // prefix.
    EXPECT_EQ(commclient::dateMarker(), QStringLiteral("_DTCGUSU16122026XX"));
}

TEST(SizeLine, OnlyDigitsWithinTheBound)
{
    EXPECT_EQ(commclient::parseSizeLine("0"), 0);
    EXPECT_EQ(commclient::parseSizeLine("52428800"), 52428800);
    // "4294967295" maps to maxDownloadSize - 1, so values from maxDownloadSize upward are
    // rejected.
    EXPECT_EQ(commclient::parseSizeLine("4294967295"), commclient::maxDownloadSize - 1);
    // A sign, a leading blank or a trailing non-digit also causes rejection, as does any number
    // past the bound.
    for (const char* bad : {"", "12x", "-5", " 12", "+3", "4294967296", "4294967297", "99999999999999"})
        EXPECT_FALSE(commclient::parseSizeLine(bad)) << bad;
}

} // namespace
