// Each scenario runs the real vandrel program against the stand-in server in a program folder
// of its own and looks at what is on disk afterwards, on both sides.

#include "StandinProcess.h"

#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"
#include "support/Desktop.h"
#include "support/Assertions.h"

#include "support/LoadMarkState.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>

using testing_support::StandinProcess;

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

const QByteArray servedLoad = pattern(200000, 1);
const QByteArray oldLoad = "old load, complete";
const QByteArray order = "1;000012;pedido do cliente 77\r\n";

enum class Expect {
    Complete,        // everything went both ways
    LoginRefused,    // nothing sent or replaced, the orders packed for the next exchange
    DownloadFailed,  // logged in, the download broke: nothing packed, sent or replaced
    ReturnCut,       // the load came and the orders went; the return broke half-way
    NoSession,       // the client never got to send a line
};

class VandrelScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prog = m_dir.filePath(QStringLiteral("prog"));
        m_root = m_dir.filePath(QStringLiteral("server/root"));
        QDir().mkpath(m_prog);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANDREL_PROGRAM), prog(QStringLiteral("vandrel"))));
        m_settings = StandinProcess::shippedSettings();
        ASSERT_FALSE(m_settings.isEmpty());

        // What the server has for this user, and what Tessora left for the exchange.
        serve(QStringLiteral("TUDO/dados.json"), servedLoad);
        serve(QStringLiteral("TUDO/paramusu.ini"), "NX20261216\r\nZIP=1\r\n");
        serve(QStringLiteral("PEDIDO/RETORNO.HTM"), "<html>retorno</html>");
        write(QStringLiteral("enviar/TESSPED.PED"), order);
        write(QStringLiteral("versaotessora.ini"), "1\r\n0\r\n0\r\n0\r\nTUDO\r\n");
        write(QStringLiteral("ControleVersao.ini"), "1.0.0.1\r\n1.2.0.15.\r\n1\r\n1\r\n1\r\n1\r\n");
        write(QStringLiteral("receber/tudo/dados.json"), oldLoad);
    }

    QString prog(const QString& relative) const { return m_prog + QLatin1Char('/') + relative; }
    QString root(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    static void writeTo(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void write(const QString& relative, const QByteArray& bytes) { writeTo(prog(relative), bytes); }
    void serve(const QString& relative, const QByteArray& bytes) { writeTo(root(relative), bytes); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Points the program folder at the stand-in.
    void configure(const StandinProcess& server, const QByteArray& extraNetSettings = {})
    {
        write(QStringLiteral("settings.conf"),
              m_settings + "\n[net]\ncaFile=" + server.caFile().toUtf8() + "\n" + extraNetSettings);
        write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n\r\n");
    }

    // How vandrel said the exchange ended: vandrel.fim's lines, "FIM=..." first.
    QString ending() const { return QString::fromLatin1(read(prog(QStringLiteral("vandrel.fim")))); }

    // Runs vandrel; when it does not end by itself, stop() says when to end it (m_output holds
    // what the program wrote so far). The bounds are only for a run that never gets there: each
    // wait ends on its event (the program's end, or what stop() looks for), so a machine under
    // load makes the run slower, never failed.
    int runVandrel(const std::function<bool()>& stop = {})
    {
        m_output.clear();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
        process.setProcessEnvironment(env);
        process.start(prog(QStringLiteral("vandrel")), {QStringLiteral("-c"), QStringLiteral("12"), QStringLiteral("-pw"),
                                                        QString(), QStringLiteral("-cg"), QStringLiteral("S")});
        int code = -1;
        if (stop) {
            QDeadlineTimer deadline(180000);
            while (!stop() && !deadline.hasExpired() && !process.waitForFinished(20))
                m_output += QString::fromUtf8(process.readAllStandardError());
            if (process.state() != QProcess::NotRunning) {
                // As the end of the user's session would end it.
                process.terminate();
                if (!process.waitForFinished(60000)) {
                    process.kill();
                    process.waitForFinished(60000);
                }
            }
            if (process.exitStatus() == QProcess::NormalExit)
                code = process.exitCode();
        } else if (process.waitForFinished(180000)) {
            code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        } else {
            process.kill();
            process.waitForFinished(60000);
        }
        m_output += QString::fromUtf8(process.readAllStandardError());
        return code;
    }

    QStringList filesBelow(const QString& folder) const
    {
        QStringList names;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    void expectOutcome(Expect expect, const StandinProcess& server)
    {
        SCOPED_TRACE(m_output.toStdString());
        SCOPED_TRACE(server.log().toStdString());
        const QStringList inbox = filesBelow(root(QStringLiteral("inbox")));
        for (const QString& f : filesBelow(m_dir.path()))
            EXPECT_FALSE(f.endsWith(QLatin1String(".part"))) << f.toStdString();
        if (expect == Expect::Complete || expect == Expect::ReturnCut) {
            EXPECT_EQ(inbox, (QStringList{QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
            EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), QStringList());
            EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/dados.json"))), servedLoad);
            EXPECT_EQ(read(prog(QStringLiteral("receber/pedido/RETORNO.HTM"))),
                      expect == Expect::Complete ? QByteArray("<html>retorno</html>") : QByteArray("(missing)"));
            // Every announced file arrived: the load's mark names its data files, those of a load
            // package among them too.
            EXPECT_TRUE(testing_support::loadMarkState(prog(QStringLiteral("receber/tudo"))).startsWith(QStringLiteral("dados.json")));
            if (expect == Expect::Complete) {
                EXPECT_TRUE(server.waitForLog(QStringLiteral("C: 17QUIT")));
            }
            return;
        }
        if (expect == Expect::LoginRefused) {
            // Nothing went out or came in, but the orders wait packed, as the next exchange sends them.
            EXPECT_EQ(inbox, QStringList());
            EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), (QStringList{QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
            QTemporaryDir unpacked;
            shared::UnpackFilePackage(prog(QStringLiteral("enviar")), QStringLiteral("PEDIDO.ZIP"), unpacked.path());
            EXPECT_EQ(read(unpacked.filePath(QStringLiteral("TESSPED.PED"))), order);
            EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/dados.json"))), oldLoad);
            EXPECT_FALSE(server.log().contains(QLatin1String("RECEBER")));
            EXPECT_FALSE(server.log().contains(QLatin1String("ENVIAR")));
            EXPECT_TRUE(server.waitForLog(QStringLiteral("C: 17QUIT")));
            return;
        }
        // Nothing went out and nothing was packed or deleted: the orders wait for the next exchange.
        EXPECT_EQ(inbox, QStringList());
        EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), (QStringList{QStringLiteral("TESSPED.PED"), QStringLiteral("ped.ok")}));
        EXPECT_EQ(read(prog(QStringLiteral("enviar/TESSPED.PED"))), order);
        EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/dados.json"))), oldLoad);
        EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/pedido/RETORNO.HTM"))));
        EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/tudo/carga.lst"))));
        if (expect == Expect::NoSession) {
            EXPECT_FALSE(server.log().contains(QLatin1String("C: ")));
        }
    }

    QTemporaryDir m_dir;
    QString m_prog;
    QString m_root;
    QByteArray m_settings;
    QString m_output;
};

TEST_F(VandrelScenario, HappyPathSendsTheOrdersOnceAndUnpacksWhatCame)
{
    // A load package and an old load file it replaces.
    QTemporaryDir packageSource;
    writeTo(packageSource.filePath(QStringLiteral("PRODUTO.json")), "[{\"CODIGO\":1}]");
    ASSERT_TRUE(shared::CompressFiles(packageSource.path(), root(QStringLiteral("TUDO/carga.zip")), QStringLiteral("*.*"), false));
    write(QStringLiteral("receber/tudo/CLIENTE.xml"), "old");
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    ASSERT_NE(server.port(), 0);
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    expectOutcome(Expect::Complete, server);
    EXPECT_TRUE(server.log().contains(QLatin1String("C: USUARIO_N__DTCGUSU_12      -v00012015")));
    EXPECT_TRUE(server.log().contains(QLatin1String("C: 12|RECEBERTUDO JSON")));
    EXPECT_TRUE(server.log().contains(QLatin1String("C: 12|RECEBERPEDIDO ")));

    // The orders travel in a file package, the marker is gone.
    QTemporaryDir unpacked;
    shared::UnpackFilePackage(root(QStringLiteral("inbox")), QStringLiteral("PEDIDO.ZIP"), unpacked.path());
    EXPECT_EQ(read(unpacked.filePath(QStringLiteral("TESSPED.PED"))), order);
    EXPECT_EQ(QDir(unpacked.path()).entryList(QDir::Files), QStringList{QStringLiteral("TESSPED.PED")});

    // On close: the load package replaced the old load files, paramusu.ini went to receber/pedido.
    EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/PRODUTO.json"))), "[{\"CODIGO\":1}]");
    EXPECT_EQ(testing_support::loadMarkState(prog(QStringLiteral("receber/tudo"))), QStringLiteral("dados.json PRODUTO.json"));
    EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/tudo/carga.zip"))));
    EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/tudo/CLIENTE.xml"))));
    EXPECT_EQ(read(prog(QStringLiteral("receber/pedido/paramusu.ini"))), "NX20261216\r\nZIP=1\r\n");
}

TEST_F(VandrelScenario, EachRequestKindLandsInReceberTudo)
{
    for (const QString& kind : {QStringLiteral("PARC"), QStringLiteral("FULL")}) {
        SCOPED_TRACE(kind.toStdString());
        QDir(root(QStringLiteral("inbox"))).removeRecursively();
        QFile::remove(root(QStringLiteral("standin.log")));
        serve(kind + QStringLiteral("/dados.json"), servedLoad);
        write(QStringLiteral("versaotessora.ini"), "1\r\n0\r\n0\r\n0\r\n" + kind.toLatin1() + "\r\n");
        write(QStringLiteral("enviar/TESSPED.PED"), order);
        write(QStringLiteral("receber/tudo/dados.json"), oldLoad);
        StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
        configure(server);
        EXPECT_EQ(runVandrel(), 0);
        expectOutcome(Expect::Complete, server);
        EXPECT_TRUE(server.log().contains(QStringLiteral("C: 12|RECEBER%1 JSON").arg(kind)));
        QDir(root(kind)).removeRecursively();
    }
}

TEST_F(VandrelScenario, JsonLoginWhenTheLoadIsSplit)
{
    write(QStringLiteral("SeparaCarga.sc"), "07\r\n");
    write(QStringLiteral("DtCargaUsu.ini"), "XX16/12/2026\r\n");
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    expectOutcome(Expect::Complete, server);
    EXPECT_TRUE(server.log().contains(QLatin1String(R"(C: {"CMDJ":[{"USU":"12","DTC":"16/12/2026","VSSC":"12015","JDSC":"07"}]})")))
        << server.log().toStdString();
}

TEST_F(VandrelScenario, PackageModeZeroSendsZipArchivesAndKeepsTheMarker)
{
    write(QStringLiteral("Diagnostico.txt"), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    SCOPED_TRACE(m_output.toStdString());
    EXPECT_TRUE(server.log().contains(QLatin1String("-v00000150")));
    const auto entries = platform::zip::listZip(root(QStringLiteral("inbox/PEDIDO.ZIP")));
    ASSERT_OK(entries);
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->at(0).name, QStringLiteral("TESSPED.PED"));
    EXPECT_TRUE(platform::zip::listZip(root(QStringLiteral("inbox/versao.ZIP"))).ok());
    EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), QStringList{QStringLiteral("ped.ok")});
}

struct FaultCase
{
    const char* name;
    QStringList arguments;
    Expect expect;
    QByteArray netSettings;
    const char* memoHas = nullptr; // what the memo says happened
    // How vandrel tells Tessora the exchange ended: its exit status and vandrel.fim's kind, and
    // the memo's Portuguese line saying what it means and what to do.
    int exitCode = 0;
    const char* ending = "FIM=CONCLUIDA";
    const char* advice = nullptr;
    const char* failDevice = nullptr; // a file of the program folder that fails as a full disk does
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class VandrelFault : public VandrelScenario, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(VandrelFault, EndsWithTheFilesAsTheyShouldBe)
{
    const FaultCase& c = GetParam();
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          c.arguments + QStringList{QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server, c.netSettings);
    if (c.failDevice) {
        QDir().mkpath(QFileInfo(prog(QString::fromUtf8(c.failDevice))).absolutePath());
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), prog(QString::fromUtf8(c.failDevice))));
    }
    EXPECT_EQ(runVandrel(), c.exitCode);
    expectOutcome(c.expect, server);
    if (c.memoHas) {
        EXPECT_TRUE(m_output.contains(QString::fromUtf8(c.memoHas))) << m_output.toStdString();
    }
    EXPECT_TRUE(ending().startsWith(QString::fromUtf8(c.ending) + QStringLiteral("\r\n"))) << ending().toStdString();
    if (c.advice) {
        EXPECT_TRUE(m_output.contains(QString::fromUtf8(c.advice))) << m_output.toStdString();
    }
}

