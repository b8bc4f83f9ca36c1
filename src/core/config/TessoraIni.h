#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace core {

// A user code that may go into `tessora.ini`, Vandrel's command line and the login: what
// `shared::userCodeProblem` accepts.
bool isValidUserCode(const QString& code);
// The code typed in the access dialog as it is stored: trimmed and upper case; empty when what
// remains is not a valid code or is longer than the 10 characters `CONFIG` keeps.
QString normalizeUserCode(const QString& typed);
inline constexpr int maxTypedUserCode = 10;

// `tessora.ini` of the program folder: line 0 the server port, line 1 the server address, line 2
// the user code.
struct TessoraIni
{
    static QString path();
    static platform::os::Result<QStringList> read();
    static platform::os::Status write(const QString& port, const QString& address, const QString& userCode);

    // The access dialog's OK: the code replaces line 2, or is appended when the file has two
    // lines or fewer; a missing file is created with the standard endpoint.
    static platform::os::Status storeUserCode(const QString& userCode);
};

// `ApplyReceivedEndpoint`: `Receber\tudo\paramconex2.ini` (selector, port, address for "N",
// address for "S", user code) into `tessora.ini` when it names a usable endpoint (a port and an
// address `shared::serverEndpointProblem` accepts). A file with fewer than five lines changes
// nothing.
platform::os::Status ApplyReceivedEndpoint();

// A received endpoint taken once, as the main window does when the user comes back to it: a
// waiting `paramconex2.ini` is applied and then removed, whether it named a usable endpoint or not.
platform::os::Status TakeReceivedEndpoint();

} // namespace core
