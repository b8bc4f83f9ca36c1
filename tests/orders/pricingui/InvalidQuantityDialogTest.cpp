#include "orders/pricingui/InvalidQuantityDialog.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orders::pricing;

TEST(InvalidQuantityDialog, showsTheProductTheReasonAndTheTypedQuantity)
{
    core::TDiretivas d = core::defaultDirectives();
    d.REGRA_QTDE_MULT = "S";
    d.REGRA_LIMITE_PROD_VENDA = "N";
    QuantityCheck check;
    check.quantity = 30;
    check.multiple = 12;
    check.code = "4711";
    check.description = "  SORO FISIOLOGICO  ";
    const auto refusal = checkQuantityRules(check, d);
    ASSERT_TRUE(refusal);

    InvalidQuantityDialog dialog(*refusal);
    EXPECT_EQ(dialog.windowTitle(), "Quantidade inválida!");
    EXPECT_EQ(dialog.size(), QSize(600, 210));
    EXPECT_EQ(dialog.productLabel()->text(), "Produto \"4711 - SORO FISIOLOGICO\"");
    EXPECT_TRUE(dialog.productLabel()->font().bold());
    EXPECT_EQ(dialog.productLabel()->height(), 18); // Trunc(210 x 0.09)
    EXPECT_EQ(dialog.messageLabel()->height(), 174); // Trunc(210 x 0.83)
    EXPECT_TRUE(dialog.messageLabel()->wordWrap());
    EXPECT_TRUE(dialog.messageLabel()->text().contains("\"12\" ou \"24\" ou \"36\" ou \"48\""));
    EXPECT_FALSE(dialog.messageLabel()->text().contains('\r'));
    EXPECT_EQ(dialog.typedLabel()->text(), "Quantidade digitada: \"30\"");
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
