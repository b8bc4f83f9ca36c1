#pragma once

#include "platform/ui/Dialogs.h"

namespace platform::ui {

// The dialogs the user sees: Qt message boxes over the active window.
class QtDialogs : public Dialogs
{
public:
    Answer show(const Message& message) override;
    Answer show(const ButtonDialog& dialog) override;
};

} // namespace platform::ui
