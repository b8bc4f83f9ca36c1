#include "core/routines/ButtonDialog.h"

#include "platform/os/Paths.h"

#include <stdexcept>

namespace core {

using platform::ui::Answer;

Answer showButtonDialog(const QStringList& glyphNames, const QString& message, const QString& caption,
                        platform::ui::Icon dialogType, const QStringList& buttonCaptions, int defaultButton)
{
    if (buttonCaptions.isEmpty() || buttonCaptions.size() > 3)
        throw std::invalid_argument("A caixa de botões aceita de um a três botões.");
    platform::ui::ButtonDialog dialog;
    dialog.text = message;
    dialog.caption = caption;
    dialog.icon = dialogType;
    dialog.buttonCaptions = buttonCaptions;
    dialog.defaultButton = defaultButton;
    // Button i shows the i-th image when at least i names are given; the third only when
    // exactly three are.
    for (qsizetype i = 0; i < buttonCaptions.size(); ++i) {
        const bool hasGlyph = i < 2 ? glyphNames.size() > i : glyphNames.size() == 3;
        if (!hasGlyph)
            break;
        dialog.glyphFiles.append(platform::os::Paths::resolve(QStringLiteral("Icons\\") + glyphNames[i]));
    }
    return platform::ui::Dialogs::current().show(dialog);
}

} // namespace core
