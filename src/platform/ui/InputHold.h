#pragma once

#include <QObject>

namespace platform::ui {

// While it lives, no window of the program takes the user's input: clicks, keys, the wheel,
// touch, shortcuts and a close asked for by the window system are dropped, for every window,
// also one opened meanwhile. Painting, timers and the program's own calls go on. For the time
// the program waits for another program that works on its files. Needs only Qt Core.
class InputHold : public QObject
{
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform::ui
