#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/QuantityDelegate.h"
#include "orders/productsui/SearchTextValidator.h"
#include "orders/productsui/TFrmPesquisaForn.h"

#include "core/directives/TDiretivas.h"
#include "orders/products/SearchKinds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

using namespace orders;
using platform::os::Money;

namespace {

core::TDiretivas directives()
{
    core::TDiretivas d = core::defaultDirectives();
    d.ITEM_SEM_ESTQ = "N";
    d.PERMITE_ITEM_KIT_AVULSO = "N";
    d.HIDE_VR = "N";
    d.HIDE_DESC = "N";
    d.EXIBE_PRECO_ESCALA = "S";
    return d;
}

ProductRow product(const char* code, const char* description, int stock, int order = 1)
{
    ProductRow r;
    r.CODIGO = code;
    r.DESCRICAO = description;
    r.DESCRICAO_COMPLETA = description;
    r.ESTOQUE = stock;
    r.ORDEM = order;
    r.ACHOU = 1;
    r.TIPODESC = "PRODUTO";
    r.PRECO = *Money::parsePlain(u"1234.5");
    return r;
}

} // namespace

// "%" never gets into the search box, typed or pasted, and a to z turn upper case.
TEST(SearchTextValidator, refusesPercentAlsoWhenPasted)
{
    QLineEdit box;
    box.setValidator(new SearchTextValidator(&box));
    box.insert("dipirona");
    EXPECT_EQ(box.text(), "DIPIRONA");
    QTest::keyClicks(&box, " 10%");
    EXPECT_EQ(box.text(), "DIPIRONA 10");
    QApplication::clipboard()->setText("50% off");
    box.paste();
    EXPECT_EQ(box.text(), "DIPIRONA 10");
    QApplication::clipboard()->setText(" ação");
    box.paste();
    EXPECT_EQ(box.text(), "DIPIRONA 10 AçãO");
}

// The quantity column takes at most six digits, in the editor and through setData alike; the
// stock rule refuses with its message, which the window shows after the edit.
TEST(ProductGridModel, quantityRules)
{
    const core::TDiretivas d = directives();
    ProductRowStore store;
    store.replaceRows({product("1001", "A", 5), product("1002", "B", 0)});
    ProductGridModel model(store, d);
    const int qtde = model.columnOf("QTDE");
    ASSERT_GE(qtde, 0);
    EXPECT_TRUE(model.flags(model.index(0, qtde)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, model.columnOf("CODIGO"))) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &ProductGridModel::quantityChanged);
    EXPECT_TRUE(model.setData(model.index(0, qtde), "999999"));
    EXPECT_EQ(store.row(0).QTDE, 999999);
    EXPECT_FALSE(model.setData(model.index(0, qtde), "1234567"));
    EXPECT_FALSE(model.setData(model.index(0, qtde), "12a"));
    EXPECT_EQ(store.row(0).QTDE, 999999);
    EXPECT_TRUE(model.setData(model.index(0, qtde), 12));
    EXPECT_EQ(store.row(0).QTDE, 12);
    EXPECT_EQ(changed.count(), 2);

    QSignalSpy refused(&model, &ProductGridModel::inputRefused);
    EXPECT_FALSE(model.setData(model.index(1, qtde), "3"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), "Item sem estoque!");
    EXPECT_EQ(refused[0][1].toString(), "Info. estoque");
    EXPECT_EQ(store.row(1).QTDE, 0);

    // The editor refuses a seventh digit and anything but digits.
    QTableView view;
    view.setModel(&model);
    QuantityDelegate delegate;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&view, QStyleOptionViewItem(), model.index(0, qtde)));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    delegate.setEditorData(line, model.index(0, qtde));
    QTest::keyClicks(line, "1234567x");
    EXPECT_EQ(line->text(), "123456");
    delegate.setModelData(line, &model, model.index(0, qtde));
    EXPECT_EQ(store.row(0).QTDE, 123456);
}