const char* const Lost = "->A conexão com o servidor caiu enquanto dados.json era recebido; o arquivo incompleto foi descartado. "
                         "Conecte de novo para receber tudo";
const char* const Unexpected = "->O servidor da distribuidora respondeu de forma inesperada e a troca de dados foi interrompida. "
                               "Tente de novo em alguns minutos";

INSTANTIATE_TEST_SUITE_P(Table, VandrelFault, ::testing::Values(
    FaultCase{"refused_login", {QStringLiteral("--fault"), QStringLiteral("refuse-login")}, Expect::LoginRefused, {}, nullptr, 13,
              "FIM=USUARIO_RECUSADO", "->O servidor da distribuidora recusou o código de usuário \"12\"; nada foi enviado nem recebido. "
                                      "Confira com a distribuidora se o código está certo e liberado."},
    FaultCase{"retry_after_dropped_connections", {QStringLiteral("--drop"), QStringLiteral("2")}, Expect::Complete, {}},
    FaultCase{"one_empty_line_before_the_size", {QStringLiteral("--fault"), QStringLiteral("blank-before-size")}, Expect::Complete, {}},
    FaultCase{"two_empty_lines_before_the_size", {QStringLiteral("--fault"), QStringLiteral("two-blanks-before-size")}, Expect::DownloadFailed,
              {}, nullptr, 17, "FIM=RESPOSTA_INVALIDA", Unexpected},
    FaultCase{"bad_size_line", {QStringLiteral("--fault"), QStringLiteral("bad-size")}, Expect::DownloadFailed, {}, nullptr, 17,
              "FIM=RESPOSTA_INVALIDA", Unexpected},
    FaultCase{"cut_mid_file", {QStringLiteral("--fault"), QStringLiteral("cut")}, Expect::DownloadFailed, {}, nullptr, 16,
              "FIM=CONEXAO_CAIU", Lost},
    // The return cut half-way: the orders went and the server answered for them; the return page
    // did not arrive, and the ending says which file and that it may be fetched again.
    FaultCase{"cut_return_mid_file", {QStringLiteral("--fault"), QStringLiteral("cut-return")}, Expect::ReturnCut, {}, nullptr, 16,
              "FIM=CONEXAO_CAIU\r\nUSUARIO=12\r\nARQUIVO=RETORNO.HTM\r\nCONFIRMADOS=PEDIDO.ZIP|versao.ZIP\r\nNAOCONFIRMADOS=",
              "->A conexão com o servidor caiu enquanto RETORNO.HTM era recebido"},
    // A full disk where the load arrives: nothing half-written stays, and the user reads why.
    FaultCase{"disk_full_in_receber_tudo", {}, Expect::DownloadFailed, {}, "->gravação de dados.json parada em ", 14,
              "FIM=DISCO_CHEIO", "->Não há mais espaço no disco para gravar o que a distribuidora enviou (dados.json, na pasta receber); "
                                 "o arquivo incompleto foi descartado. Libere espaço no disco e conecte de novo.",
              "receber/tudo/dados.json.part"},
    FaultCase{"stall_mid_file", {QStringLiteral("--fault"), QStringLiteral("stall")}, Expect::DownloadFailed, "readTimeoutMs=300\n",
              "->transferência de dados.json parada em 100000 de 200000 bytes (tempo de espera esgotado)", 16, "FIM=CONEXAO_CAIU", Lost},
    // While it waits, the memo says so, and how long the wait may last.
    FaultCase{"stall_told_while_it_waits", {QStringLiteral("--fault"), QStringLiteral("stall")}, Expect::DownloadFailed,
              "readTimeoutMs=2000\nwaitNoticeMs=100\n", "->Aguardando o servidor: sem resposta há 0 s (a conexão espera até 2 s)", 16,
              "FIM=CONEXAO_CAIU", Lost},
    // A size at the limit is refused at once: nothing is waited for.
    FaultCase{"size_at_the_limit", {QStringLiteral("--fault"), QStringLiteral("size-at-limit")}, Expect::DownloadFailed, {},
              "->tamanho inválido para dados.json: 4294967296 (o limite é de 4294967295 bytes)", 17, "FIM=RESPOSTA_INVALIDA", Unexpected},

    FaultCase{"marker_split_across_records", {QStringLiteral("--fault"), QStringLiteral("split-marker")}, Expect::Complete, {}},
    // An old server is reached only when the deployment lowers the minimum on purpose.
    FaultCase{"tls10_server_with_lowered_minimum", {QStringLiteral("--tls10")}, Expect::Complete, "minTlsVersion=1.0\n"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST_F(VandrelScenario, AnUnsafeFileNameIsReadPastAndTheRestArrives)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          {QStringLiteral("--fault"), QStringLiteral("unsafe-name"), QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    SCOPED_TRACE(m_output.toStdString());
    for (const QString& f : filesBelow(m_dir.path()))
        EXPECT_FALSE(f.contains(QLatin1String("evil"))) << f.toStdString();
    EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/dados.json"))), oldLoad);
    EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/paramusu.ini"))), "NX20261216\r\nZIP=1\r\n");
    EXPECT_TRUE(m_output.contains(QLatin1String("->Nome de arquivo recusado - ..\\evil.ini")));
    // A refused file is never reported as received.
    EXPECT_FALSE(m_output.contains(QLatin1String("->Recebido - ..\\evil.ini"))) << m_output.toStdString();
    EXPECT_EQ(filesBelow(root(QStringLiteral("inbox"))), (QStringList{QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
}

// A name with control characters is refused, and the memo shows them as marks: the line neither
// clears the screen nor beeps where the memo's lines are kept.
TEST_F(VandrelScenario, ControlCharactersOfAReceivedNameAreShownAsMarks)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          {QStringLiteral("--fault"), QStringLiteral("control-name"), QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    EXPECT_TRUE(m_output.contains(QStringLiteral("->Nome de arquivo recusado - carga\u241b[2J\u2407\u2401.json"))) << m_output.toStdString();
    for (const QChar raw : {QChar(u'\x1b'), QChar(u'\x07'), QChar(u'\x01')})
        EXPECT_FALSE(m_output.contains(raw)) << unsigned(raw.unicode());
}

TEST_F(VandrelScenario, ABadGreetingStopsWithoutLoginOrRetry)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          {QStringLiteral("--fault"), QStringLiteral("bad-greeting")});
    configure(server);
    // The window stays open until the user closes it; the test closes it once the server is done.
    runVandrel([&] { return server.log().contains(QLatin1String("session ends")); });
    EXPECT_EQ(server.log().count(QLatin1String("session begins")), 1);
    expectOutcome(Expect::NoSession, server);
}

// A server that says nothing after the handshake: no login, and the memo says why the light
// went red instead of leaving it empty.
TEST_F(VandrelScenario, ASilentServerIsToldInTheMemo)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--fault"), QStringLiteral("silent")});
    configure(server, "readTimeoutMs=300\n");
    // The client drops the connection as its read fails and writes the memo line after that: the
    // run ends once the line is there, whatever the server logged first.
    runVandrel([&] {
        return server.log().contains(QLatin1String("session ends"))
            && m_output.contains(QRegularExpression(QStringLiteral("->O servidor não respondeu após a conexão \\(.*\\)\n")));
    });
    expectOutcome(Expect::NoSession, server);
    EXPECT_TRUE(m_output.contains(QStringLiteral("->O servidor não respondeu após a conexão (tempo de espera esgotado)")))
        << m_output.toStdString() << server.log().toStdString();
}

// The user code is line 2 of tessora.ini, where a received paramconex2.ini puts a new one; the
// code Tessora passes with -c counts only when the file has none. A distributor's code may hold
// "-", "_" and ".".
TEST_F(VandrelScenario, TheUserCodeOfTheEndpointFileReachesTheLogin)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\ndist-7.a_1\r\n");
    EXPECT_EQ(runVandrel(), 0);
    expectOutcome(Expect::Complete, server);
    EXPECT_TRUE(server.log().contains(QLatin1String("C: USUARIO_N__DTCGUSU_dist-7.a_1-v00012015"))) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QLatin1String("C: dist-7.a_1|RECEBERTUDO JSON")));
    EXPECT_TRUE(server.log().contains(QLatin1String("C: dist-7.a_1|ENVIAR")));
    EXPECT_FALSE(server.log().contains(QLatin1String("C: 12")));
}

