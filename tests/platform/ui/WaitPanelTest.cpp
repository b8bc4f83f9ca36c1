#include "platform/ui/WaitPanel.h"
#include "platform/ui/qt/QtUserInterface.h"
#include "platform/ui/qt/TFRMALERTA.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QRegion>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(WaitPanel, TheWindowIsCreatedOnceAndKept)
{
    TFRMALERTA& window = TFRMALERTA::instance();
    EXPECT_EQ(&TFRMALERTA::instance(), &window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(454, 240));
    EXPECT_EQ(window.objectName(), QStringLiteral("FRMALERTA"));

    // With the program's user interface installed its panel is this window.
    QtUserInterface ui;
    WaitPanel::current().show(QStringLiteral("IMPORTAÇÃO DE PEDIDOS"), QStringLiteral("Convertendo arquivos..."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.title(), QStringLiteral("IMPORTAÇÃO DE PEDIDOS"));
    EXPECT_EQ(window.text(), QStringLiteral("Convertendo arquivos..."));
    WaitPanel::current().hide();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(&TFRMALERTA::instance(), &window);
}

TEST(WaitPanel, ANewTextIsPaintedBeforeTheCallReturns)
{
    TFRMALERTA& window = TFRMALERTA::instance();
    window.showStep(QStringLiteral("Importando"), QStringLiteral("passo 1"));
    auto* panel2 = window.findChild<QLabel*>(QStringLiteral("Panel2"));
    ASSERT_TRUE(panel2);
    PaintCounter counter;
    panel2->installEventFilter(&counter);
    // No event loop runs between the steps of a long import: the paint must happen inside.
    window.setText(QStringLiteral("passo 2"));
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(panel2->text(), QStringLiteral("passo 2"));
    panel2->removeEventFilter(&counter);
    window.hide();
}

TEST(WaitPanel, RecordingPanelForTests)
{
    {
        RecordingWaitPanel panel;
        WaitPanel::current().show(QStringLiteral("IMPORTAÇÃO"), QStringLiteral("a"));
        WaitPanel::current().setText(QStringLiteral("b"));
        EXPECT_TRUE(panel.isVisible());
        WaitPanel::current().hide();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.title(), QStringLiteral("IMPORTAÇÃO"));
        EXPECT_EQ(panel.texts(), (QStringList{"a", "b"}));
    }
    EXPECT_EQ(&WaitPanel::current(), &WaitPanel::current());
    EXPECT_EQ(dynamic_cast<RecordingWaitPanel*>(&WaitPanel::current()), nullptr);
}

TEST(WaitPanel, TheProgressBarSitsAtTheBottomOfTheTextLineUntilThePanelIsHidden)
{
    QtUserInterface ui;
    TFRMALERTA& window = TFRMALERTA::instance();
    WaitPanel::current().show(QStringLiteral("IMPORTANDO DE \"pedido.xlsx\""), QString());
    WaitPanel::current().setProgress(3, 8);
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    ASSERT_TRUE(bar);
    auto* panel2 = window.findChild<QLabel*>(QStringLiteral("Panel2"));
    EXPECT_EQ(bar->parentWidget(), panel2);
    EXPECT_EQ(bar->geometry(), QRect(5, panel2->height() - 45, panel2->width() - 10, 35));
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(bar->maximum(), 8);
    WaitPanel::current().setProgress(8, 8);
    EXPECT_EQ(window.findChildren<QProgressBar*>().size(), 1);
    EXPECT_EQ(bar->value(), 8);
    WaitPanel::current().hide();
    EXPECT_FALSE(window.findChild<QProgressBar*>());
}

// Only the framed part of the wait window is seen: the rest of its area is cut out of the window,
// so no band of undrawn (black) background shows below it where nothing blends it away.
TEST(WaitPanel, OnlyTheFramedPartOfTheWindowIsSeen)
{
    QtUserInterface ui;
    TFRMALERTA& window = TFRMALERTA::instance();
    WaitPanel::current().show(QStringLiteral("IMPORTANDO"), QStringLiteral("Lendo..."));
    auto* bevel = window.findChild<QFrame*>(QStringLiteral("Bevel1"));
    ASSERT_TRUE(bevel);
    EXPECT_EQ(window.size(), QSize(454, 240));
    EXPECT_EQ(window.mask(), QRegion(bevel->geometry()));
    WaitPanel::current().hide();
}

// The steps of a long run (a row of an import each) are painted a few times a second, whatever the
// number of steps: each paint shows the step of its moment, and the last step is always painted.
// The clock is turned by hand, one tick per step.
TEST(WaitPanel, TheStepsOfALongRunArePaintedAFewTimesASecond)
{
    struct Case
    {
        int steps;
        qint64 msPerStep;
        int paintsAtMost;
        int paintsAtLeast;
    };
    const Case cases[] = {
        {2000, 1, 2000 / int(TFRMALERTA::PaintInterval) + 2, 2000 / int(TFRMALERTA::PaintInterval)}, // 10 steps a paint
        {20, 500, 20, 20},                                                                                // each one slow
    };
    QtUserInterface ui;
    TFRMALERTA& window = TFRMALERTA::instance();
    auto* panel2 = window.findChild<QLabel*>(QStringLiteral("Panel2"));
    ASSERT_TRUE(panel2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msPerStep);
        qint64 now = 0;
        window.setClock([&now] { return now; });
        WaitPanel::current().show(QStringLiteral("IMPORTANDO DE \"pedido.csv\""), QString());
        QStringList painted;
        struct Seen : QObject
        {
            QLabel* label;
            QStringList& texts;
            Seen(QLabel* l, QStringList& t) : label(l), texts(t) {}
            // One entry per step painted (a step's text may take several paint events).
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != label->text()))
                    texts << label->text();
                return false;
            }
        } seen(panel2, painted);
        panel2->installEventFilter(&seen);
        for (int step = 1; step <= c.steps; ++step) {
            now += c.msPerStep;
            WaitPanel::current().setProgressStep(QStringLiteral("PROCESSANDO: %1 de %2").arg(step).arg(c.steps), step, c.steps);
        }
        panel2->removeEventFilter(&seen);
        EXPECT_LE(painted.size(), c.paintsAtMost);
        EXPECT_GE(painted.size(), c.paintsAtLeast);
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_EQ(painted.last(), QStringLiteral("PROCESSANDO: %1 de %1").arg(c.steps));
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->value(), c.steps);
        WaitPanel::current().hide();
    }
    QElapsedTimer since;
    since.start();
    window.setClock([since] { return since.elapsed(); });
}
