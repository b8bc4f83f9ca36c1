/*
 * Checks the zoom, fit, zoom-list, label and navigation rules of PreviewRules as plain functions,
 * with no widget or printer involved. The mouse-zoom cases pin down where each step stops. The fit
 * cases trace page sizes through the screen and page resolutions. The zoom-list indexes checked
 * here are the ones TPreviewFormTest selects in the real zoom box.
 */
#include "core/preview/PreviewRules.h"

#include <gtest/gtest.h>

using core::PreviewRules;

namespace {

TEST(PreviewRulesTest, MouseZoomStopsAtItsLimits)
{
    // zoomIn multiplies by 1.5 only while the factor is below 20: 19.9 still grows to 29.85, but
    // 20.0 and 29.85 come back unchanged.
    EXPECT_DOUBLE_EQ(PreviewRules::zoomIn(1.0), 1.5);
    EXPECT_DOUBLE_EQ(PreviewRules::zoomIn(19.9), 19.9 * 1.5);
    EXPECT_DOUBLE_EQ(PreviewRules::zoomIn(20.0), 20.0);
    EXPECT_DOUBLE_EQ(PreviewRules::zoomIn(29.85), 29.85);
    // zoomOut divides by 1.5 only above 0.1: 1.5 becomes 1.0, while 0.1 and 0.05 stay as they are.
    EXPECT_DOUBLE_EQ(PreviewRules::zoomOut(1.5), 1.0);
    EXPECT_DOUBLE_EQ(PreviewRules::zoomOut(0.1), 0.1);
    EXPECT_DOUBLE_EQ(PreviewRules::zoomOut(0.05), 0.05);
    // Clicking on and on never leaves the range by more than one step.
    double f = 1;
    for (int i = 0; i < 100; ++i)
        f = PreviewRules::zoomIn(f);
    // The highest reachable factor is just under 20 × 1.5, so it stays below 30.
    EXPECT_LT(f, 30.0);
    for (int i = 0; i < 200; ++i)
        f = PreviewRules::zoomOut(f);
    // The lowest is just over 0.1 / 1.5 ≈ 0.0667.
    EXPECT_GT(f, 0.066);
}

TEST(PreviewRulesTest, FitsAndListEntries)
{
    // An A4 page of 96 pixels per inch (794 x 1123) on a 96 dpi screen.
    EXPECT_NEAR(PreviewRules::fitPage(1123 + 20, 96, 1123, 96), 1.0, 1e-9);
    // 20 pixels of the view go to margins: 417 − 20 leaves 397, half of the 794-pixel width.
    EXPECT_NEAR(PreviewRules::fitWidth(397 + 20, 96, 794, 96), 0.5, 1e-9);
    // 6.25 is 600 / 96, so this is the same A4 height at 600 dpi. The 561 usable pixels are about
    // half of 1123.
    EXPECT_NEAR(PreviewRules::fitPage(561 + 20, 96, 1123 * 6.25, 600), 0.5, 1e-3);
    const QSizeF page = PreviewRules::pageOnScreen(2.0, 96, QSizeF(794, 1123), 96);
    EXPECT_NEAR(page.width(), 1588, 1e-9);
    EXPECT_DOUBLE_EQ(PreviewRules::listFactor(3), 0.25);
    EXPECT_DOUBLE_EQ(PreviewRules::listFactor(6), 1.0);
    EXPECT_DOUBLE_EQ(PreviewRules::listFactor(11), 4.0);
    // Index 2 gives no factor. It is the entry the form selects as "Personalizado" after a mouse
    // zoom.
    EXPECT_DOUBLE_EQ(PreviewRules::listFactor(2), 0.0);
}

TEST(PreviewRulesTest, LabelsAndNavigation)
{
    EXPECT_EQ(PreviewRules::pageLabel(0, 5), QStringLiteral("Página 1 de 5"));
    EXPECT_EQ(PreviewRules::zoomLabel(1.5), QStringLiteral("150%"));
    // 1012.5% rounds to 1013, grouped with a dot.
    EXPECT_EQ(PreviewRules::zoomLabel(10.125), QStringLiteral("1.013%"));
    struct Case { int current, count; bool next, previous, number; };
    // Columns are current page, page count and the expected next, previous and page-number states.
    // A single page disables all three, and each end of three pages disables one button.
    for (const Case c : {Case{0, 1, false, false, false}, Case{0, 3, true, false, true}, Case{1, 3, true, true, true}, Case{2, 3, false, true, true}}) {
        const auto nav = PreviewRules::navigation(c.current, c.count);
        EXPECT_EQ(nav.next, c.next) << c.current << "/" << c.count;
        EXPECT_EQ(nav.previous, c.previous) << c.current << "/" << c.count;
        EXPECT_EQ(nav.pageNumber, c.number) << c.current << "/" << c.count;
    }
}

} // namespace