// A request kind other than a load (TUDO, PARC, FULL) downloads into a folder of its own name
// under receber, reads the server's last line and quits: nothing is packed or sent.
TEST_F(VandrelScenario, AnyOtherRequestKindDownloadsIntoItsFolderAndQuitsWithoutUploading)
{
    serve(QStringLiteral("RET/nota.pdf"), "%PDF-1.4 nota");
    write(QStringLiteral("versaotessora.ini"), "1\r\n0\r\n0\r\n0\r\nRET\r\n");
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    EXPECT_EQ(runVandrel(), 0);
    SCOPED_TRACE(m_output.toStdString());
    EXPECT_TRUE(server.log().contains(QLatin1String("C: 12|RECEBERRET JSON")));
    EXPECT_TRUE(server.waitForLog(QStringLiteral("C: 17QUIT")));
    EXPECT_FALSE(server.log().contains(QLatin1String("ENVIAR")));
    EXPECT_EQ(read(prog(QStringLiteral("receber/RET/nota.pdf"))), "%PDF-1.4 nota");
    EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/tudo/nota.pdf"))));
    EXPECT_EQ(read(prog(QStringLiteral("receber/tudo/dados.json"))), oldLoad);
    EXPECT_TRUE(m_output.contains(QLatin1String("Processamento concluido: 1 arquivo(s)")));
    EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), (QStringList{QStringLiteral("TESSPED.PED"), QStringLiteral("ped.ok")}));
    EXPECT_EQ(filesBelow(root(QStringLiteral("inbox"))), QStringList());
}

