#pragma once

#include "exchange/load/JsonDataImport.h"

namespace platform::ui {
class WaitPanel;
}

namespace exchange {

// The import's progress on the wait panel: shown with the title "IMPORTAÇÃO DE DADOS" at the
// first text, its text line following the import, hidden when the import is over.
ImportProgress importProgressOn(platform::ui::WaitPanel& panel);

} // namespace exchange
