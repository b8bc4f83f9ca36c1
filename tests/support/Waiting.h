#pragma once

#include <functional>

namespace testing_support {

// Runs the event loop until the condition holds or the time has passed; false where it never held.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 60000);
// Checks the condition every 20 ms, without running the event loop (for what other processes
// do), until it holds or the time has passed; false where it never held.
bool pollFor(const std::function<bool()>& condition, int milliseconds = 60000);

} // namespace testing_support