// A kind that could not name a folder under receber asks the server nothing.
TEST_F(VandrelScenario, ARequestKindThatIsNoFolderNameIsNotRequested)
{
    write(QStringLiteral("versaotessora.ini"), "1\r\n0\r\n0\r\n0\r\n../x\r\n");
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    // The exchange did not happen: Tessora is told why, and that it is asked for again.
    EXPECT_EQ(runVandrel(), 18);
    EXPECT_TRUE(ending().startsWith(QStringLiteral("FIM=CONFIGURACAO_INVALIDA\r\n"))) << ending().toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("->Tipo de solicitação inválido: \"../x\""))) << m_output.toStdString();
    EXPECT_TRUE(server.waitForLog(QStringLiteral("C: 17QUIT")));
    EXPECT_FALSE(server.log().contains(QLatin1String("RECEBER")));
    EXPECT_FALSE(server.log().contains(QLatin1String("ENVIAR")));
    expectOutcome(Expect::DownloadFailed, server);
}

// The orders of enviar\TESSPED.PED in every PEDIDO.ZIP the server kept, in the order they came.
QList<QByteArray> ordersInInbox(const QString& inbox)
{
    QList<QByteArray> orders;
    QStringList names = QDir(inbox).entryList({QStringLiteral("PEDIDO.ZIP*")}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (const QString& name : names) {
        QTemporaryDir unpacked;
        shared::UnpackFilePackage(inbox, name, unpacked.path());
        QFile file(unpacked.filePath(QStringLiteral("TESSPED.PED")));
        orders << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no TESSPED.PED)"));
    }
    return orders;
}

