#include "platform/net/LineClient.h"
#include "tools/standin/TlsServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using platform::net::LineClient;
using platform::net::TlsOptions;
using platform::net::TlsVersion;
using standin::Credential;
using standin::ServerConnection;
using standin::TestCertificates;

namespace {

// One TLS server on a thread of its own that accepts one connection and plays a script on it.
class ScriptedServer
{
public:
    ScriptedServer(const Credential& credential, bool tls10Only, std::function<void(ServerConnection&)> script)
        : m_server(credential, tls10Only)
    {
        // Listening happens before the thread starts, so port() is valid as soon as the
        // constructor returns.
        m_port = m_server.listen(0);
        m_thread = std::thread([this, script = std::move(script)] {
            // The accept wait is bounded; if no client comes, the thread ends without running the
            // script and the destructor's join still returns.
            const int fd = m_server.acceptSocket(10000);
            if (fd < 0)
                return;
            auto connection = m_server.handshake(fd);
            // The flag is atomic because the server thread writes it while the test thread may
            // read it.
            m_handshook = connection != nullptr;
            if (connection) {
                script(*connection);
                // Holding the connection until the peer closes keeps the script's last writes from
                // being cut off before the client reads them.
                connection->waitClosed(5000);
            }
        });
    }
    // The join makes every test wait for the script to end. Locals captured by reference, declared
    // before the server, are destroyed after it and so outlive the thread.
    ~ScriptedServer() { m_thread.join(); }
    quint16 port() const { return m_port; }
    bool handshook() const { return m_handshook; }

private:
    standin::TlsServer m_server;
    quint16 m_port = 0;
    std::atomic<bool> m_handshook{false};
    std::thread m_thread;
};

class LineClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both credentials are made once per suite and shared by every test in it.
        s_authority = TestCertificates::makeAuthority(QStringLiteral("Test root"));
        s_server = TestCertificates::makeServer(s_authority, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    }

    TlsOptions trusting(const Credential& authority)
    {
        // A numbered file per call keeps several option sets in one test from overwriting each
        // other's CA file.
        const QString path = m_dir.filePath(QStringLiteral("ca-%1.pem").arg(++m_files));
        TestCertificates::save(path, authority.certificate);
        TlsOptions options;
        options.caFile = path;
        options.connectTimeoutMs = 5000;
        return options;
    }

    static inline Credential s_authority;
    static inline Credential s_server;
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(LineClientTest, LinesMarkersAndCountedBytesSurviveAnySplitIntoRecords)
{
    // i*7 % 251 runs through every value from 0 to 250, CR and LF included, so the counted read
    // cannot rely on line ends.
    QByteArray payload(300000, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 % 251);
    QByteArray heard;
    ScriptedServer server(s_server, false, [&](ServerConnection& c) {
        // Markers and line ends are split across separate writes so that the client must join
        // records: "ARQ" and "UIVO" arrive apart.
        c.write("17\r\nnoise before the marker ARQ");
        c.write("UIVO rest\r\n3\r\n\r\nENVI");
        c.write("ANDO x\r\nCR-less line\n");
        c.write(payload.left(1000));
        c.write(payload.mid(1000));
        heard = c.readLine().value_or("(nothing)");
    });
    LineClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server.port(), trusting(s_authority)));
    client.setReadTimeout(5000);
    EXPECT_EQ(*client.readLine(), "17");
    // waitFor skips the noise and consumes the marker itself, leaving " rest" as the remainder of
    // that line.
    ASSERT_TRUE(client.waitFor("ARQUIVO"));
    EXPECT_EQ(*client.readLine(), " rest");
    EXPECT_EQ(*client.readLine(), "3");
    // A bare CRLF is an empty line, not a skipped one.
    EXPECT_EQ(*client.readLine(), "");
    ASSERT_TRUE(client.waitFor("ENVIANDO"));
    EXPECT_EQ(*client.readLine(), " x");
    // A lone LF also ends a line.
    EXPECT_EQ(*client.readLine(), "CR-less line");
    QByteArray received;
    qint64 lastProgress = -1;
    // The block sink returns a Status for each block, and the progress callback must finish with
    // done equal to the total.
    ASSERT_TRUE(client.readBytes(payload.size(),
                                 [&](QByteArrayView block) { received.append(block); return platform::os::Status(); },
                                 [&](qint64 done, qint64 total) { EXPECT_EQ(total, payload.size()); lastProgress = done; }));
    EXPECT_EQ(received, payload);
    EXPECT_EQ(lastProgress, payload.size());
    ASSERT_TRUE(client.writeLine("1|ENVIAR"));
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
    // The server thread ends with the connection; its last line is ours.
}

TEST_F(LineClientTest, HostNamesAreVerifiedToo)
{
    ScriptedServer server(s_server, false, [](ServerConnection& c) { c.writeLine("1"); });
    LineClient client;
    // The server certificate lists "localhost" as well, so a name is checked against it just as an
    // address is.
    ASSERT_TRUE(client.connect(QStringLiteral("localhost"), server.port(), trusting(s_authority)));
    EXPECT_EQ(*client.readLine(), "1");
}

