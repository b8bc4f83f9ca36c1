/*
 * Runs the TForm1 session window in this process against a StandinProcess server, or against a
 * closed local port. Each test writes settings.conf and tessora.ini into a TempProgramFolder,
 * builds the window with command-line arguments, and shows it. It then drives Qt's event loop by
 * hand until the memo, the status bar or the server log shows the state it waits for. The waits
 * are bounded at 20 s. The fixture's ScriptedDialogs gives the texts of the messages the window
 * raised, so a test can count them.
 */
#include "StandinProcess.h"

#include "commclient/TForm1.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using testing_support::StandinProcess;
using testing_support::TempProgramFolder;

namespace {

class SessionWindowTest : public ::testing::Test
{
protected:
    SessionWindowTest()
    {
        // Empty when deploy/settings.conf cannot be opened.
        m_settings = StandinProcess::shippedSettings();
    }

    // Runs the event loop until the window has closed (at most 20 s).
    static bool waitClosed(QWidget& form)
    {
        // Events are processed in 20 ms slices until the window is hidden or 20 s pass; the result
        // says whether it closed.
        QElapsedTimer clock;
        clock.start();
        while (form.isVisible() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !form.isVisible();
    }

    TempProgramFolder m_folder;
    QTemporaryDir m_server;
    QByteArray m_settings;
    platform::ui::ScriptedDialogs m_dialogs;
};

// The server is started with the "stall" fault and serves a 100000-byte dados.json. The window is
// closed mid-transfer, and nothing may change on disk: the old load stays, no .part file is left,
// and the orders stay unpacked.
TEST_F(SessionWindowTest, ClosingTheWindowAbortsAStalledDownload)
{
    StandinProcess server(m_server.filePath(QStringLiteral("root")), StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                          {QStringLiteral("--fault"), QStringLiteral("stall")});
    QFile load(m_server.filePath(QStringLiteral("root/TUDO/dados.json")));
    QDir().mkpath(QFileInfo(load).absolutePath());
    ASSERT_TRUE(load.open(QIODevice::WriteOnly));
    load.write(QByteArray(100000, 'x'));
    load.close();
    // No read time-out to speak of: only the user ends this wait.
    m_folder.write(QStringLiteral("settings.conf"), m_settings + "\n[net]\ncaFile=" + server.caFile().toUtf8() + "\n");
    // tessora.ini lines: port, host, then an empty user-code line, so the code comes from -c 12.
    m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n\r\n");
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "orders");
    m_folder.write(QStringLiteral("receber/tudo/dados.json"), "old");

    commclient::TForm1 form({QStringLiteral("-c"), QStringLiteral("12")});
    ASSERT_TRUE(form.startupOk());
    QTimer closer;
    // The timer checks every 20 ms. It closes the window only once both the memo shows the
    // download under way and the server log says it is stalling, so the close falls inside the
    // stalled read.
    QObject::connect(&closer, &QTimer::timeout, &form, [&] {
        if (form.memoText().contains(QLatin1String("->Recebendo")) && server.log().contains(QLatin1String("stalling")))
            form.close();
    });
    closer.start(20);
    form.show();
    ASSERT_TRUE(waitClosed(form)) << form.memoText().toStdString();
    EXPECT_TRUE(form.memoText().contains(QLatin1String("->Recebendo - dados.json")));
    EXPECT_TRUE(form.memoText().contains(QLatin1String("->DESCONECTADO")));
    EXPECT_EQ(form.statusText(), QStringLiteral("Desconectado"));
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/tudo/dados.json")), "old");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/tudo/dados.json.part")));
    EXPECT_EQ(m_folder.read(QStringLiteral("enviar/TESSPED.PED")), "orders");
    // ped.ok is expected to exist even though the test wrote only TESSPED.PED.
    EXPECT_TRUE(m_folder.exists(QStringLiteral("enviar/ped.ok")));
}