class VandrelUploadCut : public VandrelScenario, public ::testing::WithParamInterface<const char*>
{
};

// A server that goes away before it answered the upload: the packages stay in enviar, the memo
// and the exit status say so, and the next exchanges send each order exactly once.
TEST_P(VandrelUploadCut, ThePackageStaysAndTheNextExchangesSendEachOrderOnce)
{
    QByteArray sentPackage;
    {
        StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                              {QStringLiteral("--fault"), QString::fromLatin1(GetParam()), QStringLiteral("--sessions"), QStringLiteral("1")});
        configure(server);
        EXPECT_EQ(runVandrel(), 3);
        SCOPED_TRACE(m_output.toStdString());
        EXPECT_TRUE(server.waitForLog(QStringLiteral("closing after")));
        EXPECT_TRUE(m_output.contains(QStringLiteral("->Envio não confirmado pelo servidor - PEDIDO.ZIP")));
        EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), (QStringList{QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
        EXPECT_EQ(filesBelow(root(QStringLiteral("inbox"))), QStringList());
        sentPackage = read(prog(QStringLiteral("enviar/PEDIDO.ZIP")));
    }
    // Meanwhile Tessora converts a new order for the next exchange.
    const QByteArray secondOrder = "1;000013;pedido do cliente 78\r\n";
    write(QStringLiteral("enviar/TESSPED.PED"), secondOrder);

    for (int exchange = 2; exchange <= 3; ++exchange) {
        SCOPED_TRACE(exchange);
        StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
        configure(server);
        EXPECT_EQ(runVandrel(), 0) << m_output.toStdString();
        EXPECT_FALSE(m_output.contains(QStringLiteral("não confirmado")));
        if (exchange == 2) {
            // The waiting package goes as it was; the new order waits for the next exchange.
            EXPECT_EQ(read(root(QStringLiteral("inbox/PEDIDO.ZIP"))), sentPackage);
            EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), (QStringList{QStringLiteral("TESSPED.PED"), QStringLiteral("ped.ok")}));
            EXPECT_TRUE(m_output.contains(QStringLiteral("->Pedidos novos aguardam a próxima conexão"))) << m_output.toStdString();
        } else {
            EXPECT_FALSE(m_output.contains(QStringLiteral("aguardam"))) << m_output.toStdString();
        }
    }
    EXPECT_EQ(filesBelow(prog(QStringLiteral("enviar"))), QStringList());
    EXPECT_EQ(ordersInInbox(root(QStringLiteral("inbox"))), (QList<QByteArray>{order, secondOrder}));
}

