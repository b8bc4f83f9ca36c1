#include "platform/os/StepHold.h"

#include <QString>
#include <QStringList>

#include <cstdio>

#include <poll.h>
#include <unistd.h>

namespace platform::os {

namespace {

std::function<bool()>& release()
{
    static std::function<bool()> value;
    return value;
}

// The steps to hold at, separated by "|" ("main window|load routine"): each holds in turn.
const QStringList& heldSteps()
{
    static const QStringList value = qEnvironmentVariable("TESSORA_HOLD_AT_STEP").split(u'|', Qt::SkipEmptyParts);
    return value;
}

// Waits up to `milliseconds` for a line on standard input; true once one came. At its end (or
// when it cannot be read) standard input releases nothing any more.
bool lineArrived(int milliseconds, bool& inputOpen)
{
    if (!inputOpen) {
        ::poll(nullptr, 0, milliseconds);
        return false;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, milliseconds) <= 0)
        return false;
    char buffer[64];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        inputOpen = false;
        return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == '\n')
            return true;
    }
    return false;
}

} // namespace

void StepHold::setRelease(std::function<bool()> released)
{
    release() = std::move(released);
}

void StepHold::at(QStringView step)
{
    if (!heldSteps().contains(step))
        return;
    std::fprintf(stderr, "held at %s\n", step.toUtf8().constData());
    std::fflush(stderr);
    // A program started by another program (its output not the test's to read) is found held,
    // and by its process id, through a file the test names.
    if (const QString notice = qEnvironmentVariable("TESSORA_HOLD_NOTICE"); !notice.isEmpty()) {
        if (std::FILE* file = std::fopen(notice.toLocal8Bit().constData(), "a")) {
            std::fprintf(file, "held at %s %lld\n", step.toUtf8().constData(), static_cast<long long>(::getpid()));
            std::fclose(file);
        }
    }
    // The release comes from another thread (a signal taken) or from the test's own line.
    bool inputOpen = true;
    while (!(release() && release()()) && !lineArrived(2, inputOpen)) {
    }
}

} // namespace platform::os