// A server that refuses the connection: the memo says so in Portuguese, what to do, and the
// network's own words after it.
TEST_F(SessionWindowTest, ARefusedConnectionIsToldInPortuguese)
{
    // A port of this machine that was just free and that nothing listens on.
    quint16 closedPort = 0;
    {
        // The socket is bound to port 0 on loopback, so the system picks a free port; getsockname
        // reads the port back. Closing the socket frees the port with nothing listening, so a
        // connection there is refused.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(probe, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        closedPort = ntohs(address.sin_port);
        ::close(probe);
    }
    m_folder.write(QStringLiteral("settings.conf"), m_settings);
    m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(closedPort) + "\r\n127.0.0.1\r\n12\r\n");
    commclient::TForm1 form({QStringLiteral("-c"), QStringLiteral("12")});
    form.show();
    // Polls until the network's own words appear in the memo, for at most 20 s.
    const auto told = [&] { return form.memoText().contains(QLatin1String("Connection refused")); };
    QElapsedTimer clock;
    clock.start();
    while (!told() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Only the first memo line is checked. It must open with the Portuguese explanation and end
    // with the network's text inside parentheses.
    const QString line = form.memoText().section(u'\n', 0, 0);
    EXPECT_TRUE(line.startsWith(QStringLiteral("->Falha na conexão: O servidor recusou a conexão"))) << form.memoText().toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("Connection refused)"))) << line.toStdString();
    form.close();
    // The result is not checked; this only lets the window finish closing before the form is
    // destroyed.
    waitClosed(form);
}

// A start-up step that fails is said once, in one message and in the memo; the window still
// shows and tries, with what the steps before it set: without a user code it reaches the server
// (which answers the login), without the server's roots it retries until the user closes it.
TEST_F(SessionWindowTest, AFailedStartUpStepIsSaidOnceAndTheWindowStillTries)
{
    // Each case gives tessora.ini's user line, whether caFile points at the server's real root,
    // and the start-up message that must appear.
    struct Case { const char* what; const char* user; bool caPresent; const char* message; };
    const Case cases[] = {
        {"no user", "", true, "Código do usuário não informado"},
        {"certificate file missing", "12", false, "Arquivo de certificados do servidor não encontrado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case; it is killed when the loop iteration ends.
        StandinProcess server(m_server.filePath(QStringLiteral("root")), StandinProcess::serverFor({QStringLiteral("127.0.0.1")}));
        // This path lies in a folder that is never made, so the certificate file is missing.
        const QString caFile = c.caPresent ? server.caFile() : m_server.filePath(QStringLiteral("missing/ca.pem"));
        m_folder.write(QStringLiteral("settings.conf"), m_settings + "\n[net]\ncaFile=" + caFile.toUtf8() + "\n");
        m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n" + c.user + "\r\n");
        // Cleared so that the check for exactly one message counts this case alone.
        m_dialogs.clear();
        // No -c is passed, so the user code can only come from tessora.ini. startupOk() must
        // report the failed step while the window still works.
        commclient::TForm1 form({QStringLiteral("-pw"), QString(), QStringLiteral("-cg"), QStringLiteral("S")});
        EXPECT_FALSE(form.startupOk());
        form.show();
        // With the root present, the sign is the login line reaching the server log. Without it,
        // it is the status bar showing a second attempt.
        const auto tried = [&] {
            return c.caPresent ? server.log().contains(QLatin1String("C: USUARIO_N_")) : form.statusText().contains(QLatin1String("2 Tentativa"));
        };
        QElapsedTimer clock;
        clock.start();
        while (!tried() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(tried()) << form.memoText().toStdString();
        // ASSERT_EQ here ends the whole test, so later cases do not run after a failure.
        ASSERT_EQ(m_dialogs.texts().size(), 1);
        EXPECT_TRUE(m_dialogs.texts().at(0).contains(QString::fromUtf8(c.message))) << m_dialogs.texts().at(0).toStdString();
        EXPECT_TRUE(form.memoText().contains(QString::fromUtf8(c.message)));
        form.close();
        waitClosed(form);
    }
}

} // namespace
