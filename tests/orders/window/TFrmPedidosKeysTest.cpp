// The order window as its users meet it on the demo load: what Esc does, the keys and buttons
// of the search, the product grid's texts and colours, its layout at 1366 x 768 and the item
// views' own warnings.

#include "../DemoOrderFolder.h"

#include "core/routines/Routines.h"
#include "core/mainwindow/WindowColour.h"
#include "orders/items/ItemList.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/ItemsGridWidgets.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using orders::HeaderRow;
using orders::TFrmPedidos;

namespace {

// The item views' warnings of a run, caught as the program's log would show them.
class ViewWarnings
{
public:
    ViewWarnings()
    {
        seen().clear();
        m_previous = qInstallMessageHandler(&ViewWarnings::handle);
    }
    ~ViewWarnings() { qInstallMessageHandler(m_previous); }
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("QAbstractItemView::")))
            seen() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

class OrderWindowKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    std::unique_ptr<TFrmPedidos> openWindow(const core::TDiretivas& directives, int number = -1)
    {
        auto window = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), directives);
        if (!window->openOrder(number))
            return nullptr;
        window->resize(1366, 768);
        window->show();
        window->activateWindow();
        settle();
        return window;
    }
    core::TDiretivas plainDirectives() { return f.plainDirectives(); }
    std::unique_ptr<TFrmPedidos> openWindow() { return openWindow(plainDirectives()); }
    void settle() { testing_support::settle(); }
    // The header from the keyboard, then "DIP" searched: the product grid in the focus.
    void searchDip(TFrmPedidos& w)
    {
        testing_support::fillHeaderFromTheKeyboard(w);
        QTest::keyClicks(w.EdConsulta(), "DIP");
        QTest::keyClick(w.EdConsulta(), Qt::Key_Return);
        settle();
    }
    QString texts() const { return dialogs.texts().join(u'\n'); }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

} // namespace

