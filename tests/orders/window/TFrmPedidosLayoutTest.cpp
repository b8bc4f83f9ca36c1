// The order window as it is drawn on the order takers' screen of 1366 x 768, on the demo load:
// what each control shows must be seen whole (captions, titles, the tier strip's cells), the
// detail panels under the product grid stand in their order, and the small dialogs open as
// they should.

#include "../DemoOrderFolder.h"

#include "orders/products/ProductSearch.h"
#include "orders/products/SearchKinds.h"
#include "orders/productsui/ColumnChooser.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/TFrmPesquisaForn.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/ItemsGridWidgets.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/qt/HintStyles.h"
#include "support/OrderWindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using orders::HeaderRow;
using orders::TFrmPedidos;

namespace {

// These tests run on a screen of 1366 x 768 at 96 dpi, as the order takers' machines have it:
// the window scales its type to the screen, so the texts are as wide as they are there. Set
// before the test program's main starts Qt.
const bool screenOf1366x768 = [] {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens": [{"name": "1366x768", "x": 0, "y": 0, "width": 1366, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.toUtf8());
    return true;
}();

// Whether a widget is drawn whole: inside its parent, and the parent inside its own, up to the window.
::testing::AssertionResult wholeInView(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QRect inParent = w->geometry();
        const QRect parent = w->parentWidget()->rect();
        if (!parent.contains(inParent))
            return ::testing::AssertionFailure()
                << w->objectName().toStdString() << " at " << inParent.x() << "," << inParent.y() << " "
                << inParent.width() << "x" << inParent.height() << " is cut by "
                << w->parentWidget()->objectName().toStdString() << " of " << parent.width() << "x" << parent.height();
    }
    return ::testing::AssertionSuccess();
}

QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Runs `inspect` on the first modal dialog of type T that opens, then closes it when `inspect`
// left it open.
template <typename T>
class ModalInspector
{
public:
    explicit ModalInspector(std::function<void(T&)> inspect) : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || m_seen)
                return;
            m_seen = true;
            m_inspect(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(T&)> m_inspect;
    QTimer m_timer;
    bool m_seen = false;
};

class OrderWindowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screenOf1366x768);
        orders::OrderSession::setDocumentsAlertEnabled(false);
    }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    // The window as the main window opens it: maximised on the screen.
    std::unique_ptr<TFrmPedidos> openWindow(const core::TDiretivas& directives)
    {
        auto window = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), directives);
        if (!window->openOrder(-1))
            return nullptr;
        window->showMaximized();
        window->activateWindow();
        settle();
        testing_support::fillHeaderFromTheKeyboard(*window);
        return window;
    }
    core::TDiretivas plainDirectives() { return f.plainDirectives(); }
    void settle() { testing_support::settle(); }
    void search(TFrmPedidos& w, const QString& text) { testing_support::searchFromTheKeyboard(w, text); }
    int rowOf(TFrmPedidos& w, int product) { return testing_support::productRowOf(w, product); }
    QString texts() const { return dialogs.texts().join(u'\n'); }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

} // namespace

