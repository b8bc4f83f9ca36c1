#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform::ui {

// Tells a window that the user is back on it because a modal window over it (a message box, a
// dialog) closed: the window's own activation step, which runs as that dialog goes, before the
// code that opened it goes on. Qt has no such moment of its own: the window manager gives the
// window its activation back later, or not at all without one, and a first showing or the
// return from another program is no return from a dialog. A dialog that closes over another
// dialog returns the user to that one, not to the window.
class ReturnFromDialog : public QObject
{
public:
    ReturnFromDialog(QWidget* window, std::function<void()> returned);
    ~ReturnFromDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_returned;
};

} // namespace platform::ui
