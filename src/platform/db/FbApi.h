#pragma once

// Access to the Firebird OO API for the classes of this layer (not for their callers).

#include "platform/db/DbError.h"

#include <firebird/Interface.h>

namespace platform::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status that turns every engine error into a DbError right where the call returns.
class Status : public Firebird::BaseStatusWrapper<Status>
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    static void checkException(Status* status);
};

// The DbError for an engine status vector.
DbError errorFromStatus(Firebird::IStatus* status);
// An error of this layer that mirrors an engine code (so that callers test one set of codes).
DbError layerError(const QString& message, long gdsCode = 0, int sqlCode = 0);

} // namespace platform::db::fb
