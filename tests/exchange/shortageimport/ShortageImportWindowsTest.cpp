/*
 * Tests the shortage import's two windows. TFrmImportaFaltas takes a function that supplies the
 * branch items and returns the chosen options from ask(). Tfrmresultimport shows a list of
 * ImportedOrder in a grid. Clicks are queued with QTimer::singleShot before each modal call so
 * that they run inside its event loop.
 */
#include "exchange/windows/TFrmImportaFaltas.h"
#include "exchange/windows/Tfrmresultimport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using exchange::ShortageImportOptions;

TEST(TFrmImportaFaltas, ListsEachBranchOnceAndPassesTheTypedConditionOnlyWhenChosen)
{
    exchange::TFrmImportaFaltas dialog([] { return QStringList{"1 - MATRIZ", "12 - FILIAL NORTE"}; });
    dialog.FormShow();
    // A second FormShow must not add the branch items again, so the count stays 2.
    dialog.FormShow();
    EXPECT_EQ(dialog.JvCEMPRESA()->count(), 2);
    EXPECT_EQ(dialog.JvCEMPRESA()->currentText(), QStringLiteral("1 - MATRIZ"));
    EXPECT_TRUE(dialog.edfat()->isHidden());

    // Option 1 shows the condition field, and the typed "9" is passed on.
    dialog.rgfaturamento()->button(1)->click();
    EXPECT_FALSE(dialog.edfat()->isHidden());
    dialog.edfat()->setText("9");
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.JvCEMPRESA()->setCurrentIndex(1);
        dialog.findChild<QPushButton*>("Button1")->click();
    });
    auto options = dialog.ask();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->condition, QStringLiteral("9"));
    EXPECT_EQ(options->branchItem, QStringLiteral("12 - FILIAL NORTE"));
    // branchCode is the text before " - " of the chosen item.
    EXPECT_EQ(options->branchCode, QStringLiteral("12"));

    // Back on option 0, the condition comes out empty even though "9" is still typed.
    dialog.rgfaturamento()->button(0)->click();
    EXPECT_TRUE(dialog.edfat()->isHidden());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button1")->click(); });
    options = dialog.ask();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->condition, QString());
    EXPECT_EQ(options->branchCode, QStringLiteral("1"));

    // Button2 cancels, and ask gives no options.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button2")->click(); });
    EXPECT_FALSE(dialog.ask());
}

TEST(Tfrmresultimport, ListsTheImportedOrders)
{
    exchange::Tfrmresultimport window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pedidos Importados"));
    QTimer::singleShot(0, &window, [&window] { window.findChild<QPushButton*>("Button2")->click(); });
    // showModal blocks until the queued Button2 click closes the window; the model stays readable
    // afterwards.
    window.showModal({{"00000021", 1, 55, 2, "A-1"}, {"00000022", 3, 55, 1, "A-3"}});
    const QAbstractItemModel* model = window.DBGrid1()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("00000022"));
    EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("A-1"));
}
