/*
 * Gives the process one master and one util interface of the engine and turns engine status
 * vectors into DbError. EngineStatus owns a status taken from the master, disposes it on
 * destruction, and throws the converted error from checkException when a call left errors in it.
 * errorFromStatus walks the vector once for codes and system error numbers, then has the engine
 * render the text and SQLSTATE.
 */
#include "platform/db/FbApi.h"

#include <ibase.h>

#include <vector>

namespace platform::db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

EngineStatus::EngineStatus() : BaseStatusWrapper(master()->getStatus()) {}

EngineStatus::~EngineStatus()
{
    status->dispose();
}

void EngineStatus::checkException(EngineStatus* s)
{
    if (s->dirty && (s->status->getState() & Firebird::IStatus::STATE_ERRORS))
        throw errorFromStatus(s->status);
}

DbError errorFromStatus(Firebird::IStatus* status)
{
    const intptr_t* vector = status->getErrors();

    std::vector<long> codes;
    std::vector<int> systemErrors;
    // Each entry is a kind followed by its argument; a counted string has two argument slots
    // (length and pointer), so it advances by three.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t kind = p[0];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(p[1]));
        if (kind == isc_arg_unix)
            systemErrors.push_back(static_cast<int>(p[1]));
        if (kind == isc_arg_cstring)
            p += 3;
        else
            p += 2;
    }

    QString text;
    char buffer[1024];
    const ISC_STATUS* cursor = vector;
    // fb_interpret moves the cursor one message at a time; messages are joined with newlines.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buffer);
    }

    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    DbError error(text, std::move(codes), sqlCode, QString::fromLatin1(state));
    error.setSystemErrors(std::move(systemErrors));
    return error;
}

DbError layerError(const QString& message, long gdsCode, int sqlCode)
{
    std::vector<long> codes;
    // A zero code adds nothing, so gdsCode() then reports 0.
    if (gdsCode != 0)
        codes.push_back(gdsCode);
    return DbError(message, std::move(codes), sqlCode);
}

} // namespace platform::db::fb
