#pragma once

#include "support/Waiting.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace testing_support {

// An X display of the test's own (1366 x 768) with openbox managing its windows, so that Alt+F4
// and the activation of a window go through a window manager as on a desktop.
//
// Tests run side by side, each with a server of its own. A server that takes the number of a
// display whose former server is still going away gets only part of its sockets (Xvfb says so
// and carries on), and its clients may reach the old server: such a display, or one where no
// window manager shows up, is given up and the next number tried. Numbers start from the
// process id, so that tests side by side seldom ask for the same one.
class Desktop
{
public:
    Desktop()
    {
        const int first = 200 + int(QCoreApplication::applicationPid() % 400) * 4;
        for (int attempt = 0; attempt < 6 && m_name.isEmpty(); ++attempt) {
            stop();
            start(first + attempt);
        }
    }

    ~Desktop() { stop(); }

    bool up() const { return !m_name.isEmpty(); }
    // Why the last display tried could not be used.
    const QString& failure() const { return m_failure; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        return env;
    }

    // Runs an X tool on this display and returns what it wrote.
    QByteArray tool(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return process.readAllStandardOutput();
    }

private:
    void start(int display)
    {
        const QString name = QStringLiteral(":%1").arg(display);
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_xvfb.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted()) {
            m_failure = QStringLiteral("Xvfb did not start");
            return;
        }
        // The server writes its display number once it accepts clients; it ends at once when
        // the display is taken.
        QByteArray number;
        QDeadlineTimer deadline(30000);
        while (!number.contains('\n') && !deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        const QByteArray serverSaid = m_xvfb.readAllStandardError();
        // Its transport layer says when a listening socket could not be made.
        const bool halfListening = serverSaid.contains("_XSERVTrans") && serverSaid.contains("failed");
        if (!number.contains('\n') || halfListening) {
            m_failure = QStringLiteral("Xvfb on %1: %2").arg(name, QString::fromLocal8Bit(serverSaid));
            return;
        }
        m_name = name;
        m_openbox.setProcessEnvironment(environment());
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        m_openbox.setStandardErrorFile(m_logs.filePath(QStringLiteral("openbox.err")));
        m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QByteArray said;
        if (!m_openbox.waitForStarted()
            || !pollFor([&] {
                   said = tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                   return said.contains("window id") || m_openbox.state() != QProcess::Running;
               }, 15000)
            || m_openbox.state() != QProcess::Running) {
            QFile log(m_logs.filePath(QStringLiteral("openbox.err")));
            m_failure = QStringLiteral("no window manager on %1 (xprop said \"%2\"; openbox said \"%3\")")
                            .arg(name, QString::fromLocal8Bit(said.trimmed()),
                                 QString::fromLocal8Bit(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray()));
            m_name.clear();
        }
    }

    void stop()
    {
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QTemporaryDir m_logs;
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_name;
    QString m_failure;
};


// The first window name on `desktop` that `pattern` (a regular expression over the quoted names of
// the window tree, quotes included) finds, waited for up to two and a half minutes (on a busy
// machine a program takes long to show its window); empty when none came.
inline QString waitForCaption(const Desktop& desktop, const QString& pattern)
{
    const QRegularExpression name(pattern);
    QString found;
    pollFor([&] {
        const QString tree = QString::fromUtf8(desktop.tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        found = name.match(tree).captured(0);
        return !found.isEmpty();
    }, 150000);
    return found;
}

} // namespace testing_support
