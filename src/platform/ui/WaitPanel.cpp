/*
 * Keeps one process-wide pointer to the installed wait panel; each WaitPanelScope sets it and then
 * restores it. current() falls back to a panel that shows nothing, and RecordingWaitPanel keeps
 * its title and text lines instead of painting them.
 */
#include "platform/ui/WaitPanel.h"

#include <QStringList>

namespace platform::ui {

namespace {

// Where no panel is installed (command-line tools, tests) there is nothing to show.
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
    static NoWaitPanel none;
    return none;
}

WaitPanelScope::WaitPanelScope(WaitPanel& panel) : m_previous(WaitPanel::installed())
{
    WaitPanel::installed() = &panel;
}

WaitPanelScope::~WaitPanelScope()
{
    // Scopes must end in the reverse order they began, or an older panel is put back over a newer
    // one.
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
