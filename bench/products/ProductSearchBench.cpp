// Product search on a full demo load (20,000 products): each search kind through QueryProducts
// (the procedure with its pricing, our database layer and the typed product rows), against a
// floor doing the same work as one set-based select: the same products sorted by their keys
// first (ORDEM, description, code), joined to the same load tables for the same prices,
// discounts, tiers, stock, tax values, kit and ordered quantities, with the term price and the
// best scale price computed in the select, fetched bare through the engine's OO API in the same
// run. Timed per kind: the first screen (the first group of rows the list shows while the query
// goes on; the whole list when it is shorter) and the whole list. A select from the procedure,
// fetched the bare way, is printed for orientation (the list runs the procedure's own text as a
// block, which skips the select's copy of every column). The database is made as the program
// makes it (the shipped db.XML) and filled by the data import.
//
//   bench_products [--scale F] [--folder DIR] [--kind NAME] [--sql TEXT] [--probe-ms MS] [--plan]
//                  [--print-floor]
//   (scale 1 = full size; DIR keeps the database; --kind times one search kind only, by its
//   name in the table; --sql times bare selects instead, in turns when there are several, for
//   MS milliseconds (5000), each against the first round by round, or prints their plans with
//   --plan; --print-floor prints each kind's floor select instead of timing it)
#include "BenchOptions.h"
#include "ProductFloor.h"
#include "core/directives/ReadDirectives.h"
#include "core/schema/ProcedureCatalogue.h"
#include "core/schema/SchemaUpgrade.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/LoadMapping.h"
#include "orders/products/QueryProducts.h"
#include "orders/products/SearchKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "platform/ui/WaitPanel.h"
#include "tools/demoload/DemoLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <firebird/Interface.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::BareSelect;
using bench::fail;
using bench::FloorHeader;
using bench::floorSql;
using bench::keysOf;
using bench::quoted;

using namespace orders;

class SilentPanel : public platform::ui::WaitPanel
{
public:
    void show(const QString&, const QString&) override {}
    void setText(const QString&) override {}
    void hide() override {}
};

