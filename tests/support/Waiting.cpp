/*
 * Waits for a condition by checking it repeatedly against a deadline, either running this
 * process's event loop between checks or only sleeping. It also tells, from the Linux process
 * table, whether another process has ended.
 */
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace testing_support {

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

bool pollFor(const std::function<bool()>& condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold ") ", so the last one is used. The state
    // letter follows it, and "Z" marks a zombie.
    const qsizetype after = text.lastIndexOf(") ");
    return after < 0 || text.mid(after + 2, 1) == "Z";
}

} // namespace testing_support
