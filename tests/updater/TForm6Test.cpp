// The updater's window: what it shows, and that the update runs once, after the window is up.

#include "updater/TForm6.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(TForm6Test, TheUpdateRunsOnceAfterTheWindowIsShownAndTheWindowClosesAfterIt)
{
    int runs = 0;
    bool visibleDuringUpdate = false;
    updater::TForm6* formPointer = nullptr;
    updater::TForm6 form([&] {
        ++runs;
        visibleDuringUpdate = formPointer->isVisible();
        formPointer->showStatus(QStringLiteral("Finalizando..."));
        // Shown again while the update runs (a window manager may do it): no second run.
        formPointer->hide();
        formPointer->show();
        QApplication::processEvents();
    });
    formPointer = &form;

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Atualizacao"));
    EXPECT_EQ(form.size(), QSize(434, 43));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Verificando versão..."));
    EXPECT_EQ(form.Label1->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(form.Label1->font().bold());

    form.show();
    // Not from inside show(): the window paints first.
    EXPECT_EQ(runs, 0);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(visibleDuringUpdate);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Finalizando..."));
    EXPECT_FALSE(form.isVisible());
}

} // namespace
