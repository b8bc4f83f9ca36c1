#pragma once

#include <QObject>

namespace platform::ui {

// Enter (or the keypad's Enter) on a focused push or tool button presses it, in every window of
// the program, as Space does: order takers confirm "Consulta", "Sair" and a dialog's buttons with
// Enter, as on the workstations they come from. Qt alone gives Enter to a dialog's default button,
// whichever button has the focus, and to no button at all outside dialogs. Each program's main
// keeps one for its whole run; it watches the application's key presses until it is destroyed.
class EnterPressesButton : public QObject
{
public:
    EnterPressesButton();
    ~EnterPressesButton() override;
    EnterPressesButton(const EnterPressesButton&) = delete;
    EnterPressesButton& operator=(const EnterPressesButton&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform::ui