// Cell colours: a typed quantity greys the row, a product not really found is red, a discount
// of another kind blue; money in the program's format.
TEST(ProductGridModel, coloursAndTexts)
{
    const core::TDiretivas d = directives();
    ProductRowStore store;
    auto notFound = product("1003", "C", 1);
    notFound.ACHOU = -1;
    auto other = product("1004", "D", 1);
    other.TIPODESC = "NAO";
    auto typed = product("1005", "E", 1);
    typed.QTDE = 2;
    typed.MELHOR_PRECO = *Money::parsePlain(u"1000.25");
    store.replaceRows({notFound, other, typed});
    ProductGridModel model(store, d);
    const int code = model.columnOf("CODIGO");
    EXPECT_EQ(model.data(model.index(0, code), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.data(model.index(1, code), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(model.data(model.index(2, code), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_FALSE(model.data(model.index(0, code), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(2, code), Qt::BackgroundRole).value<QColor>(), ProductGridModel::BtnFace);
    EXPECT_EQ(model.data(model.index(2, model.columnOf("PRECO"))).toString(), "1.234,50");
    EXPECT_EQ(model.data(model.index(2, model.columnOf("MELHOR_PRECO"))).toString(), "1.000,25");
    EXPECT_EQ(model.data(model.index(0, model.columnOf("MELHOR_PRECO"))).toString(), "");
    model.setGridFocused(true);
    // The window's LinkColour, ColorFromText("ffff99").
    EXPECT_EQ(model.data(model.index(2, model.columnOf("MELHOR_PRECO")), Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xFF, 0x99));
}

// In unit mode the grid draws its own colours while it has the focus: the other unit rows of a
// product (PRINCIPAL "N") in dark cyan, or maroon and bold when the product was not found; a
// promotion's code in blue.
TEST(ProductGridModel, unitModeColours)
{
    core::TDiretivas d = directives();
    d.TIPO_UNID_PROD = "M";
    ProductRowStore store;
    auto main = product("1001", "A", 1);
    main.PRINCIPAL = "S";
    auto other = product("1001", "A", 1);
    other.PRINCIPAL = "N";
    auto lost = product("1002", "B", 1);
    lost.PRINCIPAL = "N";
    lost.ACHOU = -1;
    auto promo = product("1003", "C", 1);
    promo.PRINCIPAL = "S";
    promo.PROMO = 1;
    store.replaceRows({main, other, lost, promo});
    ProductGridModel model(store, d);
    model.setGridFocused(true);
    const int code = model.columnOf("CODIGO");
    const int maker = model.columnOf("FABRICANTE");
    auto colour = [&](int row, int column) { return model.data(model.index(row, column), Qt::ForegroundRole).value<QColor>(); };
    EXPECT_EQ(colour(0, code), QColor(Qt::black));
    EXPECT_EQ(colour(1, code), QColor(0, 106, 106));
    EXPECT_EQ(colour(2, code), QColor(128, 0, 0));
    EXPECT_TRUE(model.data(model.index(2, code), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(colour(3, code), QColor(Qt::blue));
    EXPECT_EQ(colour(3, maker), QColor(Qt::black));
}

// Sorting by a column's title, letter case significant; the calculated value columns are not
// sortable; a typed quantity goes along with its row.
TEST(ProductGridModel, sortByColumn)
{
    const core::TDiretivas d = directives();
    ProductRowStore store;
    store.replaceRows({product("1001", "beta", 1, 0), product("1002", "Alfa", 1, 1), product("1003", "Gama", 1, 0)});
    EXPECT_EQ(store.row(0).CODIGO, "1001"); // ORDEM first
    EXPECT_EQ(store.row(2).CODIGO, "1002");
    ProductGridModel model(store, d);
    store.row(0).QTDE = 6;
    const int description = model.columnOf("DESCRICAO_COMPLETA");
    ASSERT_TRUE(model.sortByColumn(description, Qt::AscendingOrder));
    QStringList order;
    for (int i = 0; i < model.rowCount(); ++i)
        order << model.data(model.index(i, description)).toString();
    EXPECT_EQ(order, (QStringList{"Alfa", "Gama", "beta"}));
    EXPECT_EQ(store.row(2).QTDE, 6);
    ASSERT_TRUE(model.sortByColumn(model.columnOf("CODIGO"), Qt::DescendingOrder));
    EXPECT_EQ(store.row(0).CODIGO, "1003");
    EXPECT_FALSE(model.sortByColumn(model.columnOf("VRUNIT"), Qt::AscendingOrder));
    EXPECT_EQ(store.row(0).CODIGO, "1003");
}

// The filter radios: only those the directives show, sharing the panel's width; a press hands
// the radio's kind on.
TEST(ProductFilterPanel, radiosByDirectives)
{
    core::TDiretivas d = directives();
    d.FILTRO_FORN = "N";
    d.FILTRO_PROMO = "E";
    d.FILTRO_PRINC = "E";
    d.FILTRO_PRD_COND = "E";
    d.FILTRO_REF = "E";
    d.USA_KIT = "S";
    ProductFilterPanel panel(d);
    panel.resize(600, 40);
    panel.show();
    EXPECT_TRUE(panel.radio(SearchKind::Supplier)->isHidden());
    EXPECT_FALSE(panel.radio(SearchKind::Promotion)->isHidden());
    ASSERT_NE(panel.kitsButton(), nullptr);
    const FilterRadioLayout layout =
        layoutFilterRadios(600, 40, {"Descrição/Código", "Promoção", "Princípio ativo", "Prod. condição",
                                     "Prod. referência", "Progressivo"},
                           true, false);
    ASSERT_EQ(layout.radios.size(), 6);
    EXPECT_EQ(layout.radios[0], QRect(2, 5, 120, 16));  // 100 × 1.20
    EXPECT_EQ(layout.radios[1], QRect(122, 5, 83, 16)); // 100 × 0.83
    EXPECT_EQ(layout.radios[2], QRect(205, 5, 107, 16));
    EXPECT_EQ(layout.kits, QRect(2, 20, 55, 18));
    EXPECT_EQ(panel.radio(SearchKind::Promotion)->geometry(), layout.radios[1]);

    QSignalSpy pressed(&panel, &ProductFilterPanel::radioPressed);
    QTest::mousePress(panel.radio(SearchKind::Promotion), Qt::LeftButton);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), SearchKind::Promotion);
    panel.selectRadio(SearchKind::Promotion, Qt::green);
    EXPECT_TRUE(panel.radio(SearchKind::Promotion)->font().bold());
    EXPECT_FALSE(panel.radio(SearchKind::Description)->font().bold());
    panel.setFilterPanelEnabled(false);
    QTest::mousePress(panel.radio(SearchKind::Description), Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

// The supplier search opens on its first row without scrolling sideways: the description takes
// the width the grid has, also when a list longer than the grid brings the vertical scroll bar
// (which leaves less than the designed 80 + 490 pixels).
TEST(TFrmPesquisaForn, opensWithBothColumnsInView)
{
    for (const int count : {2, 40}) {
        SCOPED_TRACE(count);
        TFrmPesquisaForn dialog;
        dialog.resize(600, 400);
        std::vector<SupplierRow> rows = {{7, "LABORATORIO DE PRODUTOS FARMACEUTICOS DA"}, {8, "MEDLEY & CIA S.A."}};
        for (int i = 2; i < count; ++i)
            rows.push_back({100 + i, QStringLiteral("FORNECEDOR %1 S.A.").arg(i)});
        dialog.setRows(rows);
        dialog.show();
        QApplication::processEvents();
        QTableView* grid = dialog.dbgForn();
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), count > 2);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_EQ(grid->columnViewportPosition(0), 0);
        EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
    }
}

// The supplier search: typing narrows the list (an apostrophe is a plain character), the
// arrows and Enter move between the edit and the grid, and Enter on a supplier hands its name
// back; an empty list ends nothing.
TEST(TFrmPesquisaForn, typingNarrowsAndEnterChooses)
{
    TFrmPesquisaForn dialog;
    dialog.setRows({{7, "LAB. D'ÁGUA SANTA S.A."}, {8, "MEDLEY & CIA S.A."}, {9, "CRISTÁLIA FARMA S.A."}});
    dialog.show();
    QTest::keyClicks(dialog.edConsulta(), "d'");
    EXPECT_EQ(dialog.list().count(), 1);
    QTest::keyClick(dialog.edConsulta(), Qt::Key_Backspace);
    QTest::keyClick(dialog.edConsulta(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.list().count(), 3);
    QTest::keyClicks(dialog.edConsulta(), "ia");
    EXPECT_EQ(dialog.list().count(), 2);
    QTest::keyClick(dialog.edConsulta(), Qt::Key_Down);
    QTest::keyClick(dialog.dbgForn(), Qt::Key_Right);
    EXPECT_EQ(dialog.dbgForn()->currentIndex().row(), 1);
    QTest::keyClick(dialog.dbgForn(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), "MEDLEY & CIA S.A.");

    TFrmPesquisaForn empty;
    empty.show();
    QTest::keyClick(empty.dbgForn(), Qt::Key_Return);
    empty.choose();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_TRUE(empty.chosen().isEmpty());
}
