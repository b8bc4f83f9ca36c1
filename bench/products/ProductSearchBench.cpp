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
//   bench_products [--scale F] [--folder DIR] [--kind NAME] [--sql TEXT] [--print-floor]
//   (scale 1 = full size; DIR keeps the database; --kind times one search kind only, by its
//   name in the table; --sql times bare selects instead, in turns when there are several;
//   --print-floor prints each kind's floor select instead of timing it)
#include "BenchOptions.h"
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
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::fail;

using namespace orders;

class SilentPanel : public platform::ui::WaitPanel
{
public:
    void show(const QString&, const QString&) override {}
    void setText(const QString&) override {}
    void hide() override {}
};

// A select prepared once through the engine's OO API; each run fetches every row into the
// message buffer and nothing more.
class BareSelect
{
public:
    BareSelect(platform::db::Connection& connection, platform::db::Transaction& transaction, const QString& sql)
        : m_status(Firebird::fb_get_master_interface()->getStatus()), m_attachment(connection.attachment()),
          m_transaction(transaction.handleForUse())
    {
        const QByteArray text = sql.toUtf8();
        m_statement = m_attachment->prepare(&m_status, m_transaction, 0, text.constData(), 3,
                                            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        m_meta = m_statement->getOutputMetadata(&m_status);
        m_buffer.resize(m_meta->getMessageLength(&m_status));
    }
    ~BareSelect()
    {
        m_meta->release();
        m_statement->free(&m_status);
        m_status.dispose();
    }
    // Fetches every row; `firstMs` gets the time until `firstRows` rows were fetched (the
    // whole when there are fewer).
    int run(double* firstMs = nullptr, int firstRows = 0)
    {
        QElapsedTimer t;
        t.start();
        Firebird::IResultSet* cursor = m_statement->openCursor(&m_status, m_transaction, nullptr, nullptr, m_meta, 0);
        int rows = 0;
        while (cursor->fetchNext(&m_status, m_buffer.data()) == Firebird::IStatus::RESULT_OK)
            if (++rows == firstRows && firstMs)
                *firstMs = t.nsecsElapsed() / 1e6;
        cursor->close(&m_status);
        if (firstMs && rows < firstRows)
            *firstMs = t.nsecsElapsed() / 1e6;
        return rows;
    }

private:
    Firebird::ThrowStatusWrapper m_status;
    Firebird::IAttachment* m_attachment;
    Firebird::ITransaction* m_transaction;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_meta = nullptr;
    std::vector<unsigned char> m_buffer;
};

QString scalar(platform::db::Connection& db, platform::db::Transaction& t, const QString& sql)
{
    platform::db::Statement q(db, t, sql);
    q.execute();
    return q.eof() ? QString() : q.field(0).asString();
}

QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

// What the floor's select needs of the header, as the procedure looks it up.
struct FloorHeader
{
    QString order;
    int customer = 0;
    int branch = 0;
    int condition = 0;
    QString factor;   // the term's cost factor, plain text
    int stockPosition = 0;
    QString branchState;
    bool branchUsesST = false;
    QString customerState;
    QString customerInvoice;
};

// The floor: `keys` selects the codes of the kind's products in the list's order; every
// product joins the load tables once, with each price source read only while none was found,
// and the term price (truncated to cents) and the best scale price computed in the select.
QString floorSql(const FloorHeader& h, const QString& keys)
{
    const QString order = quoted(h.order);
    const QString cond = QString::number(h.condition);
    const QString cli = QString::number(h.customer);
    const QString fil = QString::number(h.branch);
    const QString st = h.branchUsesST
                           ? QStringLiteral("(SELECT ST FROM SP_CALCULA_ST(Q.PRECO_1, Q.DESCONTO, Q.IVA, Q.TPMC, Q.FP, Q.ARET, "
                                            "Q.BRET, Q.BNOR, Q.RED, Q.ANOR, Q.ID_TRIB, Q.ID_SUB, 0))")
                           : QStringLiteral("0");
    return QStringLiteral(
               "SELECT Q.*, TRUNC(CAST(Q.PRECO_1 * %1 AS NUMERIC(18,4)), 2) AS PRECO_PRAZO, %2 AS ST, "
               "IIF(Q.MELHOR > 0 AND Q.MELHOR > Q.DESCONTO, "
               "CAST(TRUNC(CAST(Q.PRECO_1 * %1 AS NUMERIC(18,4)), 2) * (1 - Q.MELHOR / 100) AS NUMERIC(18,4)), NULL) AS MELHOR_PRECO "
               "FROM (SELECT P.COD_PROD, P.DESCRICAO, P.DESCRICAO_COMPLETA, COALESCE(P.CAIXA, 0) CAIXA, FO.FANTASIA, P.COD_FORN, "
               "P.PRINCIPIO, P.REFERENCIA, P.VALIDADE, P.EXIBEVALID, IIF(P.VALIDADE < CURRENT_DATE, 'S', 'N') VENCIDO, "
               "COALESCE(P.CDLINHA, 0) CDLINHA, P.PRECO_FABRICA, P.PMC, P.MULTIPLO, COALESCE(L.QTD_MAX, P.QTDE_MAX) QMAX, "
               "COALESCE(L.QTD_MIN, P.QTDE_MIN) QMIN, P.EAN13, COALESCE(P.ID_TRIBUTACAO, 0) ID_TRIB, "
               "COALESCE(P.ID_TRIBUTACAO_SUB, 0) ID_SUB, P.ORDEM, COALESCE(E.QTDE_EST, 0) ESTOQUE, "
               "COALESCE(E.SINALESTOQUE, IIF(COALESCE(E.QTDE_EST, 0) > 0, 'DISPONÍVEL', 'SEM ESTQ')) SINAL, "
               "COALESCE(X.PRECO, "
               "(SELECT PC.PRECO FROM TMP_PRECO_CONDICAO PC WHERE PC.COD_COND = %3 AND PC.COD_PRODUTO = P.COD_PROD AND PC.ST_CONFIG = 0), "
               "(SELECT PT.PRECO FROM TMP_PRECO_TABELA PT WHERE PT.TBL = 1 AND PT.COD_PRODUTO = P.COD_PROD AND PT.COD_FIL = %4), "
               "(SELECT TP.PRECO FROM TMP_PRODUTO TP WHERE TP.COD_PROD = P.COD_PROD)) PRECO_1, "
               "COALESCE(X.DESCONTO, DC.DESCONTO, CP.DESCONTO, CF.DESCONTO, CG.DESCONTO, 0) DESCONTO, "
               "CASE WHEN X.DESCONTO IS NOT NULL THEN 'EXCECAO' WHEN DC.DESCONTO IS NOT NULL THEN 'CLIENTE' "
               "WHEN CP.DESCONTO IS NOT NULL THEN 'PRODUTO' WHEN CF.DESCONTO IS NOT NULL THEN 'FORNECEDOR' "
               "WHEN CG.DESCONTO IS NOT NULL THEN 'GRUPO' ELSE 'NAO' END TIPODESC, "
               "COALESCE(G.QTDE1, 0) Q1, COALESCE(G.QTDE2, 0) Q2, COALESCE(G.QTDE3, 0) Q3, COALESCE(G.QTDE4, 0) Q4, "
               "COALESCE(G.QTDE5, 0) Q5, COALESCE(G.DESC1, 0) D1, COALESCE(G.DESC2, 0) D2, COALESCE(G.DESC3, 0) D3, "
               "COALESCE(G.DESC4, 0) D4, COALESCE(G.DESC5, 0) D5, COALESCE(G.ST1, 0) S1, COALESCE(G.ST2, 0) S2, "
               "COALESCE(G.ST3, 0) S3, COALESCE(G.ST4, 0) S4, COALESCE(G.ST5, 0) S5, "
               "MAXVALUE(COALESCE(G.DESC1, 0), COALESCE(G.DESC2, 0), COALESCE(G.DESC3, 0), COALESCE(G.DESC4, 0), "
               "COALESCE(G.DESC5, 0)) MELHOR, COALESCE(R.PROMO, 0) PROMO, "
               "COALESCE(T.PRECO_IVA, 0) IVA, COALESCE(T.PRECO_PMC, 0) TPMC, COALESCE(T.PRECO_FP, 0) FP, "
               "COALESCE(T.ALIQUOTAICMSRET, 0) ARET, COALESCE(T.ALIQUOTAICMS, 0) ANOR, COALESCE(T.BASEICMSRET, 0) BRET, "
               "COALESCE(T.BASEICMSNOR, 0) BNOR, COALESCE(T.REDUTORBASEICMSRET, 0) RED, "
               "(SELECT FIRST 1 K.DESCRICAO FROM PEDIDO_ITEM I LEFT JOIN KIT_PROMOCAO K ON K.CD_KIT = I.CD_KIT "
               "WHERE I.ID_PEDIDO = %5 AND I.CD_PROD = P.COD_PROD AND I.CD_KIT <> -1) KIT, "
               "(SELECT FIRST 1 U.UNIDADE FROM PRODUTO_UNIDADE U WHERE U.COD_PROD = P.COD_PROD "
               "ORDER BY IIF(U.PRINCIPAL = 'S', 0, 1)) UNIDADE, "
               "(SELECT COALESCE(SUM(I.QTDE), 0) FROM PEDIDO_ITEM I WHERE I.ID_PEDIDO = %5 AND I.CD_PROD = P.COD_PROD "
               "AND I.CD_KIT = -1) QTDE_PEDIDA "
               "FROM (%6) A "
               "JOIN PRODUTO P ON P.COD_PROD = A.COD_PROD "
               "LEFT JOIN FORNECEDOR FO ON FO.COD_FORN = P.COD_FORN "
               "LEFT JOIN ESTOQUE E ON E.COD_PROD = P.COD_PROD AND E.POSICAO = %7 "
               "LEFT JOIN TMP_EXCECOES_PROD_FIL X ON X.COD_FIL = %4 AND X.ID_COND = %3 AND X.COD_PROD = P.COD_PROD "
               "LEFT JOIN TMP_DESC_PROD_CLI DC ON DC.CD_CLI = %8 AND DC.CD_PROD = P.COD_PROD "
               "LEFT JOIN TMP_COND_PROD CP ON CP.COD_COND = %3 AND CP.COD_PRODUTO = P.COD_PROD AND CP.ST_CONFIG = 0 "
               "LEFT JOIN TMP_COND_FORN CF ON CF.COD_COND = %3 AND CF.COD_FORN = P.COD_FORN "
               "LEFT JOIN TMP_COND_GRUPO CG ON CG.COD_COND = %3 AND CG.COD_GRUPO = P.COD_GRUPO "
               "LEFT JOIN TMP_PROGRESSIVO G ON G.COD_FAT = %3 AND G.COD_PROD = P.COD_PROD "
               "LEFT JOIN PROMOCAO R ON R.COD_COND = %3 AND R.COD_PROD = P.COD_PROD "
               "AND CURRENT_DATE BETWEEN COALESCE(R.DTINICIO, CURRENT_DATE) AND COALESCE(R.DTFIM, CURRENT_DATE) "
               "LEFT JOIN TMP_INFO_ST_N T ON T.UFF = %9 AND T.UFC = %10 AND T.NF_CLI = %11 AND T.CD_PRODUTO = P.COD_PROD "
               "AND T.ID_TRIBUTACAO = P.ID_TRIBUTACAO "
               "LEFT JOIN TMP_LIMITE_PROD_VENDA L ON L.CD_CLI = %8 AND L.CD_FIL = %4 AND L.CD_COND = %3 "
               "AND L.CD_PROD = P.COD_PROD) Q")
        .arg(h.factor, st, cond, fil, order, keys, QString::number(h.stockPosition), cli, quoted(h.branchState),
             quoted(h.customerState), quoted(h.customerInvoice));
}

// The codes of a kind's products in the list's order; `sorted` sorts them rather than walk the
// index on the list's order (the quicker for a few products found through another table).
QString keysOf(const QString& from, bool sorted = false)
{
    return QStringLiteral("SELECT P.COD_PROD FROM ") + from +
           (sorted ? QStringLiteral(" ORDER BY P.ORDEM + 0, P.DESCRICAO, P.COD_PROD")
                   : QStringLiteral(" ORDER BY P.ORDEM, P.DESCRICAO, P.COD_PROD"));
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

    FloorHeader floorHeader;
    floorHeader.order = header.orderId;
    floorHeader.customer = header.customer;
    floorHeader.branch = header.branch;
    floorHeader.condition = header.condition;
    floorHeader.factor = header.termCostFactor.isEmpty() ? QStringLiteral("1") : header.termCostFactor;
    {
        platform::db::Statement f(db, sessao,
                                  QStringLiteral("SELECT COALESCE(POSICAO_ESTOQUE, COD_FILIAL), UF, USA_ST FROM FILIAL "
                                                 "WHERE COD_FILIAL = %1").arg(header.branch));
        f.execute();
        floorHeader.stockPosition = f.field(0).asInteger();
        floorHeader.branchState = f.field(1).asString();
        floorHeader.branchUsesST = f.field(2).asString() == u"S";
        platform::db::Statement c(db, sessao,
                                  QStringLiteral("SELECT UF, NF_CLI FROM CLIENTE WHERE COD_CLI = %1").arg(header.customer));
        c.execute();
        floorHeader.customerState = c.field(0).asString();
        floorHeader.customerInvoice = c.field(1).asString();
    }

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
    if (!probes.empty()) {
        std::vector<std::vector<double>> samples(probes.size());
        std::vector<int> rows(probes.size());
        QElapsedTimer total;
        total.start();
        while (samples[0].size() < 7 || (total.elapsed() < 5000 && samples[0].size() < 200))
            for (std::size_t p = 0; p < probes.size(); ++p) {
                QElapsedTimer t;
                t.start();
                rows[p] = probes[p]->run();
                samples[p].push_back(t.nsecsElapsed() / 1e6);
            }
        for (std::size_t p = 0; p < probes.size(); ++p)
            std::printf("select %zu: %d rows, median %.3f ms, quickest %.3f ms\n", p + 1, rows[p], median(samples[p]),
                        *std::min_element(samples[p].begin(), samples[p].end()));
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
        const int floorRows = floor.run();
        if (floorRows != rows)
            std::printf("  (%s: the floor gives %d rows, the search %d)\n", c.name, floorRows, rows);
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
    sessao.rollback();
    db.close();
    return 0;
}
