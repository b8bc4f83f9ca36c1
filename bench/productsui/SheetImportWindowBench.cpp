// The spreadsheet import as the order taker waits for it: a sheet of products of the demo load
// imported into an order of the real order window (TFrmPedidos, offscreen), its wait window
// TFRMALERTA showing the progress, against the same import code run on the same order with no
// window and no wait panel, in turn, in the same run. Each round starts from the order without
// items. The ratio is what the window adds to the import.
//
//   bench_sheet_window [--scale F] [--rows N] [--rounds R]   (scale 1 = the full demo load)
#include "BenchOptions.h"
#include "OrderWindowShown.h"
#include "DemoOrderFolder.h"
#include "SheetFiles.h"

#include "orders/OrderSession.h"
#include "orders/items/SheetImport.h"
#include "orders/products/ProductSearch.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/WaitPanel.h"
#include "platform/ui/qt/QtUserInterface.h"
#include "support/OrderWindowKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class SilentPanel : public platform::ui::WaitPanel
{
public:
    void show(const QString&, const QString&) override {}
    void setText(const QString&) override {}
    void hide() override {}
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSORA_PAUSE_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double scale = bench::option(app.arguments(), QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const int wanted = bench::option(app.arguments(), QStringLiteral("--rows"), QStringLiteral("2000")).toInt();
    const int rounds = bench::option(app.arguments(), QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    orders::OrderSession::setDocumentsAlertEnabled(false);
    DemoOrderFolder folder(scale);
    platform::ui::ScriptedDialogs dialogs;

    orders::TFrmPedidos window(folder.db(), folder.sessao(), folder.directives());
    window.setPriceCipher(&folder.priceCipher());
    bench::showNewOrder(window);
    window.sheetImportOutside().resultDialog = [](const QString&, const QString&, bool, bool) { return -1; };
    // Products of the order's condition, each once: every row becomes an item.
    const QStringList barcodes = folder.rows(
        QStringLiteral("SELECT FIRST %1 P.EAN13 FROM PRODUTO P WHERE P.EAN13 > '' AND EXISTS (SELECT 1 FROM COND_PROD C "
                       "WHERE C.COD_COND = %2 AND C.COD_PRODUTO = P.COD_PROD) ORDER BY P.COD_PROD")
            .arg(wanted)
            .arg(window.productSearch().header().condition));
    sheetfiles::Rows rows = {{sheetfiles::text(QStringLiteral("codbarras")), sheetfiles::text(QStringLiteral("qtde"))}};
    for (const QString& barcode : barcodes)
        rows << QList<sheetfiles::Cell>{sheetfiles::text(barcode), sheetfiles::number(1)};
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("pedido.csv"));
    sheetfiles::writeCsv(sheet, rows);

    orders::OrderSession& session = window.session();
    const QString order = session.orderKey();

    const auto emptyOrder = [&] {
        folder.exec(QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(order));
        session.items().reopen(order);
    };
    const auto itemCount = [&] {
        return folder.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(order)).toInt();
    };
    // Ours: the window's import, its wait window painting the progress.
    platform::ui::WindowWaitPanel waitWindow;
    const auto ours = [&] {
        emptyOrder();
        platform::ui::WaitPanelScope scope(waitWindow);
        dialogs.answer({platform::ui::Answer::Yes, platform::ui::Answer::Yes});
        QElapsedTimer t;
        t.start();
        window.importSpreadsheet(sheet);
        QApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    // The floor: the same import on the same order, without the window or a panel.
    SilentPanel silent;
    const auto bare = [&] {
        emptyOrder();
        platform::ui::WaitPanelScope scope(silent);
        dialogs.answer({platform::ui::Answer::Yes, platform::ui::Answer::Yes});
        orders::items::SheetImport import(session, &folder.priceCipher(), folder.folder().path());
        import.hooks().resultDialog = [](const QString&, const QString&, bool, bool) { return -1; };
        QElapsedTimer t;
        t.start();
        import.run(sheet);
        return t.nsecsElapsed() / 1e6;
    };
    std::vector<double> oursMs, floorMs;
    int oursItems = 0, floorItems = 0;
    for (int r = 0; r < rounds; ++r) {
        oursMs.push_back(ours());
        oursItems = itemCount();
        floorMs.push_back(bare());
        floorItems = itemCount();
    }
    std::printf("a sheet of %lld rows imported into an order, %d rounds in turn (scale %g)\n", qlonglong(barcodes.size()),
                rounds, scale);
    std::printf("window: %.1f ms (median), %d items; without the window: %.1f ms, %d items; ratio %.2fx (aim <= 1.2)\n",
                median(oursMs), oursItems, median(floorMs), floorItems, median(oursMs) / median(floorMs));
    // Every round, in the order run: the spread tells a busy machine from a steady difference.
    for (std::size_t r = 0; r < oursMs.size(); ++r)
        std::printf("round %zu: window %.1f ms, without %.1f ms\n", r + 1, oursMs[r], floorMs[r]);
    if (oursItems != floorItems || oursItems == 0)
        bench::fail(QStringLiteral("the two imports wrote other items: ") + dialogs.texts().join(u'\n').left(2000));
    return 0;
}
