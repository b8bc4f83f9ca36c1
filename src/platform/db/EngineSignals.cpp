#include "platform/db/EngineSignals.h"

#include <ibase.h>

namespace platform::db {

namespace {
// Asked before the library shuts the engine down: a non-zero answer refuses the shutdown.
int refuseShutdownOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}
} // namespace

void leaveSessionSignalsToTheProgram()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status{};
        return fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr) == 0;
    }();
    (void)registered;
}

} // namespace platform::db
