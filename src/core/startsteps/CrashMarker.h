#pragma once

#include "platform/os/Result.h"

#include <QStringView>

namespace core {

// APPLICATION.LOC lives from the main window's creation until it closes. Finding it at start
// means the last run ended without closing its window (killed, crashed, power lost), so the
// database's index files DB\*.NTX cannot be trusted and go before anything opens the database.
class CrashMarker
{
public:
    static constexpr QStringView FileName = u"APPLICATION.LOC";
    static constexpr QStringView IndexFiles = u"DB\\*.NTX";

    // At start: clears the index files when the marker was left behind, then writes it anew.
    static platform::os::Status arm();
    // At close: the run ended in order.
    static void clear();
};

} // namespace core
