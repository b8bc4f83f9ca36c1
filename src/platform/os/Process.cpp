/*
 * Runs other programs through QProcess with an explicit argument list. runProcessToEnd starts the
 * program, disables the given window through WindowDisabled, and waits in a local event loop that
 * either finished or a start failure quits. It reports how the program ended as ProcessEnd, and
 * runProcessAndWait reduces that to an exit code or an error. startProcessDetached sets the
 * program up the same way but returns at once with its process id. Both ways of starting clear the
 * signal mask in the child.
 */
#include "platform/os/Process.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QVariant>

#include <csignal>

namespace platform::os {

namespace {

// Disables a window for as long as it lives and enables it again afterwards, unless the window
// went away meanwhile.
class WindowDisabled
{
public:
    explicit WindowDisabled(QObject* window) : m_window(window)
    {
        if (m_window)
            m_window->setProperty("enabled", QVariant(false));
    }
    ~WindowDisabled()
    {
        if (m_window)
            m_window->setProperty("enabled", QVariant(true));
    }
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    // QPointer becomes null when the window is destroyed, so the destructor then leaves it alone.
    QPointer<QObject> m_window;
};

// A started program gets every signal as any program does, whatever the starting thread holds.
void releaseSignals(QProcess& process)
{
    // The modifier runs in the child between fork and exec. Without it, the starting thread's
    // blocked-signal mask would be inherited across exec by the new program.
    process.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
}

QString startFailure(const QString& program, const QString& reason)
{
    return QStringLiteral("Não foi possível executar %1: %2").arg(program, reason);
}

} // namespace

ProcessEnd runProcessToEnd(const QString& program, const QStringList& arguments, QObject* window,
                           const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    releaseSignals(process);

    // Declared before the loop, it keeps the window disabled until this function returns.
    WindowDisabled disabled(window);
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the wait here. For other errors, such as a crash, finished still
    // follows and quits the loop.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    // When the start failed at once, no signal would come to quit the loop, so the loop is not
    // entered.
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();

    ProcessEnd end;
    if (failedToStart) {
        end.error = startFailure(program, process.errorString());
        return end;
    }
    // A program ended by a signal, killed or crashed, has no meaningful exit code and is reported
    // as Crashed.
    if (process.exitStatus() != QProcess::NormalExit) {
        end.kind = ProcessEnd::Kind::Crashed;
        end.error = QStringLiteral("%1 terminou de forma anormal.").arg(program);
        return end;
    }
    end.kind = ProcessEnd::Kind::Exited;
    end.exitCode = process.exitCode();
    return end;
}

Result<int> runProcessAndWait(const QString& program, const QStringList& arguments,
                              QObject* window, const QString& workingFolder)
{
    const ProcessEnd end = runProcessToEnd(program, arguments, window, workingFolder);
    if (end.kind != ProcessEnd::Kind::Exited)
        return Result<int>::failure(end.error);
    return end.exitCode;
}

Result<qint64> startProcessDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    releaseSignals(process);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return Result<qint64>::failure(startFailure(program, process.errorString()));
    return pid;
}

} // namespace platform::os
