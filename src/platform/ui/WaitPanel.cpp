#include "platform/ui/WaitPanel.h"

#include "platform/ui/TFRMALERTA.h"

#include <QApplication>
#include <QStringList>

namespace platform::ui {

namespace {

// Drives the one wait window of the program.
class WindowWaitPanel : public WaitPanel
{
public:
    void show(const QString& title, const QString& text) override { TFRMALERTA::instance().showStep(title, text); }
    void setText(const QString& text) override { TFRMALERTA::instance().setText(text); }
    void hide() override { TFRMALERTA::instance().hide(); }
};

// A program without widgets has no panel to show.
class NoWaitPanel : public WaitPanel
{
public:
    void show(const QString&, const QString&) override {}
    void setText(const QString&) override {}
    void hide() override {}
};

} // namespace

WaitPanel*& WaitPanel::installed()
{
    static WaitPanel* panel = nullptr;
    return panel;
}

WaitPanel& WaitPanel::current()
{
    if (installed())
        return *installed();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        static WindowWaitPanel window;
        return window;
    }
    static NoWaitPanel none;
    return none;
}

WaitPanelScope::WaitPanelScope(WaitPanel& panel) : m_previous(WaitPanel::installed())
{
    WaitPanel::installed() = &panel;
}

WaitPanelScope::~WaitPanelScope()
{
    WaitPanel::installed() = m_previous;
}

void RecordingWaitPanel::show(const QString& title, const QString& text)
{
    m_visible = true;
    m_title = title;
    m_texts.append(text);
}

void RecordingWaitPanel::setText(const QString& text)
{
    m_texts.append(text);
}

} // namespace platform::ui