QString scalar(platform::db::Connection& db, platform::db::Transaction& t, const QString& sql)
{
    platform::db::Statement q(db, t, sql);
    q.execute();
    return q.eof() ? QString() : q.field(0).asString();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The CPU time this thread has used, in ms: on a machine shared with other work it says more
// about a select's own cost than the wall clock (the embedded engine runs in the caller's thread).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs `f` until half a second has passed (at least 5 and at most 200 times); the median in ms.
template<typename F>
double timeMs(F&& f)
{
    std::vector<double> samples;
    QElapsedTimer total;
    total.start();
    while (samples.size() < 5 || (total.elapsed() < 500 && samples.size() < 200)) {
        QElapsedTimer t;
        t.start();
        f();
        samples.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(samples);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double scale = bench::option(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const QString keep = bench::option(args, QStringLiteral("--folder"));
    const QString onlyKind = bench::option(args, QStringLiteral("--kind"));
    QTemporaryDir temp;
    const QString programFolder = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(programFolder);
    platform::os::ProgramFolder::setOverride(programFolder);
    SilentPanel panel;
    platform::ui::WaitPanelScope panelScope(panel);

    platform::os::Settings settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    const bool loaded = QFile::exists(programFolder + "/DB/SB1.gdb");
    for (const char* name : {"db.XML", "CONF.json"}) {
        QFile::remove(programFolder + "/" + name);
        QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + name, programFolder + "/" + name);
    }

    platform::db::Connection db;
    platform::db::Transaction sessao(db);
    {
        core::SchemaUpgrade upgrade(db, sessao, core::ConnectionSettings(settings.text(QStringLiteral("database/password"))));
        platform::db::CreateOptions options;
        options.forcedWrites = false;
        upgrade.setCreateOptions(options);
        if (auto s = upgrade.upgradeDatabase(programFolder + "/db.XML", programFolder + "/DB/"); !s)
            fail(s.error());
    }
    if (!loaded) {
        std::printf("Writing and importing the demo load (scale %.2f)...\n", scale);
        const auto mapping = exchange::LoadMapping::read(programFolder + "/CONF.json");
        if (!mapping)
            fail(mapping.error());
        tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(scale));
        if (auto s = writer.write(programFolder + "/receber/tudo"); !s)
            fail(s.error());
        exchange::JsonDataImport(db, sessao).run();
        if (sessao.isActive())
            sessao.commit();
        QFile::remove(programFolder + "/receber/tudo/paramusu.ini");
    }
    sessao.startIfNeeded();
    auto directives = core::readDirectives(db, sessao);
    if (!directives)
        fail(directives.error());

    ProductQueryHeader header;
    header.orderId = QStringLiteral("00000001");
    header.customer = 10001;
    header.branch = scalar(db, sessao, "SELECT MIN(COD_FIL) FROM CLIENTE_FILIAL WHERE COD_CLI = 10001").toInt();
    header.condition = 1;
    header.term = 2;
    header.termCostFactor = scalar(db, sessao, "SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = 2").replace(',', '.');
    const QString products = scalar(db, sessao, "SELECT COUNT(*) FROM PRODUTO");

    const FloorHeader floorHeader = bench::floorHeaderOf(db, sessao, header.orderId, header.customer, header.branch,
                                                         header.condition, header.termCostFactor);
    const QString ean = scalar(db, sessao, "SELECT EAN13 FROM PRODUTO WHERE COD_PROD = 1005");
    const QString supplier = scalar(db, sessao, "SELECT F.RAZAO FROM FORNECEDOR F JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN "
                                                "WHERE P.COD_PROD = 1010").left(40);
    const QString reference = scalar(db, sessao, "SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    const QString cond = QString::number(header.condition);
    const QString promo = "PROMOCAO R LEFT JOIN PRODUTO P ON P.COD_PROD = R.COD_PROD WHERE R.COD_COND = " + cond +
                          " AND P.COD_PROD IS NOT NULL"
                          " AND CURRENT_DATE BETWEEN COALESCE(R.DTINICIO, CURRENT_DATE) AND COALESCE(R.DTFIM, CURRENT_DATE)";
    struct Case
    {
        const char* name;
        int kind;
        QString text;
        bool wide;
        QString keys;
    };
    const std::vector<Case> cases = {
        {"code", SearchKind::Code, "1005", false, keysOf("PRODUTO P WHERE P.COD_PROD = 1005")},
        {"EAN-13", SearchKind::Barcode, ean, false, keysOf("PRODUTO P WHERE P.EAN13 = " + quoted(ean))},
        {"description", SearchKind::Description, "DIPIRONA", false,
         keysOf("PRODUTO P WHERE P.DESCRICAO STARTING WITH 'DIPIRONA'")},
        {"description A", SearchKind::Description, "A", false, keysOf("PRODUTO P WHERE P.DESCRICAO STARTING WITH 'A'")},
        {"description %...%", SearchKind::Description, "SÓDICA 5", true,
         keysOf("PRODUTO P WHERE P.DESCRICAO CONTAINING 'SÓDICA 5'")},
        {"description %MG%", SearchKind::Description, "MG", true, keysOf("PRODUTO P WHERE P.DESCRICAO CONTAINING 'MG'")},
        {"supplier", SearchKind::Supplier, supplier, false,
         keysOf("FORNECEDOR F LEFT JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN WHERE UPPER(F.RAZAO) STARTING WITH " +
                    quoted(supplier) + " AND P.COD_PROD IS NOT NULL",
                true)},
        {"active ingredient", SearchKind::ActiveIngredient, "PARACETAMOL", false,
         keysOf("PRODUTO P WHERE P.PRINCIPIO STARTING WITH 'PARACETAMOL'")},
        {"reference", SearchKind::Reference, reference, false,
         keysOf("PRODUTO P WHERE P.REFERENCIA = " + quoted(reference) + " OR P.COD_PROD = " + reference)},
        {"promotions", SearchKind::Promotion, "###", false, keysOf(promo + " AND R.PROMO IN (1, -12)", true)},
        {"featured promotions", SearchKind::FeaturedPromotion, "###", false, keysOf(promo + " AND R.PROMO = -12", true)},
        {"progressive", SearchKind::Progressive, "###", false,
         keysOf("TMP_PROGRESSIVO G LEFT JOIN PRODUTO P ON P.COD_PROD = G.COD_PROD WHERE G.COD_FAT = " + cond +
                    " AND P.COD_PROD IS NOT NULL",
                true)},
        {"condition products", SearchKind::ConditionProducts, "###", false,
         keysOf("PRODUTO P WHERE EXISTS (SELECT 1 FROM COND_PROD C WHERE C.COD_COND = " + cond +
                " AND C.COD_PRODUTO = P.COD_PROD AND C.ST_CONFIG = 0)")},
        {"order's products", SearchKind::OrderItems, "#P", false,
         keysOf("PEDIDO_ITEM I JOIN PRODUTO P ON P.COD_PROD = I.CD_PROD WHERE I.ID_PEDIDO = " + quoted(header.orderId) +
                    " AND I.CD_KIT = -1",
                true)},
    };

    // Bare selects given with --sql are timed in turns (so that a machine whose speed drifts
    // weighs on all alike): the median and the quickest of each.
    std::vector<std::unique_ptr<BareSelect>> probes;
    for (const QString& sql : bench::optionValues(args, QStringLiteral("--sql")))
            try {
                probes.push_back(std::make_unique<BareSelect>(db, sessao, sql));
            } catch (const Firebird::FbException& e) {
                char text[1024];
                Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
                fail(QStringLiteral("select %1: %2").arg(probes.size() + 1).arg(QString::fromUtf8(text)));
            }
    if (!probes.empty() && args.contains(QStringLiteral("--plan"))) {
        for (std::size_t p = 0; p < probes.size(); ++p)
            std::printf("select %zu:%s\n\n", p + 1, qPrintable(probes[p]->plan()));
        return 0;
    }
    if (!probes.empty()) {
        const int probeMs = bench::option(args, QStringLiteral("--probe-ms"), QStringLiteral("5000")).toInt();
        std::vector<std::vector<double>> samples(probes.size());
        std::vector<std::vector<double>> cpu(probes.size());
        std::vector<int> rows(probes.size());
        QElapsedTimer total;
        total.start();
        while (samples[0].size() < 7 || (total.elapsed() < probeMs && samples[0].size() < 200))
            for (std::size_t p = 0; p < probes.size(); ++p) {
                QElapsedTimer t;
                const double c0 = threadCpuMs();
                t.start();
                rows[p] = probes[p]->run();
                samples[p].push_back(t.nsecsElapsed() / 1e6);
                cpu[p].push_back(threadCpuMs() - c0);
            }
        for (std::size_t p = 0; p < probes.size(); ++p)
            std::printf("select %zu: %d rows, median %.3f ms, quickest %.3f ms; CPU median %.3f ms, least %.3f ms\n", p + 1,
                        rows[p], median(samples[p]), *std::min_element(samples[p].begin(), samples[p].end()),
                        median(cpu[p]), *std::min_element(cpu[p].begin(), cpu[p].end()));
        // Each select against the first in the same round, so that a machine whose speed drifts
        // between rounds weighs on both alike.
        for (std::size_t p = 1; p < probes.size(); ++p) {
            std::vector<double> ratios;
            for (std::size_t r = 0; r < samples[p].size(); ++r)
                ratios.push_back(cpu[p][r] / cpu[0][r]);
            std::printf("select %zu / select 1: median of the rounds %.3f (%zu rounds)\n", p + 1, median(ratios), ratios.size());
        }
        return 0;
    }
    ProductRowStore store;
    QueryProducts query(db, sessao, *directives, store);
    query.setHeader(header);
    const int firstRows = QueryProducts::FirstScreenRows;
    const auto& contract = core::procedureContract(core::Procedure::SP_CONSULTA_PRODUTO);
    std::printf("%s products, customer %d, branch %d, condition %d, term %d (factor %s)\n", qPrintable(products),
                header.customer, header.branch, header.condition, header.term, qPrintable(header.termCostFactor));
    std::printf("first screen: the first %d rows the list shows (aim <= 100 ms); whole: every row (aim <= 1.3 x floor)\n\n",
                firstRows);
    std::printf("%-22s %6s %12s %12s %12s %12s %7s %12s\n", "search kind", "rows", "first ms", "whole ms", "floor first",
                "floor whole", "ratio", "procedure ms");
    double worstFirst = 0;
    double worstRatio = 0;
    int differingKinds = 0;
    for (const Case& c : cases) {
        if (!onlyKind.isEmpty() && onlyKind != QLatin1String(c.name))
            continue;
        BareSelect floor(db, sessao, floorSql(floorHeader, c.keys));
        if (args.contains(QStringLiteral("--print-floor"))) {
            std::printf("%s\n", qPrintable(floorSql(floorHeader, c.keys)));
            continue;
        }
        QString text = QueryProducts::searchParameter(c.kind, c.text, c.wide);
        QString procedureSql = contract.selectAll();
        const QStringList values = {quoted(header.orderId), QString::number(header.customer), QString::number(header.branch),
                                    QString::number(header.condition), QString::number(header.term),
                                    QString::number(c.kind), quoted(text), "'T'", "0", "0"};
        for (int i = 0; i < contract.parameters().size(); ++i)
            procedureSql.replace(":" + contract.parameters()[i] + (i + 1 < contract.parameters().size() ? "," : ")"),
                                 values[i] + (i + 1 < contract.parameters().size() ? "," : ")"));
        BareSelect procedure(db, sessao, procedureSql);

        // Ours: the first screen is when the list first shows rows while the query goes on.
        QElapsedTimer clock;
        double firstMs = -1;
        query.rowsArrived = [&] {
            if (firstMs < 0)
                firstMs = clock.nsecsElapsed() / 1e6;
        };
        std::vector<double> firsts;
        const auto runOurs = [&] {
            firstMs = -1;
            clock.start();
            query.run(c.kind, c.text, c.wide);
            const double whole = clock.nsecsElapsed() / 1e6;
            firsts.push_back(firstMs < 0 ? whole : firstMs);
        };
        runOurs();
        const int rows = store.count();
        // The list must hold the floor's values row for row, not only as many rows.
        const QStringList differences = bench::differencesFromFloor(
            db, sessao, floorSql(floorHeader, c.keys), store, directives->TIPO_PROGR == QLatin1String("P"),
            floorHeader.branchUsesST && (directives->USA_ST == QLatin1String("S") || directives->USA_ST == QLatin1String("O")));
        if (!differences.isEmpty()) {
            ++differingKinds;
            std::printf("  %s: the list differs from the floor:\n    %s\n", c.name, qPrintable(differences.join("\n    ")));
        }
        // Rounds of the three in turn, so that a machine busy with other work weighs on all alike.
        firsts.clear();
        std::vector<double> oursWhole, floorFirsts, floorWhole, procWhole;
        QElapsedTimer total;
        total.start();
        while (oursWhole.size() < 5 || (total.elapsed() < 1500 && oursWhole.size() < 200)) {
            QElapsedTimer t;
            t.start();
            runOurs();
            oursWhole.push_back(t.nsecsElapsed() / 1e6);
            double f = 0;
            t.restart();
            floor.run(&f, firstRows);
            floorWhole.push_back(t.nsecsElapsed() / 1e6);
            floorFirsts.push_back(f);
            t.restart();
            procedure.run();
            procWhole.push_back(t.nsecsElapsed() / 1e6);
        }
        const double ours = median(oursWhole);
        const double bare = median(floorWhole);
        const double proc = median(procWhole);
        const double first = median(firsts);
        const double ratio = bare > 0 ? ours / bare : 0.0;
        worstFirst = std::max(worstFirst, first);
        if (rows >= firstRows)
            worstRatio = std::max(worstRatio, ratio);
        std::printf("%-22s %6d %12.3f %12.3f %12.3f %12.3f %7.2f %12.3f\n", c.name, rows, first, ours,
                    median(floorFirsts), bare, ratio, proc);
    }
    std::printf("\nworst first screen %.1f ms (aim <= 100 ms); worst whole-list ratio of the lists longer than a "
                "screen %.2f (aim <= 1.3)\n",
                worstFirst, worstRatio);
    if (differingKinds > 0)
        std::printf("%d search kinds list other values than their floors\n", differingKinds);
    else
        std::printf("every list holds its floor's values, row for row\n");
    sessao.rollback();
    db.close();
    return differingKinds > 0 ? 1 : 0;
}
