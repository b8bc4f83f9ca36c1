#pragma once

// The order window tests' fixtures: a demo order folder, the window opened on it, and the
// pricing tests' window on one product.

#include "../DemoOrderFolder.h"

#include <QDir>
#include "core/cipher/PriceCipher.h"
#include "orders/productsui/ProductGridModel.h"
#include "orders/manager/OrderManager.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "platform/os/Settings.h"

#include "orders/window/HeaderLookup.h"
#include "orders/window/OrderDialogs.h"
#include "orders/window/TFrmPedidos.h"
#include "orders/window/ItemsGridWidgets.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricingui/InvalidQuantityDialog.h"
#include "platform/os/Formats.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"
#include "support/ShippedCipher.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using orders::HeaderRow;
using orders::TFrmPedidos;

class TFrmPedidosTest : public ::testing::Test
{
protected:
    // The alert of due documents is a modal dialog of its own at the window's start.
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }
    std::unique_ptr<TFrmPedidos> openWindow(int number = -1)
    {
        auto window = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), f.directives());
        if (!window->openOrder(number))
            return nullptr;
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        return window;
    }
    void settle() { testing_support::settle(); }
    void fillHeaderFromTheKeyboard(TFrmPedidos& w) { testing_support::fillHeaderFromTheKeyboard(w); }
    void pickFromList(orders::HeaderLookup* lookup, int steps = 1) { testing_support::pickFromList(lookup, steps); }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
};

// Answers every "Quantidade inválida!" dialog the window opens, keeping what each one said.
class RefusalAnswers : public QObject
{
public:
    RefusalAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<orders::pricing::InvalidQuantityDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen << dialog->productLabel()->text() + u'|' + dialog->messageLabel()->text() + u'|'
                        + dialog->typedLabel()->text();
            dialog->accept();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};

class OrderWindowPricingTest : public TFrmPedidosTest
{
protected:
    // Header from the keyboard, then a search by the product's description: the grid on the
    // product's row, in its quantity column.
    std::unique_ptr<TFrmPedidos> windowOnProduct(int product, const core::TDiretivas& directives)
    {
        auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), directives);
        if (!w->openOrder(-1))
            return nullptr;
        w->resize(1280, 800);
        w->show();
        w->activateWindow();
        settle();
        fillHeaderFromTheKeyboard(*w);
        const QString description = f.scalar(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = %1").arg(product));
        QTest::keyClicks(w->EdConsulta(), description.left(20).trimmed());
        QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
        settle();
        const auto& store = w->productSearch().store();
        int row = -1;
        for (int i = 0; i < store.count(); ++i)
            if (store.row(i).CODIGO.trimmed().toInt() == product)
                row = i;
        if (row < 0)
            return nullptr;
        auto* model = &w->productWidgets().model();
        w->dbGridProdutos()->setCurrentIndex(model->index(row, model->columnOf(QStringLiteral("QTDE"))));
        settle();
        return w;
    }
    // A quantity entered into the current cell (as the quantity editor hands it to the grid's
    // model), then Enter in the grid: the quantity rules, and the panel closes when they pass.
    void typeQuantity(TFrmPedidos& w, const QString& quantity)
    {
        QTableView* grid = w.dbGridProdutos();
        grid->setFocus();
        ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), quantity, Qt::EditRole));
        settle();
        QTest::keyClick(grid, Qt::Key_Return);
        settle();
    }
    // The window on a product with tiers loaded per product (TIPO_PROGR "F"): 10 units 40 %,
    // 30 units 50 %, under every condition of the demo load (whichever the keyboard picks).
    std::unique_ptr<TFrmPedidos> windowOnTieredProduct(int product)
    {
        core::TDiretivas d = plainDirectives();
        d.TIPO_PROGR = QStringLiteral("F");
        d.ST_PROGR = QStringLiteral("N");
        f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
        for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
            f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2) "
                                  "VALUES (%1, %2, 10, 30, 40, 50)").arg(condition).arg(product));
        return windowOnProduct(product, d);
    }
    const orders::ProductRow& currentRow(TFrmPedidos& w) { return *w.productSearch().store().currentRow(); }
    // A product of the demo load that takes any quantity (no pack multiple, no maximum, stock).
    int plainProduct()
    {
        // Line 1: without the split by line, the totals count lines 0 and 1 only.
        return f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE COALESCE(MULTIPLO, 1) <= 1 "
                        "AND COALESCE(CDLINHA, 0) <= 1 AND DESCRICAO STARTING WITH 'DIP' ORDER BY COD_PROD")
            .toInt();
    }
    core::TDiretivas plainDirectives() { return f.plainDirectives(); }
};
