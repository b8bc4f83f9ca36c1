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
#include "platform/ui/qt/EnterPressesButton.h"
#include "platform/ui/qt/QtDialogs.h"
#include "support/OrderWindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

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
    // The grid's current cell: its column's field and its row.
    static std::pair<QString, int> currentCell(TFrmPedidos& w)
    {
        const QModelIndex current = w.dbGridProdutos()->currentIndex();
        return {current.isValid() ? w.productWidgets().model().fieldAt(current.column()) : QString(), current.row()};
    }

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

// Closing a dialog over the window (a message, the help, the remarks) brings the user back where
// the next keys belong: "Consulta" on an order without items, the search box once it has items.
// A header lookup that had the focus is left as a move of the focus leaves it.
TEST_F(OrderWindowKeysTest, AfterADialogTheFocusGoesWhereTheNextKeysBelong)
{
    platform::ui::QtDialogs shown;
    platform::ui::DialogsScope real(shown);
    auto w = openWindow();
    ASSERT_TRUE(w);
    testing_support::fillHeaderFromTheKeyboard(*w);
    // Every dialog that opens is closed again at once, as its user would close it.
    QTimer closer;
    closer.setInterval(5);
    QStringList closed;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            closed << dialog->windowTitle();
            dialog->done(QDialog::Rejected);
        }
    });
    closer.start();
    auto focusName = [&w] { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); };

    auto* exportar = w->findChild<QPushButton*>(QStringLiteral("cxButton9"));
    exportar->setFocus();
    exportar->click(); // no items: "Operação cancelada."
    settle();
    EXPECT_EQ(closed, QStringList{"Informação!"});
    EXPECT_EQ(focusName(), QStringLiteral("btnConsulta"));

    // The term lookup had the focus: it is left (its exit runs) before the focus moves.
    w->lookup(HeaderRow::Term)->setFocus();
    settle();
    const int exits = w->exitCount();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F1);
    settle();
    EXPECT_EQ(closed.size(), 2);
    EXPECT_EQ(w->exitCount(), exits + 1);
    EXPECT_EQ(focusName(), QStringLiteral("btnConsulta"));

    // With an item, the search box takes the focus and what is typed next goes there.
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) VALUES ('%1', 1, 1, 1, 0, 0)")
               .arg(w->session().orderKey()));
    w->EdConsultaEnter();
    w->findChild<QPushButton*>(QStringLiteral("cxButton1"))->setFocus();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_F8);
    settle();
    EXPECT_EQ(closed.size(), 3);
    ASSERT_EQ(focusName(), QStringLiteral("EdConsulta"));
    w->EdConsulta()->clear();
    QTest::keyClicks(w->focusWidget(), "dip");
    EXPECT_EQ(w->EdConsulta()->text().toUpper(), QStringLiteral("DIP"));
}

// Tab runs from the stock filter through the search kinds that are tab stops, in their order, on
// to "Exportar" and "Sair"; "Progressivo" and the Kits link are no tab stops.
TEST_F(OrderWindowKeysTest, TabReachesTheSearchKindsInTheirOrder)
{
    core::TDiretivas d = plainDirectives();
    d.FILTRO_FORN = "E";
    d.FILTRO_PROMO = "E";
    d.FILTRO_PRINC = "E";
    d.FILTRO_PRD_COND = "N";
    d.FILTRO_REF = "E";
    d.USA_KIT = "S";
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w.get());
    w->EdConsulta()->setFocus();
    settle();
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // The stock filter is off until a search finds products.
    EXPECT_EQ(order, (QStringList{"_chk1", "_chk2", "_chk3", "_chk4", "_chk6", "cxButton9", "cxButton1", order.last()}));
    EXPECT_NE(order.last(), QStringLiteral("_chk7"));
}

// With the rule every program installs, Enter presses the focused button of the window:
// "Consulta" searches, "Sair" leaves.
TEST_F(OrderWindowKeysTest, EnterPressesTheFocusedButton)
{
    const platform::ui::EnterPressesButton enterKey;
    auto w = openWindow();
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w.get());
    auto* consulta = w->findChild<QPushButton*>(QStringLiteral("btnConsulta"));
    consulta->setFocus();
    QTest::keyClick(consulta, Qt::Key_Return);
    settle();
    // Without a customer the search says what is missing.
    ASSERT_EQ(dialogs.texts().size(), 1) << texts().toStdString();
    auto* sair = w->findChild<QPushButton*>(QStringLiteral("cxButton1"));
    sair->setFocus();
    QTest::keyClick(sair, Qt::Key_Return);
    settle();
    EXPECT_FALSE(w->isVisible());
}

