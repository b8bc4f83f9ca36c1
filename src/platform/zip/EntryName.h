#pragma once

#include "platform/os/Result.h"

#include <QStringList>
#include <QStringView>

namespace platform::zip {

// The components of an archive entry's name once it is known to stay inside the folder it is
// extracted to. Archives come from outside, and a name may be written for Windows or for Unix,
// so both "\" and "/" separate components. Refused: a name that starts with a separator
// (absolute, or a network path), one that starts with a drive ("C:"), and one with a ".."
// component. Empty and "." components are dropped; a name left with none is refused too.
platform::os::Result<QStringList> confinedEntryPath(QStringView name);

} // namespace platform::zip
