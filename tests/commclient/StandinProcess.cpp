#include "StandinProcess.h"

#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace testing_support {

const standin::Credential& StandinProcess::authority()
{
    // A function-local static is made on first use and kept for the whole run. Every serverFor
    // certificate and every caFile therefore share one root.
    static const standin::Credential root = standin::TestCertificates::makeAuthority(QStringLiteral("Test root"));
    return root;
}

void StandinProcess::pointAt(const QString& programFolder) const
{
    const QString settings = programFolder + QStringLiteral("/settings.conf");
    writeFile(settings, shippedSettings() + "\n[net]\ncaFile=" + caFile().toUtf8() + "\n");
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    const QString endpoint = programFolder + QStringLiteral("/tessora.ini");
    QList<QByteArray> lines = QFile::exists(endpoint) ? readFile(endpoint).split('\n') : QList<QByteArray>();
    while (lines.size() < 2)
        lines.append(QByteArray());
    lines[0] = QByteArray::number(port()) + "\r";
    lines[1] = "127.0.0.1\r";
    writeFile(endpoint, lines.join('\n'));
}

QByteArray StandinProcess::shippedSettings()
{
    // TESSORA_SOURCE_DIR is pasted into the literal at compile time.
    QFile settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
}

standin::Credential StandinProcess::serverFor(const QStringList& names, int notBeforeDays, int notAfterDays)
{
    return standin::TestCertificates::makeServer(authority(), names, notBeforeDays, notAfterDays);
}

StandinProcess::StandinProcess(const QString& root, const standin::Credential& server, const QStringList& extraArguments)
    : m_root(root)
{
    QDir().mkpath(root);
    // The files go to root's parent folder, so servers whose roots share a parent overwrite each
    // other's certificate files.
    standin::TestCertificates::save(root + QStringLiteral("/../ca.pem"), authority().certificate);
    standin::TestCertificates::save(root + QStringLiteral("/../server.pem"), server.certificate);
    standin::TestCertificates::save(root + QStringLiteral("/../server.key"), server.key);
    // Standard error goes to the test's own, and standard output is kept for reading the PORT
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(STANDIN_PROGRAM),
                    QStringList{QStringLiteral("--root"), root, QStringLiteral("--cert"), root + QStringLiteral("/../server.pem"),
                                QStringLiteral("--key"), root + QStringLiteral("/../server.key"), QStringLiteral("--idle"),
                                QStringLiteral("600")} + extraArguments);
    // The server is ended with the test; its idle end only keeps a server left behind from
    // living on, and must not end it while a program on a busy machine is still starting.
    QDeadlineTimer deadline(120000);
    // Reads lines until one starts with "PORT ", for at most 120 s. If the process ends or stays
    // silent, m_port stays 0, which tests check with ASSERT_NE.
    while (m_port == 0 && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = quint16(line.mid(5).toUInt());
        }
    }
}

StandinProcess::~StandinProcess()
{
    // Kill, then wait up to 5 s so that the process does not outlive the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString StandinProcess::log() const
{
    QFile file(m_root + QStringLiteral("/standin.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Rereads the whole log every 20 ms and counts occurrences of the text, for up to 120000 ms.
bool StandinProcess::waitForLog(const QString& text, int count) const
{
    // Only a line that never comes waits this long.
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (log().count(text) >= count)
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool StandinProcess::waitForEnd(int milliseconds)
{
    // Waits for the process to exit on its own, for example after its session limit.
    return m_process.waitForFinished(milliseconds);
}

} // namespace testing_support