INSTANTIATE_TEST_SUITE_P(Cuts, VandrelUploadCut,
                         ::testing::Values("upload-close-after-name", "upload-close-half", "upload-close-after-bytes"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return QString::fromLatin1(param.param).replace(u'-', u'_').toStdString();
                         });

// The window's caption as the X server has it: the window's own text, nothing added to it.
TEST_F(VandrelScenario, TheCaptionIsTheWindowsOwn)
{
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          {QStringLiteral("--fault"), QStringLiteral("bad-greeting")});
    configure(server);
    const testing_support::Desktop desktop;
    ASSERT_TRUE(desktop.up()) << desktop.failure().toStdString();
    QTemporaryDir runtime;
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    QProcess vandrel;
    vandrel.setProcessEnvironment(env);
    vandrel.setProcessChannelMode(QProcess::ForwardedChannels);
    vandrel.start(prog(QStringLiteral("vandrel")), {QStringLiteral("-c"), QStringLiteral("12")});
    ASSERT_TRUE(vandrel.waitForStarted());
    const QString caption = testing_support::waitForCaption(desktop, QStringLiteral(R"("Tessora - [^"]*")"));
    vandrel.terminate();
    if (!vandrel.waitForFinished(60000)) {
        vandrel.kill();
        vandrel.waitForFinished();
    }
    EXPECT_EQ(caption, QStringLiteral("\"Tessora - Conexão\""));
}

struct TlsCase
{
    const char* name;
    std::function<standin::Credential()> credential;
    QStringList arguments;
    const char* reason;   // the system's own words, kept for whoever helps
    const char* advice;   // what they mean and what to do, in Portuguese before them
    int exitCode;         // the ending once the user gives up
    const char* ending;
};

void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }

