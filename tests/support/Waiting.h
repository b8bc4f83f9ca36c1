#pragma once

#include <QtGlobal>

#include <functional>

namespace testing_support {

// Runs the event loop until the condition holds or the time has passed; false where it never held.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 60000);
// Checks the condition every 20 ms, without running the event loop (for what other processes
// do), until it holds or the time has passed; false where it never held.
bool pollFor(const std::function<bool()>& condition, int milliseconds = 60000);
// True once the process is gone or has ended and only waits to be reaped (a killed program
// another one started).
bool processEnded(qint64 pid);

} // namespace testing_support
