#pragma once

#include "support/TempProgramFolder.h"

namespace testing_support {

// Fills an empty program folder as the real first start leaves it with the shipped db.XML and
// settings.conf: the database made by the main window's creation (MainWindowCreation), the
// start's files and folders. The first test process that asks after a change of the shipped
// files or of the test program makes it so in `folder` itself and keeps a copy in the build
// folder; later ones copy that (milliseconds, in place of the database's creation). For tests
// about what comes after the first start; a test about the creation itself starts from nothing.
void startedOnce(const TempProgramFolder& folder);

} // namespace testing_support