class VandrelTls : public VandrelScenario, public ::testing::WithParamInterface<TlsCase>
{
};

// The client retries every server it cannot trust and never sends it a line. The memo says why
// in Portuguese, and what to do, once for all the attempts; when the user gives up (here: the
// session ends, as a logout would), the ending says why the exchange did not happen.
TEST_P(VandrelTls, RefusesTheServerAndRetries)
{
    const TlsCase& c = GetParam();
    StandinProcess server(m_root, c.credential(), c.arguments);
    configure(server);
    const int code = runVandrel([&] { return server.log().count(QLatin1String("handshake failed")) >= 2; });
    EXPECT_GE(server.log().count(QLatin1String("handshake failed")), 2);
    EXPECT_TRUE(m_output.contains(QLatin1String(c.reason))) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("->Falha na conexão: ") + QString::fromUtf8(c.advice))) << m_output.toStdString();
    EXPECT_EQ(m_output.count(QStringLiteral("->Falha na conexão")), 1) << m_output.toStdString();
    expectOutcome(Expect::NoSession, server);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_TRUE(ending().startsWith(QString::fromUtf8(c.ending) + QStringLiteral("\r\n"))) << ending().toStdString();
}

std::vector<TlsCase> tlsCases()
{
    const auto stranger = [] {
        return standin::TestCertificates::makeServer(standin::TestCertificates::makeAuthority(QStringLiteral("Stranger")),
                                                     {QStringLiteral("127.0.0.1")});
    };
    const auto wrongName = [] { return StandinProcess::serverFor({QStringLiteral("sync.example.com")}); };
    const auto expired = [] { return StandinProcess::serverFor({QStringLiteral("127.0.0.1")}, -30, -1); };
    const auto good = [] { return StandinProcess::serverFor({QStringLiteral("127.0.0.1")}); };
    return {
        TlsCase{"unknown_root", stranger, {}, "certificado do servidor recusado",
                "O certificado do servidor não é de uma autoridade confiável", 11, "FIM=CERTIFICADO_RECUSADO"},
        TlsCase{"wrong_host_name", wrongName, {}, "IP address mismatch",
                "O certificado do servidor não é do endereço em tessora.ini: o endereço pode estar errado", 11, "FIM=CERTIFICADO_RECUSADO"},
        TlsCase{"expired_certificate", expired, {}, "expired",
                "O certificado do servidor está vencido, ou a data deste computador está errada", 11, "FIM=CERTIFICADO_RECUSADO"},
        TlsCase{"tls10_only_server", good, {QStringLiteral("--tls10")}, "protocol version",
                "O servidor só aceita uma versão antiga do protocolo de segurança (TLS)", 12, "FIM=VERSAO_TLS_RECUSADA"},
    };
}