// Every search kind's caption is seen whole, before the Kits button, also once a long caption is
// the selected one (drawn bold, so wider).
TEST_F(OrderWindowLayoutTest, TheSearchKindsShowTheirCaptionsWholeBeforeTheKitsButton)
{
    core::TDiretivas d = plainDirectives();
    ASSERT_EQ(d.USA_KIT, QStringLiteral("S"));
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    auto* panel = w->findChild<orders::ProductFilterPanel*>(QStringLiteral("panRadiosFiltro"));
    ASSERT_TRUE(panel);
    QPushButton* kits = w->btnKits();
    ASSERT_TRUE(kits->isVisible());

    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        settle();
        EXPECT_LE(inWindow(panel).right(), inWindow(kits).left());
        QList<QRadioButton*> shown;
        for (const orders::FilterRadioDefinition& def : orders::filterRadioDefinitions())
            if (QRadioButton* radio = panel->radio(def.kind); radio && radio->isVisible())
                shown << radio;
        ASSERT_EQ(shown.size(), 7);
        for (int i = 0; i < shown.size(); ++i) {
            QRadioButton* radio = shown[i];
            const int needed = radio->sizeHint().width();
            // The caption's whole width lies inside the panel and ends before the next radio.
            EXPECT_LE(radio->x() + needed, panel->width()) << radio->text().toStdString();
            if (i + 1 < shown.size()) {
                EXPECT_LE(radio->x() + needed, shown[i + 1]->x()) << radio->text().toStdString();
            }
            EXPECT_GE(radio->width(), needed) << radio->text().toStdString();
        }
    };
    check("at the start");
    for (int kind : {orders::SearchKind::ActiveIngredient, orders::SearchKind::Reference}) {
        QTest::mousePress(panel->radio(kind), Qt::LeftButton);
        QTest::mouseRelease(panel->radio(kind), Qt::LeftButton);
        ASSERT_TRUE(panel->radio(kind)->font().bold());
        check(qPrintable(panel->radio(kind)->text()));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// The supplier search opens with both its columns in view: nothing scrolled sideways, no
// sideways scroll bar, over the demo's full list of suppliers.
TEST_F(OrderWindowLayoutTest, TheSupplierSearchOpensWithBothColumnsInView)
{
    // As many suppliers as a real load lists: more than the dialog shows at once.
    for (int i = 0; i < 30; ++i) {
        f.exec(QStringLiteral("INSERT INTO FORNECEDOR (COD_FORN, RAZAO) VALUES (%1, 'LABORATORIO DE TESTE %2 S.A.')")
                   .arg(9000 + i).arg(i));
        f.exec(QStringLiteral("UPDATE PRODUTO SET COD_FORN = %1 WHERE COD_PROD = (SELECT FIRST 1 SKIP %2 COD_PROD FROM "
                              "PRODUTO ORDER BY COD_PROD)").arg(9000 + i).arg(i));
    }
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    auto* panel = w->findChild<orders::ProductFilterPanel*>(QStringLiteral("panRadiosFiltro"));
    ASSERT_TRUE(panel);
    int rows = 0;
    ModalInspector<orders::TFrmPesquisaForn> inspector([&](orders::TFrmPesquisaForn& dialog) {
        settle();
        QTableView* grid = dialog.dbgForn();
        rows = grid->model()->rowCount();
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_EQ(grid->columnViewportPosition(0), 0);
        EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
        EXPECT_TRUE(grid->currentIndex().isValid());
    });
    QTest::mousePress(panel->radio(orders::SearchKind::Supplier), Qt::LeftButton);
    settle();
    EXPECT_TRUE(inspector.seen());
    EXPECT_GT(rows, 30);
}

// The items grid shows every title whole, the tax ones of a branch that uses ST among them.
TEST_F(OrderWindowLayoutTest, TheItemsGridShowsEveryTitleWhole)
{
    f.exec("UPDATE FILIAL SET USA_ST = 'S'");
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->session().BranchUsesST);
    QTableView* grid = w->dbGridItens();
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics titles(header->font());
    QStringList seen;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        seen << title;
        EXPECT_GE(header->sectionSize(c), titles.horizontalAdvance(title) + 8) << title.toStdString();
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("Vr.liq.+ST"))) << seen.join(u',').toStdString();
    EXPECT_LE(header->length(), grid->viewport()->width());

    // Money values of up to five digits before the comma are shown whole too (a two-digit ST under
    // its short title was cut to "15…").
    const QFontMetrics values(grid->font());
    const int needed = values.horizontalAdvance(QStringLiteral("99.999,99"));
    for (const char* field : {"PRECO", "VRLIQ", "ST", "VRLIQST", "SUBTOTAL"}) {
        int column = -1;
        for (int c = 0; c < header->count(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(field))
                column = c;
        ASSERT_GE(column, 0) << field;
        EXPECT_GE(header->sectionSize(column), needed + 6) << field;
    }
}

