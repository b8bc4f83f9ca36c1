/*
 * Checks that the invalid-quantity dialog built from a refusal of checkQuantityRules shows the
 * product, the reason and the typed quantity, and that the dialog fits its fixed screen size. The
 * first test reads each label's text and attributes. The second test builds one refusal for each
 * of the three reasons, shows the dialog and lets the layout run. It then checks on the screen
 * that no label is cut, leaves the dialog or covers the OK button.
 */
#include "orders/pricingui/InvalidQuantityDialog.h"

#include "support/TextsWhole.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orders::pricing;

TEST(InvalidQuantityDialog, showsTheProductTheReasonAndTheTypedQuantity)
{
    core::TDiretivas d = core::defaultDirectives();
    // With the limit rule at "N" the refusal comes from the multiple rule, the same setup as the
    // "multiple" case below: 30 is not a multiple of 12.
    d.REGRA_QTDE_MULT = "S";
    d.REGRA_LIMITE_PROD_VENDA = "N";
    QuantityCheck check;
    check.quantity = 30;
    check.multiple = 12;
    check.code = "4711";
    // The padding is there on purpose: the product label is expected without it, so the dialog
    // must trim the description.
    check.description = "  SORO FISIOLOGICO  ";
    const auto refusal = checkQuantityRules(check, d);
    ASSERT_TRUE(refusal);

    InvalidQuantityDialog dialog(*refusal);
    EXPECT_EQ(dialog.windowTitle(), "Quantidade inválida!");
    EXPECT_EQ(dialog.size(), QSize(600, 210));
    EXPECT_EQ(dialog.productLabel()->text(), "Produto \"4711 - SORO FISIOLOGICO\"");
    EXPECT_TRUE(dialog.productLabel()->font().bold());
    EXPECT_GE(dialog.productLabel()->minimumHeight(), 18); // Trunc(210 x 0.09), or the type's height
    EXPECT_TRUE(dialog.messageLabel()->wordWrap());
    // The multiples of 12 the message offers, up to 48.
    EXPECT_TRUE(dialog.messageLabel()->text().contains("\"12\" ou \"24\" ou \"36\" ou \"48\""));
    // The message must carry no '\r' line breaks, so the word-wrapped label controls where lines
    // break.
    EXPECT_FALSE(dialog.messageLabel()->text().contains('\r'));
    EXPECT_EQ(dialog.typedLabel()->text(), "Quantidade digitada: \"30\"");
    // The ampersand makes the O the button's keyboard mnemonic in Qt.
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// At the order takers' screen each of the three reasons shows whole: the product, every line of
// the message, the typed quantity and the button, none over another.
TEST(InvalidQuantityDialog, EveryReasonShowsWholeAtTheScreensSize)
{
    struct Reason
    {
        const char* name;
        const char* limitRule;
        int maximum;
    };
    // The limit rules "S" and "R" with a maximum of 10 give the two limit reasons; "N" with no
    // maximum leaves only the multiple reason.
    const Reason reasons[] = {{"fixed limit", "S", 10}, {"relative limit", "R", 10}, {"multiple", "N", 0}};
    for (const Reason& reason : reasons) {
        SCOPED_TRACE(reason.name);
        core::TDiretivas d = core::defaultDirectives();
        d.REGRA_QTDE_MULT = "S";
        d.REGRA_LIMITE_PROD_VENDA = reason.limitRule;
        QuantityCheck check;
        check.quantity = 30;
        check.maximum = reason.maximum;
        check.multiple = 12;
        check.code = "4711";
        check.description = "SORO FISIOLOGICO 0,9% SISTEMA FECHADO 500 ML";
        // The order minimum is set so each refusal message has every value it may show.
        check.orderMinimum = platform::os::Money::fromInteger(100);
        const auto refusal = checkQuantityRules(check, d);
        ASSERT_TRUE(refusal);
        InvalidQuantityDialog dialog(*refusal);
        dialog.show();
        // Layout and geometry only settle once the show events are processed; without this the
        // sizes read below would still be the ones from before the dialog was shown.
        QApplication::processEvents();
        EXPECT_EQ(dialog.width(), 600);
        EXPECT_GE(dialog.height(), 210);
        const QRect inside = dialog.rect();
        const QRect button = dialog.okButton()->geometry();
        for (QLabel* label : {dialog.productLabel(), dialog.messageLabel(), dialog.typedLabel()}) {
            // cutLabelText lists the lines that do not fit; they are joined into the failure
            // message so a failure shows what was cut.
            EXPECT_TRUE(testing_support::cutLabelText(label).isEmpty())
                << testing_support::cutLabelText(label).join(u'\n').toStdString();
            // Labels may sit inside nested layouts, so each origin is mapped into dialog
            // coordinates before it is compared with the dialog's rect.
            const QRect place(label->mapTo(&dialog, QPoint(0, 0)), label->size());
            EXPECT_TRUE(inside.contains(place)) << label->text().toStdString();
            EXPECT_FALSE(place.intersects(QRect(dialog.okButton()->mapTo(&dialog, QPoint(0, 0)), button.size())))
                << label->text().toStdString();
        }
        EXPECT_TRUE(inside.contains(QRect(dialog.okButton()->mapTo(&dialog, QPoint(0, 0)), button.size())));
        // When the variable is set, one image is saved per reason, with the limit rule in the
        // name: "shot.png" becomes "shot-S.png", "shot-R.png" and "shot-N.png".
        if (const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT"); !target.isEmpty())
            dialog.grab().save(QString(target).replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(reason.limitRule)));
    }
}
