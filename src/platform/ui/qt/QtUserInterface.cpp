#include "platform/ui/qt/QtUserInterface.h"

#include "platform/ui/qt/TFRMALERTA.h"

namespace platform::ui {

void WindowWaitPanel::show(const QString& title, const QString& text)
{
    TFRMALERTA::instance().showStep(title, text);
}

void WindowWaitPanel::setText(const QString& text)
{
    TFRMALERTA::instance().setText(text);
}

void WindowWaitPanel::hide()
{
    TFRMALERTA::instance().hide();
}

QtUserInterface::QtUserInterface() : m_dialogsScope(m_dialogs), m_waitPanelScope(m_waitPanel) {}

} // namespace platform::ui
