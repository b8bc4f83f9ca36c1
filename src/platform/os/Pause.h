#pragma once

#include <functional>
#include <optional>

namespace platform::os {

// The one pause routine for the waits between file, process and database steps. The waits
// come from the system's own behaviour (let another program let go of a file, let a window
// paint); their length is multiplied by a scale so that a deployment can shorten them and
// tests can switch them off:
//   1. the environment variable TESSORA_PAUSE_SCALE (the test harness sets it to 0),
//   2. otherwise the key "pause/scale" of settings.conf,
//   3. otherwise 1.
// A scale of 0 makes every pause return at once. While it waits the pause keeps the Qt event
// loop running, so windows repaint and timers fire; user input is held until it ends.
void pause(int milliseconds);

class PauseScale
{
public:
    static double current();
    // Tests only: a fixed scale in place of the environment and the settings file.
    static void setOverride(std::optional<double> scale);
    // Tests only: every pause's length as asked (before scaling) is passed to `recorder`, which
    // lets a test check the waits of a sequence with the pauses switched off; empty ends it.
    static void setRecorder(std::function<void(int milliseconds)> recorder);
};

} // namespace platform::os
