#pragma once

namespace platform::ui {

// Qt's own texts in Portuguese (Brazil): the standard buttons ("Sim", "Não", "Cancelar"), the
// file and print dialogs and the context menus of the text fields. Each program with windows
// calls it once, after creating its QApplication. False when the installation lacks Qt's
// translations (the texts stay as Qt has them).
bool installPortugueseTranslations();

} // namespace platform::ui
