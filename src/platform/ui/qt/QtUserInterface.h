#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitPanel.h"
#include "platform/ui/qt/QtDialogs.h"

namespace platform::ui {

// The wait panel the user sees: the one wait window TFRMALERTA.
class WindowWaitPanel : public WaitPanel
{
public:
    void show(const QString& title, const QString& text) override;
    void setText(const QString& text) override;
    void setProgress(int position, int maximum) override;
    void setProgressStep(const QString& text, int position, int maximum) override;
    void hide() override;
};

// What a program with windows installs in its main, after the QApplication: Qt dialogs and the
// wait window become the current Dialogs and WaitPanel for the lifetime of this object. Without
// it (command-line tools, tests) messages are logged and the wait panel shows nothing.
class QtUserInterface
{
public:
    QtUserInterface();
    QtUserInterface(const QtUserInterface&) = delete;
    QtUserInterface& operator=(const QtUserInterface&) = delete;

private:
    QtDialogs m_dialogs;
    WindowWaitPanel m_waitPanel;
    DialogsScope m_dialogsScope;
    WaitPanelScope m_waitPanelScope;
};

} // namespace platform::ui
