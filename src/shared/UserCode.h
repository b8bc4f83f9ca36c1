#pragma once

#include <QString>

namespace shared {

// The user code the distributor gives. Any text the system's code page (Windows-1252) can
// carry is a code, except what would break where the code goes:
// - control characters: `tessora.ini` and the line protocol are line files, and a line break
//   inside the code would cut it and add a line of its own;
// - "|": it ends the user code in the protocol's request lines ("12|RECEBERTUDO JSON");
// - "/" and "\": a code also names files of its user (the server's folders for the user, the
//   package writer's temporary file), where a separator would lead into another folder;
// - a character outside Windows-1252: it would travel as "?", the server seeing another code.
// `code` is taken as it stands (callers trim it). Returns why it is not a usable code, or an
// empty text when it is.
QString userCodeProblem(const QString& code);

inline bool isUsableUserCode(const QString& code) { return userCodeProblem(code).isEmpty(); }

} // namespace shared
