// The long product list as the order taker waits for it: "Prod. condição" clicked in the real
// order window (TFrmPedidos, offscreen) on the demo load of the given scale, timed from the click
// until the complete list is shown (the query, the rows, the grid laid out and painted), and the
// first screen (the first paint of the grid with rows while the query goes on). The floor, timed
// in the same rounds in turn with ours, is the set-based select of the same products with the
// same prices (bench/support/ProductFloor.h), fetched bare; the list's values are checked row for
// row against it.
//
//   bench_product_window [--scale F] [--rounds N]   (scale 1 = the full demo load, 20,000 products)
#include "BenchOptions.h"
#include "core/directives/TDiretivas.h"
#include "OrderWindowShown.h"
#include "DemoOrderFolder.h"
#include "ProductFloor.h"

#include "orders/OrderSession.h"
#include "orders/products/ProductSearch.h"
#include "orders/products/SearchKinds.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/OrderWindowKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The time of the grid's first paint with rows while the product query still reads.
class FirstPaint : public QObject
{
public:
    FirstPaint(orders::TFrmPedidos& w, const QElapsedTimer& clock) : m_w(w), m_clock(clock)
    {
        w.dbGridProdutos()->viewport()->installEventFilter(this);
    }
    double ms = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (ms < 0 && event->type() == QEvent::Paint && m_w.dbGridProdutos()->model()->rowCount() > 0
            && m_w.productSearch().query().productStatement().isOpen())
            ms = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    orders::TFrmPedidos& m_w;
    const QElapsedTimer& m_clock;
};

// The CPU time of the whole process (the window's thread and the pool's), in ms: beside the
// wall clock it tells the window's work from its waiting.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSORA_PAUSE_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double scale = bench::option(app.arguments(), QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const int rounds = bench::option(app.arguments(), QStringLiteral("--rounds"), QStringLiteral("9")).toInt();
    orders::OrderSession::setDocumentsAlertEnabled(false);
    DemoOrderFolder folder(scale);
    platform::ui::ScriptedDialogs dialogs;
    const core::TDiretivas directives = folder.directives();
    orders::TFrmPedidos window(folder.db(), folder.sessao(), directives);
    bench::showNewOrder(window);
    auto* radios = window.findChild<orders::ProductFilterPanel*>();
    QRadioButton* condition = radios ? radios->radio(orders::SearchKind::ConditionProducts) : nullptr;
    if (!condition || !condition->isVisible())
        bench::fail(QStringLiteral("the window shows no \"Prod. condição\""));

    auto& search = window.productSearch();
    const orders::ProductQueryHeader h = search.header();
    const bench::FloorHeader floorHeader =
        bench::floorHeaderOf(folder.db(), folder.sessao(), h.orderId, h.customer, h.branch, h.condition, h.termCostFactor);
    const QString floorSelect = bench::floorSql(
        floorHeader, bench::keysOf(QStringLiteral("PRODUTO P WHERE EXISTS (SELECT 1 FROM COND_PROD C WHERE C.COD_COND = %1 "
                                                  "AND C.COD_PRODUTO = P.COD_PROD AND C.ST_CONFIG = 0)")
                                       .arg(h.condition)));
    folder.sessao().startIfNeeded();
    bench::BareSelect floor(folder.db(), folder.sessao(), floorSelect);

    QElapsedTimer clock;
    FirstPaint firstPaint(window, clock);
    // One showing of the list: the click, then what the window paints before it waits for the user.
    const auto ours = [&] {
        firstPaint.ms = -1;
        clock.start();
        QTest::mousePress(condition, Qt::LeftButton, {}, QPoint(4, 4));
        settle();
        return clock.nsecsElapsed() / 1e6;
    };
    ours();   // warms the caches of both sides alike: the floor reads the same pages
    floor.run();
    const int rows = search.store().count();
    if (!dialogs.texts().isEmpty())
        bench::fail(QStringLiteral("the window said: ") + dialogs.texts().join(u'\n'));
    const QStringList differences = bench::differencesFromFloor(
        folder.db(), folder.sessao(), floorSelect, search.store(), directives.TIPO_PROGR == QLatin1String("P"),
        floorHeader.branchUsesST && core::isSOrO(directives.USA_ST), 20, false);

    // Ours and the floor in turn, so that a machine busy with other work weighs on both alike.
    std::vector<double> whole, first, floorWhole, floorFirst, cpu, floorCpu;
    for (int r = 0; r < rounds; ++r) {
        double c = processCpuMs();
        whole.push_back(ours());
        cpu.push_back(processCpuMs() - c);
        first.push_back(firstPaint.ms < 0 ? whole.back() : firstPaint.ms);
        double f = 0;
        QElapsedTimer t;
        t.start();
        c = processCpuMs();
        floor.run(&f, orders::QueryProducts::FirstScreenRows);
        floorWhole.push_back(t.nsecsElapsed() / 1e6);
        floorCpu.push_back(processCpuMs() - c);
        floorFirst.push_back(f);
    }
    const double ratio = median(whole) / median(floorWhole);
    std::printf("\"Prod. condição\" in the order window: %d rows, %d rounds (scale %g)\n", rows, rounds, scale);
    std::printf("window: first screen %.1f ms, whole list shown %.1f ms (median; quickest %.1f)\n", median(first),
                median(whole), *std::min_element(whole.begin(), whole.end()));
    std::printf("floor:  first %d rows %.1f ms, whole %.1f ms (median; quickest %.1f)\n",
                orders::QueryProducts::FirstScreenRows, median(floorFirst), median(floorWhole),
                *std::min_element(floorWhole.begin(), floorWhole.end()));
    std::printf("CPU:    window %.1f ms, floor %.1f ms (median)\n", median(cpu), median(floorCpu));
    std::printf("ratio %.2fx the floor (aim <= 1.3); first screen %.1f ms (aim <= 100 ms)\n", ratio, median(first));
    if (!differences.isEmpty()) {
        std::printf("the list differs from the floor:\n  %s\n", qPrintable(differences.join(QStringLiteral("\n  "))));
        return 1;
    }
    std::printf("the list holds the floor's values, row for row\n");
    return 0;
}
