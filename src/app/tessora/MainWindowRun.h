#pragma once

#include "core/mainwindow/Tfrmsplash.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/TerminationSignal.h"

#include <memory>

namespace app {

// The main window from its creation to its destruction; the database closes with it. The splash
// goes once the window is made.
int runMainWindow(core::SingleInstance& instance, core::TerminationSignal& termination,
                  std::unique_ptr<core::Tfrmsplash> splash);

} // namespace app