INSTANTIATE_TEST_SUITE_P(Matrix, VandrelTls, ::testing::ValuesIn(tlsCases()),
    [](const ::testing::TestParamInfo<TlsCase>& param) { return std::string(param.param.name); });

} // namespace

namespace {

struct EndpointCase
{
    const char* name;
    QByteArray tessoraIni;  // the port line is the stand-in's when empty
    QByteArray conexaoIni;  // a received endpoint, when not empty
    int exitCode;
    const char* ending;
    QStringList told;       // what the memo says, in Portuguese, and what to do
    QByteArray tessoraIniAfter;
};

void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }

class VandrelEndpoint : public VandrelScenario, public ::testing::WithParamInterface<EndpointCase>
{
};

// An endpoint no connection can be made to is said at once, with what to do, and the exchange
// ends: no attempt is made every few seconds with an empty address. A received endpoint that could
// not be used is dropped and the one in use stays.
TEST_P(VandrelEndpoint, AnUnusableEndpointIsToldAndNeverTried)
{
    const EndpointCase& c = GetParam();
    StandinProcess server(m_root, StandinProcess::serverFor({QStringLiteral("127.0.0.1")}), {QStringLiteral("--sessions"), QStringLiteral("1")});
    configure(server);
    const QByteArray ini = c.tessoraIni.isEmpty() ? QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n12\r\n" : c.tessoraIni;
    write(QStringLiteral("tessora.ini"), ini);
    if (!c.conexaoIni.isEmpty())
        write(QStringLiteral("receber/tudo/conexao.ini"), c.conexaoIni);
    // A vandrel that tries anyway is ended once it has said so.
    const int code = runVandrel([&] { return m_output.contains(QLatin1String("Falha na conexão")); });
    EXPECT_EQ(code, c.exitCode) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QLatin1String("endereço do servidor vazio"))) << m_output.toStdString();
    for (const QString& told : c.told)
        EXPECT_TRUE(m_output.contains(told)) << m_output.toStdString();
    EXPECT_TRUE(ending().startsWith(QString::fromUtf8(c.ending) + QStringLiteral("\r\n"))) << ending().toStdString();
    EXPECT_EQ(read(prog(QStringLiteral("tessora.ini"))), c.tessoraIniAfter.isEmpty() ? ini : c.tessoraIniAfter);
    EXPECT_FALSE(QFile::exists(prog(QStringLiteral("receber/tudo/conexao.ini"))));
    if (c.exitCode != 0) {
        EXPECT_FALSE(server.log().contains(QLatin1String("session begins")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VandrelEndpoint, ::testing::Values(
    EndpointCase{"port_not_a_number", "abc\r\n127.0.0.1\r\n12\r\n", {}, 18, "FIM=CONFIGURACAO_INVALIDA",
                 {QStringLiteral("A porta do servidor em tessora.ini (primeira linha) é \"abc\", que não é um número de 1 a 65535."),
                  QStringLiteral("Peça à distribuidora a porta e o endereço do servidor e corrija tessora.ini, ou avise o suporte.")}, {}},
    EndpointCase{"no_port", "\r\n127.0.0.1\r\n12\r\n", {}, 18, "FIM=CONFIGURACAO_INVALIDA",
                 {QStringLiteral("A porta do servidor não está em tessora.ini (primeira linha).")}, {}},
    EndpointCase{"address_with_a_blank", "3000\r\nsync example\r\n12\r\n", {}, 18, "FIM=CONFIGURACAO_INVALIDA",
                 {QStringLiteral("O endereço do servidor em tessora.ini (segunda linha) é \"sync example\", que não é um endereço válido.")}, {}},
    // The received port is dropped: the exchange goes on with the endpoint in use.
    EndpointCase{"received_port_not_a_number", {}, "abc\r\n127.0.0.1\r\n", 0, "FIM=CONCLUIDA", {}, {}}),
    [](const ::testing::TestParamInfo<EndpointCase>& param) { return std::string(param.param.name); });

} // namespace