// Under the product grid, from the right edge inwards: the tier strip, the validity panel and the
// barcode row; the strip shows each of its cells whole, its price row among them, also with five
// tiers and four rows.
TEST_F(OrderWindowLayoutTest, TheDetailPanelsStandFromTheRightAndTheTierStripIsReadWhole)
{
    const int product = f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE DESCRICAO STARTING WITH 'DIPIRONA' "
                                 "ORDER BY COD_PROD").toInt();
    ASSERT_GT(product, 0);
    f.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = '7891234567895', VALIDADE = DATE '2029-04-25', EXIBEVALID = 'S' "
                          "WHERE COD_PROD = %1").arg(product));
    // A price of four digits: the widest the strip's price row shows.
    f.exec(QStringLiteral("UPDATE TMP_EXCECOES_PROD_FIL SET PRECO = 1234.56 WHERE COD_PROD = %1").arg(product));
    f.exec(QStringLiteral("UPDATE TMP_PRECO_CONDICAO SET PRECO = 1234.56 WHERE COD_PRODUTO = %1").arg(product));
    f.exec(QStringLiteral("UPDATE TMP_PRECO_TABELA SET PRECO = 1234.56 WHERE COD_PRODUTO = %1").arg(product));
    f.exec(QStringLiteral("UPDATE TMP_PRODUTO SET PRECO = 1234.56 WHERE COD_PROD = %1").arg(product));
    f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
        f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, QTDE3, QTDE4, QTDE5, DESC1, DESC2, "
                              "DESC3, DESC4, DESC5, ST1, ST2, ST3, ST4, ST5) VALUES (%1, %2, 6, 12, 24, 48, 120, 60.5, 70.25, "
                              "80.75, 90.5, 95.25, 11.11, 22.22, 33.33, 44.44, 55.55)")
                   .arg(condition).arg(product));
    core::TDiretivas d = plainDirectives();
    d.ST_PROGR = QStringLiteral("S");
    d.EXIBE_PRECO_ESCALA = QStringLiteral("S");
    d.EXIBE_EAN13 = QStringLiteral("S");
    d.EXIBE_VALIDADE_PRODUTO = QStringLiteral("S");
    f.exec("UPDATE FILIAL SET USA_ST = 'S'");
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    search(*w, QStringLiteral("DIPIRONA"));
    const int row = rowOf(*w, product);
    ASSERT_GE(row, 0) << texts().toStdString();
    auto& model = w->productWidgets().model();
    w->dbGridProdutos()->setCurrentIndex(model.index(row, model.columnOf(QStringLiteral("QTDE"))));
    settle();

    auto* info = w->findChild<QWidget*>(QStringLiteral("panInfoProd"));
    auto* strip = w->findChild<QWidget*>(QStringLiteral("grdpnlprogressgrdpnlprogr1"));
    auto* validity = w->findChild<QWidget*>(QStringLiteral("panProdValid"));
    auto* barcode = w->findChild<QWidget*>(QStringLiteral("panCodBarras"));
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("RxDrwGrd1"));
    ASSERT_TRUE(info && strip && validity && barcode && grid);
    ASSERT_TRUE(strip->isVisible() && validity->isVisible() && barcode->isVisible());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblValidProd"))->text(), QStringLiteral("25/04/2029"));

    // From the right edge: strip, validity, barcode; the last two as wide as each other.
    EXPECT_GE(strip->geometry().right(), info->width() - 4);
    EXPECT_LE(validity->geometry().right(), strip->geometry().left());
    EXPECT_LE(barcode->geometry().right(), validity->geometry().left());
    EXPECT_EQ(barcode->width(), info->width() * 13 / 100);
    EXPECT_EQ(validity->width(), barcode->width());

    // Five tiers in four rows (quantity, discount, ST, price with ST), every cell whole.
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_EQ(grid->columnCount(), 6);
    EXPECT_TRUE(wholeInView(grid));
    EXPECT_TRUE(wholeInView(strip));
    const QRect viewport = grid->viewport()->rect();
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* cell = grid->item(r, c);
            ASSERT_TRUE(cell) << r << "," << c;
            const QRect place = grid->visualItemRect(cell);
            const QVariant font = cell->data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
            SCOPED_TRACE(cell->text().toStdString());
            EXPECT_TRUE(viewport.contains(place)) << r << "," << c;
            EXPECT_LE(metrics.horizontalAdvance(cell->text()) + 4, place.width()) << r << "," << c;
            EXPECT_LE(metrics.height(), place.height()) << r << "," << c;
        }
    // Its type no smaller than the window's, which is scaled to the screen.
    EXPECT_GE(QFontInfo(grid->font()).pixelSize(), QFontInfo(w->font()).pixelSize());
    EXPECT_TRUE(grid->item(3, 0)->text().startsWith(QStringLiteral("Preço")));
    EXPECT_FALSE(grid->item(3, 5)->text().trimmed().isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();
}

