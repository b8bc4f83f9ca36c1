#pragma once

#include "core/directives/TDiretivas.h"

namespace core {

// Takes DtCargaUsu from the received parameter file Receber\Tudo\ParamUsu.ini: while it is
// still "-", a line that begins with "XX" sets it to the line without that "XX" (nothing
// trimmed). A missing or unreadable file leaves it as it is.
void readLoadDateMarker(TDiretivas& directives);

} // namespace core
