#include "platform/os/StepHold.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

namespace platform::os {

namespace {

std::function<bool()>& release()
{
    static std::function<bool()> value;
    return value;
}

const QString& heldStep()
{
    static const QString value = qEnvironmentVariable("TESSORA_HOLD_AT_STEP");
    return value;
}

} // namespace

void StepHold::setRelease(std::function<bool()> released)
{
    release() = std::move(released);
}

void StepHold::at(QStringView step)
{
    if (heldStep().isEmpty() || step != heldStep() || !release())
        return;
    std::fprintf(stderr, "held at %s\n", step.toUtf8().constData());
    std::fflush(stderr);
    // The release comes from another thread (a signal taken, the test's own step).
    while (!release()())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace platform::os
