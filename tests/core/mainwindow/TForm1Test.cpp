/*
 * Tests the main window TForm1. Closing it, from its Sair button or from outside, must hide every
 * other top-level window, including a dialog running its own exec loop. Other tests check the nine
 * buttons' captions and enabled states. EnableMainButtons must toggle only wired buttons and leave
 * btnVago alone. The top bar sizes must follow the width, a reactivation must restore a minimized
 * window, and an exception from a wired action must be shown in a dialog while the button stays
 * usable.
 */
#include "core/mainwindow/TForm1.h"

#include "core/mainwindow/MainWindowLayout.h"
#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

using core::TForm1;
using core::TopBarSizes;

namespace {

// Quitting ends the program: every other window closes with the main window ("Sair" with the
// order manager open), and a window running its own loop (the order window, a print preview)
// when the main window is closed from outside (the end of the session) lets go of it.
TEST(TForm1Test, EveryOtherWindowClosesWithTheMainWindow)
{
    {
        TForm1 form;
        form.show();
        // A plain top-level widget stands for another open window.
        QWidget manager;
        manager.show();
        QTest::mouseClick(form.btnSair(), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(manager.isVisible());
    }
    TForm1 form;
    form.show();
    QWidget manager;
    manager.show();
    QDialog orderWindow;
    // Posted to run once exec below has started the dialog's loop, so the close happens while that
    // loop is running.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    // Only a fault lets this one fire.
    QTimer::singleShot(10000, &orderWindow, [&orderWindow] {
        ADD_FAILURE() << "the order window stayed open";
        orderWindow.reject();
    });
    // exec returns only once the dialog is closed, which closing the form must cause.
    orderWindow.exec();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(manager.isVisible());
    EXPECT_FALSE(orderWindow.isVisible());
}

TEST(TForm1Test, NineButtonsInTheirCellsAndOnlyWiredOnesEnabled)
{
    TForm1 form;
    const QList<std::pair<QToolButton*, QString>> buttons{
        {form.btnCriarPedidos(), QStringLiteral("  &Criar Pedido")},
        {form.btnConectar(), QStringLiteral("  C&onectar")},
        {form.btnConfig(), QStringLiteral(" Co&nfiguração")},
        {form.btnGerenciaPedidos(), QStringLiteral(" &Gerenciar pedidos")},
        {form.btnTitulos(), QStringLiteral(" &Titulos")},
        {form.btnVago(), QStringLiteral("Vago")},
        {form.btnRelatorios(), QStringLiteral("  &Relatórios")},
        {form.btnUtilitarios(), QStringLiteral("  &Utilitarios")},
        {form.btnSair(), QStringLiteral("  &Sair")},
    };
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->text(), caption);
    EXPECT_FALSE(form.btnCriarPedidos()->isEnabled());
    EXPECT_FALSE(form.btnVago()->isEnabled());
    EXPECT_TRUE(form.btnSair()->isEnabled());
    EXPECT_TRUE(form.btnUtilitarios()->isEnabled());
    EXPECT_FALSE(form.menuItem(QStringLiteral("Clientes1"))->isEnabled());
    EXPECT_FALSE(form.menuItem(QStringLiteral("GerarDicionario3"))->isVisible());
    EXPECT_FALSE(form.menuItem(QStringLiteral("Produtos1"))->isVisible());
}

TEST(TForm1Test, EnableMainButtonsLeavesTheSpareButtonAndUnwiredButtonsAlone)
{
    TForm1 form;
    // Once wired, btnConectar is switched by EnableMainButtons; btnCriarPedidos is never wired and
    // stays off when the buttons are enabled.
    form.wire(form.btnConectar(), [] {});
    // btnVago is turned on by hand to show that disabling the buttons leaves it as it is.
    form.btnVago()->setEnabled(true);

    TForm1::EnableMainButtons(form.GridPanel2(), false);
    EXPECT_FALSE(form.btnConectar()->isEnabled());
    EXPECT_FALSE(form.btnSair()->isEnabled());
    EXPECT_TRUE(form.btnVago()->isEnabled());

    TForm1::EnableMainButtons(form.GridPanel2(), true);
    EXPECT_TRUE(form.btnConectar()->isEnabled());
    EXPECT_TRUE(form.btnSair()->isEnabled());
    EXPECT_FALSE(form.btnCriarPedidos()->isEnabled());
}

TEST(TForm1Test, TheTopBarFollowsTheWidthFromItsDesignedHeight)
{
    TForm1 form;
    // The form is resized before it is shown; the layout is checked only after show.
    form.resize(1000, 700);
    form.resize(1001, 600);
    const TopBarSizes sizes = TopBarSizes::forWidth(TopBarSizes::DesignedPanel1Height, 1001);
    EXPECT_EQ(sizes.panel1Height, 115);
    EXPECT_EQ(sizes.gridPanel2Width, 300);
    EXPECT_EQ(sizes.panel2Width, 200);
    form.show();
    // After show and a resize at the same size, the top bar's parent takes panel1Height and the
    // grid takes gridPanel2Width.
    form.resize(1001, 600);
    EXPECT_EQ(form.GridPanel2()->parentWidget()->height(), 115);
    EXPECT_EQ(form.GridPanel2()->width(), 300);
}

TEST(TForm1Test, AReactivationRestoresAMinimizedWindow)
{
    TForm1 form;
    form.showMinimized();
    ASSERT_TRUE(form.isMinimized());
    form.HandleReactivateMessage();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
}

TEST(TForm1Test, AFailingActionIsReportedAndTheWindowGoesOn)
{
    // Records the texts of the dialogs shown while it exists, so the report can be checked without
    // a visible window.
    platform::ui::ScriptedDialogs dialogs;
    TForm1 form;
    form.wire(form.btnTitulos(), [] { throw std::runtime_error("relatório indisponível"); });
    form.btnTitulos()->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("relatório indisponível")));
    EXPECT_TRUE(form.btnTitulos()->isEnabled());
}

} // namespace

TEST(WindowColour, AWindowsColourValueAsAQColor)
{
    // The text digits come back in the order written: 0A as red, 0B as green, 0C as blue.
    EXPECT_EQ(core::toQColor(12639424), QColor(192, 220, 192));
    EXPECT_EQ(core::toQColor(core::colorFromText(QStringLiteral("0A0B0C"))), QColor(0x0A, 0x0B, 0x0C));
}
