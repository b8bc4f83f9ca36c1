/*
 * Holds back the user's input to every window while an InputHold lives, by filtering all of the
 * application's events before any window gets them. The constructor installs the filter on the
 * application object and the destructor removes it, so the hold lasts exactly as long as the
 * object.
 */
#include "platform/ui/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform::ui {

InputHold::InputHold()
{
    // Without an application instance, no filter is installed and nothing is held.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

InputHold::~InputHold()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
        event->ignore();
        // Returning true drops the event before any window receives it.
        return true;
    case QEvent::Close:
        // The program's own closes (the end of the session) go through.
        if (event->spontaneous()) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::ui
