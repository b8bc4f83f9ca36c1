#pragma once

#include <functional>

namespace testing_support {

// Runs the event loop until the condition holds or the time has passed; false where it never held.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000);

} // namespace testing_support