// The title arrow above the product grid's row numbers opens "Selecionar colunas": the columns the
// set-up shows, ticked; "[Exibir com nome real]" lists their fields; what is unticked is hidden
// once "&OK" is pressed, and unticking every column is refused with a message.
TEST_F(OrderWindowLayoutTest, TheTitleArrowChoosesTheProductGridsColumns)
{
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    search(*w, QStringLiteral("DIP"));
    QTableView* grid = w->dbGridProdutos();
    auto& model = w->productWidgets().model();
    ASSERT_GT(model.rowCount(), 0) << texts().toStdString();
    auto* arrow = grid->findChild<QAbstractButton*>(QStringLiteral("TitleArrow"));
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(arrow->isVisible());
    // The arrow is drawn: its middle is dark on the light title cell.
    const QImage picture = arrow->grab().toImage();
    EXPECT_LT(picture.pixelColor(picture.width() / 2, picture.height() / 2).lightness(), 100);
    EXPECT_GT(picture.pixelColor(1, 1).lightness(), 150);
    const int maker = model.columnOf(QStringLiteral("FABRICANTE"));
    const int term = model.columnOf(QStringLiteral("PRAZO"));
    ASSERT_GE(maker, 0);
    ASSERT_FALSE(grid->isColumnHidden(maker));
    ASSERT_TRUE(term < 0 || grid->isColumnHidden(term));

    QStringList titles;
    QStringList fields;
    ModalInspector<orders::ColumnChooser> untickMaker([&](orders::ColumnChooser& chooser) {
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Selecionar colunas"));
        EXPECT_EQ(chooser.realNames()->text(), QStringLiteral("[Exibir com nome real]"));
        EXPECT_EQ(chooser.ok()->text(), QStringLiteral("&OK"));
        QListWidget* list = chooser.list();
        for (int i = 0; i < list->count(); ++i) {
            titles << list->item(i)->text();
            EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << list->item(i)->text().toStdString();
        }
        chooser.realNames()->setChecked(true);
        for (int i = 0; i < list->count(); ++i)
            fields << list->item(i)->text();
        list->item(int(titles.indexOf(QStringLiteral("Fabricante"))))->setCheckState(Qt::Unchecked);
        QTest::mouseClick(chooser.ok(), Qt::LeftButton);
    });
    QTest::mouseClick(arrow, Qt::LeftButton);
    settle();
    ASSERT_TRUE(untickMaker.seen());
    EXPECT_TRUE(titles.contains(QStringLiteral("Descrição"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("DESCRICAO_COMPLETA"))) << fields.join(u',').toStdString();
    // The always hidden "Prazo" is not offered.
    EXPECT_FALSE(fields.contains(QStringLiteral("PRAZO"))) << fields.join(u',').toStdString();
    EXPECT_TRUE(grid->isColumnHidden(maker));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << texts().toStdString();

    // Every column unticked: the message, and the dialog stays until one is ticked again.
    bool stayed = false;
    ModalInspector<orders::ColumnChooser> untickAll([&](orders::ColumnChooser& chooser) {
        QListWidget* list = chooser.list();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(chooser.ok(), Qt::LeftButton);
        stayed = chooser.isVisible() && chooser.result() != QDialog::Accepted;
    });
    QTest::mouseClick(arrow, Qt::LeftButton);
    settle();
    ASSERT_TRUE(untickAll.seen());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(texts(), QStringLiteral("Ao menos uma coluna deve ficar visível"));
    // Closed without OK: the grid as it was.
    EXPECT_FALSE(grid->isColumnHidden(model.columnOf(QStringLiteral("DESCRICAO_COMPLETA"))));
    EXPECT_TRUE(grid->isColumnHidden(maker));
}

namespace {

// The hint window on screen, once a hint was asked for at `pos` of `widget`.
QWidget* hintAt(QWidget* widget, const QPoint& pos)
{
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    testing_support::settle();
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            return top;
    return nullptr;
}

} // namespace

// Hints take two looks: a grid cell's full text italic on a caption band's colour, every other
// hint bold italic on the info background. The window's own hint (the spreadsheet import) shows
// where no control has one, until the mouse reaches the search box.
TEST_F(OrderWindowLayoutTest, HintsTakeTheirLooks)
{
    auto w = openWindow(plainDirectives());
    ASSERT_TRUE(w);
    search(*w, QStringLiteral("DIP"));
    QTableView* grid = w->dbGridProdutos();
    auto& model = w->productWidgets().model();
    ASSERT_GT(model.rowCount(), 0) << texts().toStdString();
    auto background = [](QWidget* tip) { return tip->grab().toImage().pixelColor(3, tip->height() / 2); };

    // A description cell: its full text, italic, on the caption band's colour.
    const QRect cell = grid->visualRect(model.index(0, model.columnOf(QStringLiteral("DESCRICAO_COMPLETA"))));
    QWidget* tip = hintAt(grid->viewport(), cell.center());
    ASSERT_TRUE(tip);
    EXPECT_EQ(QToolTip::text(), w->productSearch().store().row(0).DESCRICAO_COMPLETA);
    EXPECT_EQ(platform::ui::currentHintStyle(), platform::ui::HintStyle::Caption);
    EXPECT_TRUE(tip->font().italic());
    EXPECT_FALSE(tip->font().bold());
    EXPECT_EQ(background(tip), QColor(0xB9, 0xD1, 0xEA));

    // A search kind's hint: bold italic on the info background.
    auto* panel = w->findChild<orders::ProductFilterPanel*>(QStringLiteral("panRadiosFiltro"));
    QRadioButton* progressive = panel->radio(orders::SearchKind::Progressive);
    tip = hintAt(progressive, progressive->rect().center());
    ASSERT_TRUE(tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Produtos com desconto escalonado"));
    EXPECT_EQ(platform::ui::currentHintStyle(), platform::ui::HintStyle::Info);
    EXPECT_TRUE(tip->font().italic());
    EXPECT_TRUE(tip->font().bold());
    EXPECT_EQ(background(tip), QColor(0xFF, 0xFF, 0xE1));
    QToolTip::hideText();
    settle();

    // The window's own hint over a control without one, until the mouse enters the search box.
    QLabel* title = w->label(QStringLiteral("panNrPedido"));
    ASSERT_TRUE(title);
    ASSERT_TRUE(hintAt(title, title->rect().center()));
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Importar produtos de planilha Excel"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::font().bold());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w->EdConsulta(), &enter);
    QHelpEvent again(QEvent::ToolTip, title->rect().center(), title->mapToGlobal(title->rect().center()));
    QApplication::sendEvent(title, &again);
    EXPECT_FALSE(again.isAccepted()) << "nothing answers the hint";
}

// On every resize: the items grid's last column (the quantity) stays narrow and the description
// takes the width the others leave; with two terms the second takes the right half of the term
// row. Once shown, the pointer waits at the screen's top left corner.
TEST_F(OrderWindowLayoutTest, TheItemsGridsQuantityStaysNarrowAndTheSecondTermTakesHalfItsRow)
{
    core::TDiretivas d = plainDirectives();
    d.SEPARA_LINHA = "S";
    d.PRAZO_LINHA = "S";
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    EXPECT_EQ(QCursor::pos(), QPoint(15, 30));
    orders::HeaderLookup* second = w->lookup(HeaderRow::Term2);
    ASSERT_TRUE(second) << "two-term mode needs two product lines in the demo load";
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        w->showNormal();
        w->resize(size);
        settle();
        EXPECT_NEAR(second->width(), second->parentWidget()->width() / 2, 1);
        EXPECT_TRUE(wholeInView(second));
        QTableView* grid = w->dbGridItens();
        const auto& model = w->itemsGrid().model();
        const int quantity = model.columnOf(QStringLiteral("QTDE"));
        const int description = model.columnOf(QStringLiteral("DESCRICAO"));
        const QFontMetrics titles(grid->horizontalHeader()->font());
        EXPECT_LE(grid->columnWidth(quantity), std::max(40, titles.horizontalAdvance(QStringLiteral("Qtde.")) + 12));
        EXPECT_GE(grid->columnWidth(description), 210);
        EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    }
}

// Each column of the customer's drop-down list has its title, the state's "UF" among them; and
// the footer's first date line shows the user's load date as the load named it.
TEST_F(OrderWindowLayoutTest, TheCustomerListTitlesEveryColumnAndTheFooterDatesTheLoad)
{
    core::TDiretivas d = plainDirectives();
    d.DtCargaUsu = QStringLiteral("15/03/2027 12:00:07");
    auto w = openWindow(d);
    ASSERT_TRUE(w);
    const QAbstractItemModel* customers = w->lookup(HeaderRow::Customer)->view()->model();
    QStringList titles;
    for (int c = 0; c < customers->columnCount(); ++c)
        titles << customers->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Código", "Razão social", "UF", "Bairro"}));
    ASSERT_GT(w->DatesList()->count(), 0);
    EXPECT_EQ(w->DatesList()->item(0)->text(), QStringLiteral("Carga...........: 15/03/2027 12:00:07"));
}
