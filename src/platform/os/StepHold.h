#pragma once

#include <QStringView>

#include <functional>

namespace platform::os {

// Tests only: holds a program at one named step of its work, so that a test acts at that very
// moment (a session signal during the schema upgrade, a key pressed while the start still runs,
// a kill between two steps of an update) without counting on timing. The environment variable
// TESSORA_HOLD_AT_STEP names the step (or several, separated by "|", each held in turn); when
// the program reaches it, it writes "held at <step>"
// on standard error and waits until the release installed with setRelease() holds or a line
// arrives on its standard input (the test lets it go on). With TESSORA_HOLD_NOTICE naming a
// file, "held at <step> <process id>" is also added to that file, for a program that another
// program started. Without the variable, or at another step, the program goes on at once.
class StepHold
{
public:
    static void setRelease(std::function<bool()> released);
    static void at(QStringView step);
};

} // namespace platform::os
