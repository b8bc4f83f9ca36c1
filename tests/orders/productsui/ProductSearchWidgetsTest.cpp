#include "orders/productsui/ProductSearchWidgets.h"

#include "../products/ProductDatabase.h"
#include "orders/productsui/ProductFilterPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace orders;

namespace {

// The order window's product side on plain widgets, over the demo-load database.
struct Window
{
    products_test::ProductDatabase& data = products_test::ProductDatabase::shared();
    core::TDiretivas directives = data.directives();
    QWidget top;
    QLineEdit* box = new QLineEdit(&top);
    QPushButton* filter = new QPushButton(QStringLiteral("Produto s/ estoque"), &top);
    QWidget* panel = new QWidget(&top);
    QTableView* grid = new QTableView(panel);
    ProductFilterPanel* radios = nullptr;
    QStringList messages;
    std::unique_ptr<ProductSearch> search;
    std::unique_ptr<ProductSearchWidgets> widgets;

    explicit Window(const QString& itemWithoutStock = "S")
    {
        directives.ITEM_SEM_ESTQ = itemWithoutStock;
        radios = new ProductFilterPanel(directives, &top);
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(radios);
        layout->addWidget(box);
        layout->addWidget(filter);
        layout->addWidget(panel);
        (new QVBoxLayout(panel))->addWidget(grid);
        search = std::make_unique<ProductSearch>(data.db(), data.sessao(), directives);
        search->validateHeader = [] { return true; };
        search->header = [this] { return data.header(); };
        search->orderHasItems = [] { return false; };
        widgets = std::make_unique<ProductSearchWidgets>(
            *search, directives, ProductSearchWidgets::Widgets{box, panel, grid, filter, radios});
        widgets->message = [this](const QString& text, const QString& title, bool) { messages << title + ": " + text; };
        top.resize(900, 600);
        top.show();
        QApplication::setActiveWindow(&top);
        box->setFocus();
    }

    int quantityColumn() const { return widgets->model().columnOf("QTDE"); }
    const ProductRow* row(const QString& code) const
    {
        for (int i = 0; i < search->store().count(); ++i)
            if (search->store().row(i).CODIGO == code)
                return &search->store().row(i);
        return nullptr;
    }
};

} // namespace

// Typing a search and Enter opens the panel on the grid; a quantity typed into the grid and
// Enter stays in its row and closes the panel back to the search box.
TEST(ProductSearchWidgets, searchTypeQuantityAndLeave)
{
    Window w;
    QTest::keyClicks(w.box, "zzteste%");
    EXPECT_EQ(w.box->text(), "ZZTESTE");
    QTest::keyClick(w.box, Qt::Key_Return);
    ASSERT_TRUE(w.panel->isVisible());
    ASSERT_EQ(w.widgets->model().rowCount(), 2);
    EXPECT_TRUE(w.filter->isEnabled());
    EXPECT_TRUE(w.grid->hasFocus());

    // Enter on the description moves to the quantity cell.
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(w.grid->currentIndex().column(), w.quantityColumn());
    const QString code = w.search->store().row(w.grid->currentIndex().row()).CODIGO;
    QTest::keyClicks(w.grid, "1");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, w.grid);
    QTest::keyClicks(editor, "2345678"); // a seventh digit is refused
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor posts its value, then the panel checks it and closes.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.row(code)->QTDE, 123456);
    EXPECT_FALSE(w.panel->isVisible());
    EXPECT_FALSE(w.filter->isEnabled());
    EXPECT_TRUE(w.box->hasFocus());
}

// With ITEM_SEM_ESTQ "N" a digit on a product without stock shows the message and types
// nothing; the search that finds nothing says so and empties the box.
TEST(ProductSearchWidgets, refusalsAndNothingFound)
{
    Window w("N");
    w.box->setText("900001");
    QTest::keyClick(w.box, Qt::Key_Return);
    ASSERT_EQ(w.widgets->model().rowCount(), 1);
    w.grid->setCurrentIndex(w.widgets->model().index(0, w.quantityColumn()));
    QTest::keyClicks(w.grid, "3");
    EXPECT_EQ(w.messages, (QStringList{"Info. estoque: Item sem estoque!"}));
    EXPECT_EQ(w.search->store().row(0).QTDE, 0);
    EXPECT_EQ(QApplication::focusWidget(), w.grid);

    w.box->setText("NADA ASSIM");
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_FALSE(w.panel->isVisible());
    EXPECT_EQ(w.messages.last(), "Informação!: Pesquisa não encontrou produtos!");
    EXPECT_EQ(w.box->text(), "");
}
