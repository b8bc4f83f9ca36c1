#pragma once

class QFileDialog;

namespace platform::ui {

// A file dialog of the program lists files with their dates as every date of the program is
// written (DD/MM/YYYY HH:MM), never in the machine's language and order, and is always the
// program's own dialog (the desktop's would follow the machine's settings).
void usePortugueseDates(QFileDialog& dialog);

} // namespace platform::ui
