#include "platform/ui/qt/EnterPressesButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace platform::ui {

EnterPressesButton::EnterPressesButton()
{
    qApp->installEventFilter(this);
}

EnterPressesButton::~EnterPressesButton()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter with Ctrl, Alt or Shift keeps whatever meaning the window gives it.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    // Check boxes and radio buttons keep Space alone, as they always did.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)))
        return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

} // namespace platform::ui
