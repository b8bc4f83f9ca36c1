#pragma once

#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>

namespace core {

// A message with one to three buttons of its own captions (one: OK; two: Yes and No; three:
// Yes, No and Cancel), each with the image of the same position from the Icons folder when
// given. Answers as the dialog's buttons do (OK 1, Cancel 2, Yes 6, No 7; closing is Cancel).
// Shown through the current dialogs, so tests script the answer. Other button counts throw
// std::invalid_argument.
platform::ui::Answer showButtonDialog(const QStringList& glyphNames, const QString& message,
                                      const QString& caption, platform::ui::Icon dialogType,
                                      const QStringList& buttonCaptions, int defaultButton);

} // namespace core
