/*
 * Turns the import's progress texts into a wait panel: the first text shows it, later texts update
 * it, and an empty text hides it.
 */
#include "exchange/load/ImportWaitPanel.h"

#include "platform/ui/WaitPanel.h"

#include <memory>

namespace exchange {

ImportProgress importProgressOn(platform::ui::WaitPanel& panel)
{
    // Copies of the returned function share this flag. The panel is captured by reference, so it
    // must outlive every copy.
    auto shown = std::make_shared<bool>(false);
    return [&panel, shown](const QString& text) {
        if (text.isEmpty()) {
            if (*shown)
                panel.hide();
            *shown = false;
        } else if (!*shown) {
            panel.show(QStringLiteral("IMPORTAÇÃO DE DADOS"), text);
            *shown = true;
        } else {
            panel.setText(text);
        }
    };
}

} // namespace exchange
