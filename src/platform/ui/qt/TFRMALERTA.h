#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

namespace platform::ui {

// The wait window shown during long imports: a borderless box with a title line (Panel1) and a
// text line (Panel2). It has no behaviour of its own; it is created on first use and kept for
// the rest of the program's life.
class TFRMALERTA : public QWidget
{
    Q_OBJECT

public:
    static TFRMALERTA& instance();

    // Sets both lines, shows the window and paints it at once.
    void showStep(const QString& title, const QString& text);
    // Changes the text line and paints it at once (the caller's work blocks the event loop).
    void setText(const QString& text);
    // A green bar at the bottom of the text line, created on first use; dropProgress frees it.
    void setProgress(int position, int maximum);
    // A step of a long run: both the text line and the bar, painted at once only when the last
    // paint is PaintInterval old or the bar is full; otherwise the step is passed over (the
    // next step painted shows where the run is).
    void setProgressStep(const QString& text, int position, int maximum);
    void dropProgress();
    static constexpr qint64 PaintInterval = 200;   // milliseconds
    // The clock the steps' painting goes by, in milliseconds (tests turn it by hand).
    void setClock(std::function<qint64()> clock);

    QString title() const;
    QString text() const;

private:
    TFRMALERTA();
    void paintNow();
    void setBar(int position, int maximum);

    QFrame* m_bevel1;
    QLabel* m_panel1;
    QLabel* m_panel2;
    QProgressBar* m_progress = nullptr;
    std::function<qint64()> m_clock;
    qint64 m_paintedAt = 0;
};

} // namespace platform::ui