// Esc closes a dropped-down list and cancels a grid edit; in a closed lookup or the search box
// it does nothing, so a new order, its pending edit and its quantity checks are never skipped.
// The window closes through "Sair", "Exportar" or its title bar.
TEST_F(OrderWindowKeysTest, EscClosesAListOrAnEditButNeverTheWindow)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    auto w = openWindow();
    ASSERT_TRUE(w);
    const QString key = w->session().orderKey();
    auto* customer = w->lookup(HeaderRow::Customer);
    ASSERT_TRUE(customer->hasFocus());
    QTest::keyClick(customer, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(w->isVisible());
    customer->showPopup();
    settle();
    ASSERT_TRUE(customer->view()->isVisible());
    QTest::keyClick(customer->view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(customer->view()->isVisible());
    ASSERT_TRUE(w->isVisible());

    searchDip(*w);
    ASSERT_TRUE(w->dbGridProdutos()->hasFocus()) << texts().toStdString();
    auto& products = w->productWidgets().model();
    ASSERT_TRUE(products.setData(products.index(0, products.columnOf(QStringLiteral("QTDE"))), 3, Qt::EditRole));
    // Esc in the grid does what Enter does: to the quantity cell, then out of the panel.
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_Escape);
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(w->EdConsulta()->hasFocus());
    QTest::keyClick(w->EdConsulta(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(w->isVisible());
    const QString item = QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key);
    ASSERT_EQ(f.scalar(item), QStringLiteral("3")) << texts().toStdString();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();

    // An edit of the items grid: Esc drops the typed quantity, the window and the item stay.
    QTableView* grid = w->dbGridItens();
    grid->setFocus(Qt::MouseFocusReason);
    auto& items = w->itemsGrid().model();
    grid->setCurrentIndex(items.index(0, items.columnOf(QStringLiteral("QTDE"))));
    QTest::keyClick(grid, Qt::Key_8);
    settle();
    ASSERT_TRUE(w->itemsGrid().editor());
    QTest::keyClick(w->itemsGrid().editor(), Qt::Key_Escape);
    settle();
    QTest::keyClick(grid, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(items.index(0, items.columnOf(QStringLiteral("QTDE"))).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(f.scalar(item), QStringLiteral("3"));

    // The title bar closes it, with the close steps: the order keeps its item and header.
    w->close();
    settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO WHERE ID = '%1' AND CLIENTE IS NOT NULL").arg(key)),
              QStringLiteral("1"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// F5 in the product grid and the "Princípio ativo" button search the selected product's active
// ingredient and go back to the kind the user had; "Produto referência" lists its reference
// products and keeps the search text.
TEST_F(OrderWindowKeysTest, F5AndTheDetailButtonsSearchFromTheSelectedProduct)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    orders::ProductSearch& search = w->productSearch();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    const QString ingredient = search.store().currentRow()->principio.trimmed();
    ASSERT_FALSE(ingredient.isEmpty());

    auto expectIngredientList = [&](const char* how) {
        ASSERT_GT(search.store().count(), 0) << how;
        for (int i = 0; i < search.store().count(); ++i)
            EXPECT_TRUE(search.store().row(i).principio.startsWith(ingredient)) << how;
        EXPECT_EQ(search.currentKind(), -999) << how;
        EXPECT_TRUE(w->dbGridProdutos()->hasFocus()) << how;
        const QModelIndex current = w->dbGridProdutos()->currentIndex();
        EXPECT_EQ(w->productWidgets().model().fieldAt(current.column()), QStringLiteral("QTDE")) << how;
    };
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_F5);
    settle();
    expectIngredientList("F5");

    auto* ingredientButton = w->findChild<QPushButton*>(QStringLiteral("cxButton2"));
    ASSERT_TRUE(ingredientButton);
    EXPECT_EQ(ingredientButton->text(), QStringLiteral("Princípio ativo"));
    w->dbGridProdutos()->setCurrentIndex(w->productWidgets().model().index(0, 0));
    QTest::mouseClick(ingredientButton, Qt::LeftButton);
    settle();
    expectIngredientList("button");

    // A product that names a reference.
    const QString reference = f.scalar("SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    ASSERT_FALSE(reference.isEmpty());
    const QString description =
        f.scalar(QStringLiteral("SELECT FIRST 1 DESCRICAO FROM PRODUTO WHERE REFERENCIA = '%1' ORDER BY COD_PROD").arg(reference));
    w->EdConsulta()->setFocus();
    settle();
    w->EdConsulta()->setText(description);
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    auto* referenceButton = w->findChild<QPushButton*>(QStringLiteral("btnProdRef"));
    ASSERT_TRUE(referenceButton);
    EXPECT_EQ(referenceButton->text(), QStringLiteral("Produto referência"));
    QTest::mouseClick(referenceButton, Qt::LeftButton);
    settle();
    ASSERT_GT(search.store().count(), 0);
    for (int i = 0; i < search.store().count(); ++i)
        EXPECT_TRUE(search.store().row(i).REFERENCIA == reference || search.store().row(i).CODIGO.trimmed() == reference)
            << search.store().row(i).CODIGO.toStdString();
    EXPECT_EQ(w->EdConsulta()->text(), description.toUpper());
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// A distributor whose list of search kinds leaves the active ingredient out: F5 puts the selected
// product's active ingredient into the search but searches it under the kind the user has.
TEST_F(OrderWindowKeysTest, F5WithoutTheActiveIngredientKindSearchesUnderTheCurrentKind)
{
    f.exec(QStringLiteral("CREATE OR ALTER PROCEDURE SP_FILTROS RETURNS (ID INTEGER, NOME VARCHAR(30)) AS BEGIN "
                          "ID = -999; NOME = 'Descrição/Código'; SUSPEND; "
                          "ID = -11; NOME = 'Promoção'; SUSPEND; END"));
    // The "DIP" products' active ingredient names another product by its description, so the two
    // kinds list different products.
    const QString other = f.scalar("SELECT FIRST 1 DESCRICAO FROM PRODUTO WHERE DESCRICAO NOT STARTING WITH 'DIP' "
                                   "ORDER BY COD_PROD").left(12).trimmed();
    ASSERT_FALSE(other.isEmpty());
    f.exec(QStringLiteral("UPDATE PRODUTO SET PRINCIPIO = '%1' WHERE DESCRICAO STARTING WITH 'DIP'").arg(QString(other).replace(QStringLiteral("'"), QStringLiteral("''"))));

    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    orders::ProductSearch& search = w->productSearch();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    ASSERT_EQ(search.store().currentRow()->principio.trimmed(), other);

    QTest::keyClick(w->dbGridProdutos(), Qt::Key_F5);
    settle();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    for (int i = 0; i < search.store().count(); ++i)
        EXPECT_TRUE(search.store().row(i).DESCRICAO.startsWith(other)) << search.store().row(i).DESCRICAO.toStdString();
    EXPECT_EQ(search.currentKind(), -999);
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// The first key typed into the search box with the header incomplete says what is missing and
// takes the user there; Down from the box (no product panel) goes to the items grid; typing
// into the closed customer list picks the customer whose name begins so.
TEST_F(OrderWindowKeysTest, TheSearchBoxAndTheCustomerListFollowTheKeyboard)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->EdConsulta()->setFocus();
    settle();
    QTest::keyClick(w->EdConsulta(), Qt::Key_D);
    settle();
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente deve ser informado(a)!")});
    EXPECT_TRUE(w->lookup(HeaderRow::Customer)->hasFocus());

    // Type-ahead in the closed list: the first customer whose name begins with the typed letters.
    dialogs.clear();
    const QString name = f.scalar("SELECT FIRST 1 RAZAO FROM CLIENTE ORDER BY RAZAO DESCENDING");
    const QString prefix = name.left(3);
    const QString expected = f.scalar(QStringLiteral("SELECT FIRST 1 RAZAO FROM SP_GET_CLIENTES WHERE RAZAO STARTING WITH '%1' ").arg(prefix));
    auto* customer = w->lookup(HeaderRow::Customer);
    QTest::keyClicks(customer, prefix.toLower());
    settle();
    EXPECT_FALSE(customer->view()->isVisible());
    EXPECT_TRUE(customer->currentText().startsWith(prefix)) << customer->currentText().toStdString();
    ASSERT_TRUE(w->session().rowValue(HeaderRow::Customer));
    EXPECT_TRUE(w->session().rowText(HeaderRow::Customer).startsWith(prefix));

    // Down from the search box: the items grid, when the product panel is closed.
    testing_support::fillHeaderFromTheKeyboard(*w);
    ASSERT_TRUE(w->EdConsulta()->hasFocus());
    ASSERT_FALSE(w->PinsereProd()->isVisible());
    QTest::keyClick(w->EdConsulta(), Qt::Key_Down);
    settle();
    EXPECT_TRUE(w->dbGridItens()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// Typing quantities and moving between the grids raises none of the item views' warnings.
TEST_F(OrderWindowKeysTest, QuantitiesTypedAndCommittedRaiseNoItemViewWarnings)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    ViewWarnings warnings;
    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    QTableView* grid = w->dbGridProdutos();
    ASSERT_TRUE(grid->hasFocus()) << texts().toStdString();
    auto& products = w->productWidgets().model();
    grid->setCurrentIndex(products.index(0, products.columnOf(QStringLiteral("QTDE"))));
    QTest::keyClick(grid, Qt::Key_2);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(w->EdConsulta()->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    ASSERT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("1")) << texts().toStdString();
    // Into the items grid and out again.
    QTest::keyClick(w->EdConsulta(), Qt::Key_Down);
    settle();
    w->dbGridItens()->setFocus(Qt::MouseFocusReason);
    settle();
    w->EdConsulta()->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(ViewWarnings::seen().isEmpty()) << ViewWarnings::seen().join(u'\n').toStdString();
}

// The product grid names each product's line, highlights in the window's link colour, and the
// detail rows under it follow the directives: the barcode under its caption, the
// active-ingredient and reference rows only where their search kinds are offered.
TEST_F(OrderWindowKeysTest, TheProductGridAndItsDetailRowsShowWhatTheDirectivesAsk)
{
    core::TDiretivas d = plainDirectives();
    d.SEPARA_LINHA = QStringLiteral("S");
    d.EXIBE_PRECO_ESCALA = QStringLiteral("S");
    d.EXIBE_EAN13 = QStringLiteral("S");
    d.FILTRO_PRINC = QStringLiteral("N");
    d.FILTRO_REF = QStringLiteral("E");
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    searchDip(*w);
    orders::ProductSearch& search = w->productSearch();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    auto& model = w->productWidgets().model();

    const int line = model.columnOf(QStringLiteral("CDLINHA"));
    ASSERT_GE(line, 0);
    for (int r = 0; r < std::min(5, model.rowCount()); ++r) {
        const int code = search.store().row(r).CDLINHA;
        EXPECT_EQ(model.index(r, line).data().toString(),
                  f.scalar(QStringLiteral("SELECT NOME FROM LINHA WHERE CDLINHA = %1").arg(code)))
            << code;
    }

    // The scale price's cell in the link colour, ColorFromText("ffff99"), while the grid has the focus.
    search.store().row(0).MELHOR_PRECO = platform::os::Money::fromInteger(12);
    ASSERT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_EQ(model.index(0, model.columnOf(QStringLiteral("MELHOR_PRECO"))).data(Qt::BackgroundRole).value<QColor>(),
              core::toQColor(core::colorFromText(QStringLiteral("ffff99"))));

    // The barcode under its caption.
    const QString barcode = search.store().currentRow()->EAN13.trimmed();
    ASSERT_FALSE(barcode.isEmpty());
    auto* caption = w->findChild<QLabel*>(QStringLiteral("lblTituloCodBarras"));
    auto* value = w->findChild<QLabel*>(QStringLiteral("lblCodBarras"));
    ASSERT_TRUE(caption && value);
    EXPECT_EQ(caption->text(), QStringLiteral("Código de barras"));
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(value->text(), barcode);

    // FILTRO_PRINC "N": no active-ingredient row; FILTRO_REF "E": the reference row.
    auto* ingredient = w->findChild<QWidget*>(QStringLiteral("panInfoPrincipio"));
    auto* reference = w->findChild<QWidget*>(QStringLiteral("panInfoReferencia"));
    ASSERT_TRUE(ingredient && reference);
    EXPECT_FALSE(ingredient->isVisible());
    EXPECT_TRUE(reference->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// At 1366 x 768 the product grid spreads over the window's width and shows every title and
// value whole; the search-kind captions are not cut.
TEST_F(OrderWindowKeysTest, At1366x768TheGridAndTheSearchKindsShowTheirTextsWhole)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    QTableView* grid = w->dbGridProdutos();
    auto& model = w->productWidgets().model();
    ASSERT_GT(model.rowCount(), 0) << texts().toStdString();
    const QFontMetrics titles(grid->horizontalHeader()->font());
    const QFontMetrics cells(grid->font());
    int used = grid->verticalHeader()->width();
    for (int c = 0; c < model.columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const int width = grid->columnWidth(c);
        used += width;
        const QString title = model.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(width, titles.horizontalAdvance(title) + 8) << title.toStdString();
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString text = model.index(r, c).data().toString();
            if (model.fieldAt(c) == u"DESCRICAO_COMPLETA")
                continue; // the description takes what is left, its whole text in the hint
            const QVariant font = model.index(r, c).data(Qt::FontRole);
            const QFontMetrics metrics = font.isValid() ? QFontMetrics(font.value<QFont>()) : cells;
            EXPECT_GE(width, metrics.horizontalAdvance(text) + 6) << title.toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_GE(used, grid->viewport()->width() * 9 / 10) << used << " of " << grid->viewport()->width();

    for (QRadioButton* radio : w->findChildren<QRadioButton*>()) {
        if (!radio->isVisible())
            continue;
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
    }
}
