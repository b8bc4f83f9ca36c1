// Vandrel and Sorvanel on their command line, as built, in a program folder of the test's own
// that holds the shipped files and a tessora.ini naming a server of the test's own: --help
// answers the usage and an unknown option is refused, and neither touches a file, makes a folder
// or connects.

#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <map>
#include <string_view>

namespace {

using testing_support::TempProgramFolder;

// Every file and folder under `folder` (hidden ones too) with its size, time and permissions.
std::map<QString, QString> snapshot(const QString& folder)
{
    std::map<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries[info.filePath().mid(folder.size())] =
            QStringLiteral("%1 %2 %3 %4")
                .arg(info.isDir() ? QStringLiteral("folder") : QStringLiteral("file"))
                .arg(info.size())
                .arg(info.lastModified().toMSecsSinceEpoch())
                .arg(int(info.permissions()));
    }
    return entries;
}

struct Outcome
{
    int exitCode = -1;
    bool ended = false;
    bool connected = false;
    QString out;
    QString err;
};

class ProgramOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        for (const char* program : {"vandrel", "sorvanel"})
            ASSERT_TRUE(QFile::copy(QLatin1String(program == std::string_view("vandrel") ? VANDREL_PROGRAM : SORVANEL_PROGRAM),
                                    m_folder.file(QLatin1String(program))));
        for (const char* shipped : {"db.XML", "CONF.json", "settings.conf"})
            m_folder.ship(QLatin1String(shipped));
        // An exchange, were one started, would connect here.
        m_folder.write(QStringLiteral("tessora.ini"), QByteArray::number(m_server.serverPort()) + "\r\n127.0.0.1\r\n12\r\n");
    }

    // Runs the program until it ends or connects.
    Outcome run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_folder.path());
        process.start(m_folder.file(program), arguments);
        Outcome result;
        if (!process.waitForStarted())
            return result;
        result.ended = testing_support::waitFor([&] {
            result.connected = result.connected || m_server.hasPendingConnections();
            return process.state() == QProcess::NotRunning || result.connected;
        }, 60000) && !result.connected;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    TempProgramFolder m_folder;
    QTcpServer m_server;
};

// Each program answers --help (and -h) with its usage on the standard output, and refuses what it
// does not know with a message naming it on the error output and exit code 2; either way it ends
// at once with the program folder as it was and no connection made.
TEST_F(ProgramOptionsTest, HelpAnswersAndAnUnknownOptionIsRefusedWithNothingChanged)
{
    const struct
    {
        const char* program;
        QStringList arguments;
        int exitCode;
        const char* out; // what the standard output holds
        const char* err; // what the error output holds
    } cases[] = {
        {"vandrel", {"--help"}, 0, "Uso: vandrel", ""},
        {"vandrel", {"-h"}, 0, "Uso: vandrel", ""},
        {"vandrel", {"-c", "12", "--help"}, 0, "Uso: vandrel", ""},
        {"vandrel", {"--bogus"}, 2, "", "vandrel: opção desconhecida: --bogus"},
        {"vandrel", {"-c", "12", "-x"}, 2, "", "vandrel: opção desconhecida: -x"},
        {"vandrel", {"-c"}, 2, "", "vandrel: a opção pede um valor: -c"},
        {"vandrel", {"-c", "12", "extra"}, 2, "", "vandrel: argumento não esperado: extra"},
        {"sorvanel", {"--help"}, 0, "Uso: sorvanel", ""},
        {"sorvanel", {"-h"}, 0, "Uso: sorvanel", ""},
        {"sorvanel", {"--bogus"}, 2, "", "sorvanel: opção desconhecida: --bogus"},
        {"sorvanel", {"/pasta/tessora", "-x"}, 2, "", "sorvanel: opção desconhecida: -x"},
        {"sorvanel", {"/pasta/tessora", "/outra/tessora"}, 2, "", "sorvanel: argumento não esperado: /outra/tessora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(u' ').toStdString());
        const auto before = snapshot(m_folder.path());
        const Outcome result = run(QLatin1String(c.program), c.arguments);
        EXPECT_FALSE(result.connected);
        EXPECT_TRUE(result.ended) << result.err.toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        if (*c.out) {
            EXPECT_TRUE(result.out.startsWith(QString::fromUtf8(c.out))) << result.out.toStdString();
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        } else {
            EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
            EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.err))) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("--help"))) << result.err.toStdString();
        }
        EXPECT_EQ(snapshot(m_folder.path()), before);
    }
}

} // namespace