// Each server the client must refuse, and why; the client sends nothing to any of them.
TEST_F(LineClientTest, RefusesEveryServerItCannotTrust)
{
    const Credential otherRoot = TestCertificates::makeAuthority(QStringLiteral("Other root"));
    const Credential strangers = TestCertificates::makeServer(otherRoot, {QStringLiteral("127.0.0.1")});
    const Credential wrongName = TestCertificates::makeServer(s_authority, {QStringLiteral("sync.example.com"), QStringLiteral("10.0.0.9")});
    // The case names below state the intent: one validity window lies wholly in the past, the
    // other wholly in the future.
    const Credential expired = TestCertificates::makeServer(s_authority, {QStringLiteral("127.0.0.1")}, -30, -1);
    const Credential notYet = TestCertificates::makeServer(s_authority, {QStringLiteral("127.0.0.1")}, 2, 30);
    struct Case { const char* what; Credential credential; bool tls10; const char* expected; };
    const Case cases[] = {
        {"unknown root", strangers, false, "certificado do servidor recusado"},
        {"wrong host name", wrongName, false, "certificado do servidor recusado"},
        {"expired", expired, false, "expired"},
        {"not yet valid", notYet, false, "not yet valid"},
        {"TLS 1.0 only", s_server, true, "TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool spoke = false;
        ScriptedServer server(c.credential, c.tls10, [&](ServerConnection& conn) { spoke = conn.writeLine("1"); });
        LineClient client;
        const platform::os::Status connected = client.connect(QStringLiteral("127.0.0.1"), server.port(), trusting(s_authority));
        ASSERT_FALSE(connected);
        // Trust failures share one message, while the date and version cases must name their own
        // reason.
        EXPECT_TRUE(connected.error().contains(QLatin1String(c.expected))) << connected.error().toStdString();
        EXPECT_FALSE(client.isConnected());
    }
}

TEST_F(LineClientTest, AnOldServerIsReachedOnlyWhenTheMinimumVersionIsLowered)
{
    ScriptedServer server(s_server, true, [](ServerConnection& c) { c.writeLine("5"); });
    LineClient client;
    TlsOptions options = trusting(s_authority);
    // A server limited to TLS 1.0 is reached only after the floor is lowered explicitly; the last
    // refusal case shows the default floor rejects it.
    options.minimumVersion = TlsVersion::Tls1_0;
    const platform::os::Status connected = client.connect(QStringLiteral("127.0.0.1"), server.port(), options);
    ASSERT_TRUE(connected) << connected.error().toStdString();
    EXPECT_EQ(*client.readLine(), "5");
}

TEST_F(LineClientTest, AReadEndsAtItsTimeOut)
{
    std::atomic<bool> done{false};
    ScriptedServer server(s_server, false, [&](ServerConnection& c) {
        c.write("partial line without end");
        // The server holds the connection open without ending the line, so only the time-out can
        // end the read; done releases it afterwards so the join returns.
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    LineClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server.port(), trusting(s_authority)));
    client.setReadTimeout(150);
    const auto timedOut = client.readLine();
    EXPECT_FALSE(timedOut.ok());
    EXPECT_TRUE(timedOut.error().contains(QLatin1String("tempo de espera"))) << timedOut.error().toStdString();
    // A timed-out read also drops the connection.
    EXPECT_FALSE(client.isConnected());
    done = true;
}

TEST_F(LineClientTest, TheIdleHookAbortsABlockedRead)
{
    std::atomic<bool> done{false};
    ScriptedServer server(s_server, false, [&](ServerConnection&) {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    LineClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server.port(), trusting(s_authority)));
    int calls = 0;
    // The hook returns true twice and false on its third call, and that false aborts the read, so
    // calls ends at 3.
    client.setIdleHook([&] { return ++calls < 3; });
    const auto aborted = client.readLine();
    EXPECT_FALSE(aborted.ok());
    EXPECT_TRUE(aborted.error().contains(QLatin1String("interrompida")));
    EXPECT_EQ(calls, 3);
    done = true;
}

TEST_F(LineClientTest, AnOverlongLineIsAnError)
{
    ScriptedServer server(s_server, false, [&](ServerConnection& c) { c.write(QByteArray(5000, 'a') + "\r\n"); });
    LineClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server.port(), trusting(s_authority)));
    client.setReadTimeout(5000);
    // The argument caps the line length; 5000 bytes before the CRLF exceed the 1000 allowed.
    EXPECT_FALSE(client.readLine(1000).ok());
}

TEST(LineClientConnect, ARefusedPortAndAnEmptyHostFail)
{
    LineClient client;
    // An empty host fails with default options before any connection is tried.
    EXPECT_FALSE(client.connect(QString(), 3000, {}));
    // Port 1 on loopback: nothing listens there on a test machine.
    const platform::os::Status refused = client.connect(QStringLiteral("127.0.0.1"), 1, {});
    EXPECT_FALSE(refused);
    EXPECT_FALSE(client.isConnected());
}

TEST(TlsVersionText, ParsesTheUsualSpellings)
{
    // Surrounding spaces, letter case and a "TLS" or "TLSv" prefix are all accepted; an unknown or
    // empty text gives an empty result.
    EXPECT_EQ(platform::net::parseTlsVersion(u"1.2"), TlsVersion::Tls1_2);
    EXPECT_EQ(platform::net::parseTlsVersion(u" TLSv1.0 "), TlsVersion::Tls1_0);
    EXPECT_EQ(platform::net::parseTlsVersion(u"tls1.3"), TlsVersion::Tls1_3);
    EXPECT_FALSE(platform::net::parseTlsVersion(u"SSLv3"));
    EXPECT_FALSE(platform::net::parseTlsVersion(u""));
}

} // namespace
