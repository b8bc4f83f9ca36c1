// The order window's small dialogs as the user reaches them: the help on F1, the customer search
// on Ctrl+F in the customer field and the supplier search of the "Fornecedor" filter.

#include "TFrmPedidosFixture.h"

#include "orders/productsui/TFrmPesquisaForn.h"

#include <QRadioButton>

#include "support/TextsWhole.h"

#include <functional>
#include <memory>

namespace {

// Runs `step` on the modal dialog of type T once it shows (the test's part while it runs).
template <typename T>
void whenShown(std::function<void(T&)> step)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, step] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(window); dialog && dialog->isVisible()) {
                step(*dialog);
                return;
            }
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

TEST_F(TFrmPedidosTest, F1ShowsTheHelpWhichOnlyEnterOrItsCloseBoxCloses)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    bool afterEscape = false, afterEnter = true;
    QString title;
    whenShown<orders::TfrmAjuda>([&](orders::TfrmAjuda& help) {
        title = help.windowTitle();
        QTest::keyClick(&help, Qt::Key_Escape);
        afterEscape = help.isVisible();
        QTest::keyClick(&help, Qt::Key_Return);
        afterEnter = help.isVisible();
        if (help.isVisible())
            help.reject();
    });
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(title, QStringLiteral("Ajuda"));
    EXPECT_TRUE(afterEscape);
    EXPECT_FALSE(afterEnter);
}

TEST_F(TFrmPedidosTest, CtrlFInTheCustomerFieldSearchesUnderItAndChoosesTheCustomer)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    // A narrow window: the field is narrower than the dialog's own width.
    w->resize(760, 700);
    settle();
    orders::HeaderLookup* customer = w->lookup(HeaderRow::Customer);
    ASSERT_LT(customer->width(), 503);
    const QString code = f.scalar("SELECT FIRST 1 COD_CLI FROM CLIENTE ORDER BY COD_CLI DESCENDING");
    const QString name = f.scalar("SELECT RAZAO FROM CLIENTE WHERE COD_CLI = " + code);
    QPoint placed;
    int width = -1;
    QStringList asked;
    bool stayedOpen = false;
    whenShown<orders::TFrmPesquisa>([&](orders::TFrmPesquisa& search) {
        placed = search.frameGeometry().topLeft();
        width = search.width();
        // Nothing found: the question, No keeps the dialog.
        search.rbtTp2()->click();
        QTest::keyClicks(search.edtPesq(), "ZZZZZZZZ");
        dialogs.answer(platform::ui::Answer::No);
        QTest::keyClick(search.edtPesq(), Qt::Key_Return);
        QTest::keyClick(search.dbgListaPesq(), Qt::Key_Return);
        asked = dialogs.texts();
        stayedOpen = search.isVisible();
        // The customer's code, then Enter into the list and Enter on it.
        search.edtPesq()->clear();
        QTest::keyClicks(search.edtPesq(), code);
        QTest::keyClick(search.edtPesq(), Qt::Key_Return);
        QTest::keyClick(search.dbgListaPesq(), Qt::Key_Return);
        if (search.isVisible())
            search.reject();
    });
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_EQ(width, customer->width());
    EXPECT_EQ(placed, customer->mapToGlobal(QPoint(0, customer->height() + 1)));
    EXPECT_EQ(asked, QStringList{"Nenhum cliente foi filtrado!\rDeseja fechar a tela de pesquisa?"});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(w->session().rowValue(HeaderRow::Customer), std::optional<int>(code.toInt())) << name.toStdString();
}

// At 1366 x 768 the customer search under the customer field shows the codes and the tax
// numbers whole (CPF and CNPJ with their punctuation); the name takes the width left.
TEST_F(TFrmPedidosTest, AtTheScreensSizeTheCustomerSearchShowsCodesAndTaxNumbersWhole)
{
    f.exec("UPDATE CLIENTE SET CPF_CNPJ = '12.345.678/0001-90' WHERE COD_CLI = (SELECT MIN(COD_CLI) FROM CLIENTE)");
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->resize(1366, 768);
    settle();
    orders::HeaderLookup* customer = w->lookup(HeaderRow::Customer);
    QStringList cut{QStringLiteral("not shown")};
    whenShown<orders::TFrmPesquisa>([&cut](orders::TFrmPesquisa& search) {
        QApplication::processEvents();
        cut.clear();
        for (const QString& text : testing_support::cutGridTexts(search.dbgListaPesq()))
            if (!text.contains(QStringLiteral("under \"Razão\"")))
                cut << text;
        if (const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT"); !target.isEmpty())
            search.grab().save(target);
        search.reject();
    });
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST_F(TFrmPedidosTest, TheSupplierFilterSearchesTheSuppliersAndLooksForTheChosenOnesProducts)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    fillHeaderFromTheKeyboard(*w);
    settle();
    QString offered;
    int listed = -1;
    whenShown<orders::TFrmPesquisaForn>([&](orders::TFrmPesquisaForn& search) {
        listed = search.dbgForn()->model()->rowCount();
        if (listed > 0)
            offered = search.dbgForn()->model()->index(0, 1).data().toString();
        QTest::keyClick(search.edConsulta(), Qt::Key_Return);
        QTest::keyClick(search.dbgForn(), Qt::Key_Return);
        if (search.isVisible())
            search.reject();
    });
    auto* supplier = w->findChild<QRadioButton*>(QStringLiteral("_chk2"));
    ASSERT_TRUE(supplier);
    QTest::mouseClick(supplier, Qt::LeftButton);
    settle();
    EXPECT_GT(listed, 0) << dialogs.texts().join('\n').toStdString();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_LE(offered.size(), 40);
    EXPECT_EQ(w->EdConsulta()->text(), offered) << dialogs.texts().join('\n').toStdString();
}
