#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace platform::ui {

// The panel that tells the user what a long step (an import, a conversion) is doing. Work code
// talks to the current WaitPanel: a program's main installs the window TFRMALERTA (platform/ui/qt
// QtUserInterface), tests install a RecordingWaitPanel.
class WaitPanel
{
public:
    virtual ~WaitPanel() = default;
    // Shows the panel with a title line and a text line, painted before the call returns.
    virtual void show(const QString& title, const QString& text) = 0;
    // The text line of the next step, painted before the call returns.
    virtual void setText(const QString& text) = 0;
    // A progress bar at the bottom of the text line, at `position` of 0..maximum; it goes away
    // when the panel is hidden. Panels without one ignore it.
    virtual void setProgress(int position, int maximum) { (void)position; (void)maximum; }
    // One step of a run of many (a row of an import): its text line and the bar's position
    // together. A panel may leave the painting of a step for later when it painted a moment ago
    // (a few times a second is all the eye follows, and painting every row of a long run costs
    // more than the rows); the last step of the run is always painted before the call returns.
    virtual void setProgressStep(const QString& text, int position, int maximum)
    {
        setText(text);
        setProgress(position, maximum);
    }
    virtual void hide() = 0;

    // The installed panel; without one, a panel that shows nothing.
    static WaitPanel& current();

private:
    friend class WaitPanelScope;
    static WaitPanel*& installed();
};

// Installs a panel for the lifetime of the scope, then restores the previous one.
class WaitPanelScope
{
public:
    explicit WaitPanelScope(WaitPanel& panel);
    ~WaitPanelScope();
    WaitPanelScope(const WaitPanelScope&) = delete;
    WaitPanelScope& operator=(const WaitPanelScope&) = delete;

private:
    WaitPanel* m_previous;
};

// For tests: installs itself for its lifetime and records what the panel would have shown.
class RecordingWaitPanel : public WaitPanel
{
public:
    RecordingWaitPanel() : m_scope(*this) {}
    void show(const QString& title, const QString& text) override;
    void setText(const QString& text) override;
    void setProgress(int position, int maximum) override { m_progress = {position, maximum}; }
    void hide() override { m_visible = false; m_progress = {-1, -1}; }

    bool isVisible() const { return m_visible; }
    QString title() const { return m_title; }
    // Every text line shown, in order.
    const QStringList& texts() const { return m_texts; }
    // The progress bar's position and maximum ({-1, -1} without a bar).
    std::pair<int, int> progress() const { return m_progress; }

private:
    WaitPanelScope m_scope;
    bool m_visible = false;
    QString m_title;
    QStringList m_texts;
    std::pair<int, int> m_progress{-1, -1};
};

} // namespace platform::ui
