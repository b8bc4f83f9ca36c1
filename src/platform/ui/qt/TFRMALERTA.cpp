#include "platform/ui/qt/TFRMALERTA.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRegion>
#include <QScreen>

namespace platform::ui {

TFRMALERTA& TFRMALERTA::instance()
{
    static QPointer<TFRMALERTA> window;
    if (!window) {
        window = new TFRMALERTA;
        // Kept until the program ends; a top-level window must go before the application does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

TFRMALERTA::TFRMALERTA()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_bevel1(new QFrame(this))
    , m_panel1(new QLabel(this))
    , m_panel2(new QLabel(this))
{
    setObjectName(QStringLiteral("FRMALERTA"));
    setWindowTitle(QStringLiteral("FRMALERTA"));
    setAttribute(Qt::WA_TranslucentBackground);   // only the framed part is seen
    setFixedSize(454, 240);
    setFont(QFont(QStringLiteral("Tahoma")));

    m_bevel1->setObjectName(QStringLiteral("Bevel1"));
    m_bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_bevel1->setGeometry(0, 0, 454, 204);
    m_bevel1->setAutoFillBackground(true);
    // Only the framed part is seen: the rest of the window is cut out of it, so that nothing is
    // drawn there (without a compositor a transparent background shows black).
    setMask(QRegion(m_bevel1->geometry()));

    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setGeometry(1, 1, 452, 35);
    m_panel1->setAlignment(Qt::AlignCenter);
    m_panel1->setStyleSheet(QStringLiteral("background: #A6CAF0; font-weight: bold;"));

    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setGeometry(1, 36, 452, 166);
    m_panel2->setAlignment(Qt::AlignCenter);
    m_panel2->setWordWrap(true);
    m_panel2->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setClock([] {
        static QElapsedTimer since;
        if (!since.isValid())
            since.start();
        return since.elapsed();
    });
}

void TFRMALERTA::showStep(const QString& title, const QString& text)
{
    m_panel1->setText(title);
    m_panel2->setText(text);
    show();
    raise();
    paintNow();
}

void TFRMALERTA::setText(const QString& text)
{
    m_panel2->setText(text);
    paintNow();
}

void TFRMALERTA::setProgress(int position, int maximum)
{
    setBar(position, maximum);
    paintNow();
}

void TFRMALERTA::setProgressStep(const QString& text, int position, int maximum)
{
    // The text and the bar are changed only when they are painted: a bar repaints itself (and
    // the text line under it) at once whenever its value gains a pixel, and a new text lays the
    // word-wrapped line out again, for a step that nobody sees.
    if (position >= maximum || m_clock() - m_paintedAt >= PaintInterval) {
        m_panel2->setText(text);
        setBar(position, maximum);
        paintNow();
    }
}

void TFRMALERTA::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    m_paintedAt = m_clock();
}

void TFRMALERTA::setBar(int position, int maximum)
{
    if (!m_progress) {
        m_progress = new QProgressBar(m_panel2);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        // Margins 5 left and right, 10 below, 35 high; a smooth green bar.
        m_progress->setGeometry(5, m_panel2->height() - 10 - 35, m_panel2->width() - 10, 35);
        m_progress->setTextVisible(false);
        m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #008000; }"));
        m_progress->show();
    }
    m_progress->setRange(0, maximum);
    m_progress->setValue(position);
}

void TFRMALERTA::dropProgress()
{
    delete m_progress;
    m_progress = nullptr;
}

QString TFRMALERTA::title() const
{
    return m_panel1->text();
}

QString TFRMALERTA::text() const
{
    return m_panel2->text();
}

void TFRMALERTA::paintNow()
{
    m_paintedAt = m_clock();
    if (!isVisible())
        return;
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform::ui