// F6 and "Produto referência" leave the grid on the new list's first row, with that product's
// detail, and the arrows go on from there; so does F4.
TEST_F(OrderWindowKeysTest, AReplacedListIsEnteredOnItsFirstRow)
{
    // The "DIP" products share one reference.
    f.exec("UPDATE PRODUTO SET REFERENCIA = 'REF-DIP' WHERE DESCRICAO STARTING WITH 'DIP'");
    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    orders::ProductSearch& search = w->productSearch();
    ASSERT_GT(search.store().count(), 0) << texts().toStdString();
    auto* referenceLabel = w->findChild<QLabel*>(QStringLiteral("lblReferencia"));
    ASSERT_TRUE(referenceLabel);
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(w->dbGridProdutos(), Qt::Key_F6); },
        [&] { QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnProdRef")), Qt::LeftButton); },
        [&] { QTest::keyClick(w->dbGridProdutos(), Qt::Key_F4); },
    };
    for (const auto& way : ways) {
        // From another row of the list, in the quantity column.
        w->dbGridProdutos()->setFocus();
        auto& model = w->productWidgets().model();
        w->dbGridProdutos()->setCurrentIndex(model.index(search.store().count() - 1, model.columnOf(QStringLiteral("QTDE"))));
        settle();
        way();
        settle();
        ASSERT_GT(search.store().count(), 1) << texts().toStdString();
        EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
        EXPECT_EQ(currentCell(*w).second, 0);
        EXPECT_EQ(search.store().current(), 0);
        EXPECT_EQ(referenceLabel->text(), search.store().row(0).REFERENCIA);
        QTest::keyClick(w->dbGridProdutos(), Qt::Key_Down);
        settle();
        EXPECT_EQ(currentCell(*w).second, 1);
        EXPECT_EQ(search.store().current(), 1);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// A digit typed on the code or the description column is the quantity's first digit: the grid
// goes to the row's quantity cell with it; a letter there stays ignored.
TEST_F(OrderWindowKeysTest, ADigitOnAnotherColumnIsTheQuantitysFirstDigit)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    auto w = openWindow();
    ASSERT_TRUE(w);
    searchDip(*w);
    ASSERT_GT(w->productSearch().store().count(), 1) << texts().toStdString();
    auto& model = w->productWidgets().model();
    QTableView* grid = w->dbGridProdutos();
    for (const char* column : {"CODIGO", "DESCRICAO_COMPLETA"}) {
        SCOPED_TRACE(column);
        const int row = QString::fromLatin1(column) == u"CODIGO" ? 0 : 1;
        grid->setCurrentIndex(model.index(row, model.columnOf(QLatin1String(column))));
        settle();
        QTest::keyClick(grid, Qt::Key_A);
        QTest::keyClick(grid, Qt::Key_1);
        settle();
        EXPECT_EQ(currentCell(*w), std::make_pair(QStringLiteral("QTDE"), row));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_2);
        EXPECT_EQ(editor->text(), QStringLiteral("12"));
        // Wiped out again: the row keeps its quantity.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        grid->setFocus();
        settle();
        EXPECT_EQ(w->productSearch().store().row(row).QTDE, 0);
    }
    // Entered, it is the row's quantity.
    grid->setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("CODIGO"))));
    QTest::keyClick(grid, Qt::Key_3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(w->productSearch().store().row(0).QTDE, 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// A quantity is left with Enter or Esc alike: the typed quantity is checked and, refused, the
// "Quantidade inválida!" dialog says why; once it is closed with Enter the keys typed at once go
// to the quantity cell the user was in (never to the search box, where Enter would search
// again), and a quantity that passes is the row's and closes the panel.
TEST_F(OrderWindowKeysTest, EnterOrEscChecksTheQuantityAndARefusalGivesTheCellItsKeysBack)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    f.exec("UPDATE PRODUTO SET MULTIPLO = 6 WHERE DESCRICAO STARTING WITH 'DIP'");
    const struct
    {
        const char* key;
        Qt::Key code;
    } keys[] = {{"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        f.exec("DELETE FROM PEDIDO_ITEM");
        auto w = openWindow();
        ASSERT_TRUE(w);
        searchDip(*w);
        ASSERT_GT(w->productSearch().store().count(), 0) << texts().toStdString();
        auto& model = w->productWidgets().model();
        QTableView* grid = w->dbGridProdutos();
        grid->setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("QTDE"))));
        settle();
        // Each key to whatever has the window's focus, as the keyboard delivers it.
        const auto type = [&w](const QList<int>& codes) {
            QStringList into;
            for (int code : codes) {
                QWidget* focus = w->focusWidget();
                into << (focus ? focus->objectName() : QStringLiteral("(none)"));
                if (focus)
                    QTest::keyClick(focus, Qt::Key(code));
            }
            return into;
        };
        // The dialog answered with Enter, and "12" typed at once, left with the same key.
        QStringList refusals, typedInto;
        QTimer answering;
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == w.get())
                return;
            refusals << dialog->windowTitle();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
            if (!dialog->isVisible()) {
                // The window manager gives the window its activation back; the offscreen
                // platform only when asked.
                QApplication::setActiveWindow(w.get());
                typedInto = type({Qt::Key_1, Qt::Key_2, k.code});
            }
        });
        answering.start();
        type({Qt::Key_5, k.code});
        for (int i = 0; i < 20 && (refusals.isEmpty() || typedInto.isEmpty()); ++i)
            settle();
        answering.stop();
        for (int i = 0; i < 20 && w->PinsereProd()->isVisible(); ++i)
            settle();

        EXPECT_EQ(refusals, QStringList{"Quantidade inválida!"});
        EXPECT_EQ(w->productSearch().store().row(0).QTDE, 12);
        ASSERT_EQ(typedInto.size(), 3);
        EXPECT_NE(typedInto[0], QStringLiteral("EdConsulta"));
        EXPECT_NE(typedInto[0], QStringLiteral("btnConsulta"));
        EXPECT_FALSE(w->PinsereProd()->isVisible());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
    }
}
