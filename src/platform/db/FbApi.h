#pragma once

// Access to the Firebird OO API for the classes of this layer (not for their callers).

#include "platform/db/DbError.h"
#include "platform/db/FbRef.h"

#include <firebird/Interface.h>

namespace platform::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status that turns every engine error into a DbError right where the call returns.
class EngineStatus : public Firebird::BaseStatusWrapper<EngineStatus>
{
public:
    EngineStatus();
    ~EngineStatus();
    EngineStatus(const EngineStatus&) = delete;
    EngineStatus& operator=(const EngineStatus&) = delete;

    static void checkException(EngineStatus* status);
};

// The DbError for an engine status vector.
DbError errorFromStatus(Firebird::IStatus* status);
// An error of this layer that mirrors an engine code (so that callers test one set of codes).
DbError layerError(const QString& message, long gdsCode = 0, int sqlCode = 0);

} // namespace platform::db::fb
