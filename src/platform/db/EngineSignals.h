#pragma once

namespace platform::db {

// The database client library ends every attachment of the process by itself when the process
// receives SIGTERM or SIGINT, under the feet of a program that is still working with them. A
// program that handles those signals itself (closing its windows and its database in order)
// calls this once, before the engine is first used, so that the library leaves that to it.
void leaveSessionSignalsToTheProgram();

} // namespace platform::db
