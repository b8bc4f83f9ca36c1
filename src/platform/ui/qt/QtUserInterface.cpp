/*
 * Passes each wait-panel call on to the single TFRMALERTA window, which instance() creates on
 * first use. The constructor makes the Qt dialogs and this panel the current ones through their
 * scopes.
 */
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

void WindowWaitPanel::setProgress(int position, int maximum)
{
    TFRMALERTA::instance().setProgress(position, maximum);
}

void WindowWaitPanel::setProgressStep(const QString& text, int position, int maximum)
{
    TFRMALERTA::instance().setProgressStep(text, position, maximum);
}

void WindowWaitPanel::hide()
{
    // The bar is freed before hiding, so the next show starts without a stale bar.
    TFRMALERTA::instance().dropProgress();
    TFRMALERTA::instance().hide();
}

// The scopes are declared after the objects they install, so they receive fully constructed
// objects and are destroyed before them.
QtUserInterface::QtUserInterface() : m_dialogsScope(m_dialogs), m_waitPanelScope(m_waitPanel) {}

} // namespace platform::ui
