#include "StandinProcess.h"

#include "commclient/TForm1.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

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
        m_settings = StandinProcess::shippedSettings();
    }

    // Runs the event loop until the window has closed (at most 20 s).
    static bool waitClosed(QWidget& form)
    {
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
    m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n\r\n");
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "orders");
    m_folder.write(QStringLiteral("receber/tudo/dados.json"), "old");

    commclient::TForm1 form({QStringLiteral("-c"), QStringLiteral("12")});
    ASSERT_TRUE(form.startupOk());
    QTimer closer;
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
    EXPECT_TRUE(m_folder.exists(QStringLiteral("enviar/ped.ok")));
}

// What no attempt could mend is said once, in one message, and nothing is tried: the window
// stays until the user closes it.
TEST_F(SessionWindowTest, WithoutAUserOrTrustedRootsTheWindowSaysSoOnceAndNeverConnects)
{
    struct Case { const char* what; const char* user; bool caPresent; const char* message; };
    const Case cases[] = {
        {"no user", "", true, "Código do usuário não informado"},
        {"certificate file missing", "12", false, "Arquivo de certificados do servidor não encontrado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandinProcess server(m_server.filePath(QStringLiteral("root")), StandinProcess::serverFor({QStringLiteral("127.0.0.1")}));
        const QString caFile = c.caPresent ? server.caFile() : m_server.filePath(QStringLiteral("missing/ca.pem"));
        m_folder.write(QStringLiteral("settings.conf"), m_settings + "\n[net]\ncaFile=" + caFile.toUtf8() + "\n");
        m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(server.port()) + "\r\n127.0.0.1\r\n" + c.user + "\r\n");
        m_dialogs.clear();
        commclient::TForm1 form({QStringLiteral("-pw"), QString(), QStringLiteral("-cg"), QStringLiteral("S")});
        EXPECT_FALSE(form.startupOk());
        form.show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(m_dialogs.texts().size(), 1);
        EXPECT_TRUE(m_dialogs.texts().at(0).contains(QString::fromUtf8(c.message))) << m_dialogs.texts().at(0).toStdString();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.lightName(), QStringLiteral("red"));
        EXPECT_FALSE(form.statusText().contains(QLatin1String("Tentativa")));
        EXPECT_FALSE(server.log().contains(QLatin1String("session begins")));
        EXPECT_FALSE(server.log().contains(QLatin1String("handshake")));
        form.close();
    }
}

} // namespace
