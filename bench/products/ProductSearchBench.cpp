// Product search on a full demo load (20,000 products): each search kind through QueryProducts
// (the procedure with its pricing, our database layer and the typed product rows), against a
// bare prepared SELECT of the same products from the product table through the engine's OO API,
// in the same run. The procedure alone, fetched the bare way, is printed for orientation. The
// database is made as the program makes it (the shipped db.XML) and filled by the data import.
//
//   bench_products [--scale F] [--folder DIR] [--sql TEXT]
//   (scale 1 = full size; DIR keeps the database; --sql times one bare select instead)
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
#include <string>
#include <vector>

namespace {

using namespace orders;

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::exit(1);
}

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
    int run()
    {
        Firebird::IResultSet* cursor = m_statement->openCursor(&m_status, m_transaction, nullptr, nullptr, m_meta, 0);
        int rows = 0;
        while (cursor->fetchNext(&m_status, m_buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        cursor->close(&m_status);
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    double scale = 1.0;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size())
            scale = args[++i].toDouble();
        else if (args[i] == "--folder" && i + 1 < args.size())
            keep = args[++i];
    }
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

    const QString ean = scalar(db, sessao, "SELECT EAN13 FROM PRODUTO WHERE COD_PROD = 1005");
    const QString supplier = scalar(db, sessao, "SELECT F.RAZAO FROM FORNECEDOR F JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN "
                                                "WHERE P.COD_PROD = 1010").left(40);
    const QString reference = scalar(db, sessao, "SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    const QString promo = "SELECT P.* FROM PROMOCAO R JOIN PRODUTO P ON P.COD_PROD = R.COD_PROD WHERE R.COD_COND = 1 "
                          "AND CURRENT_DATE BETWEEN R.DTINICIO AND R.DTFIM";
    struct Case
    {
        const char* name;
        int kind;
        QString text;
        bool wide;
        QString bare;
    };
    const std::vector<Case> cases = {
        {"code", SearchKind::Code, "1005", false, "SELECT * FROM PRODUTO WHERE COD_PROD = 1005"},
        {"EAN-13", SearchKind::Barcode, ean, false, "SELECT * FROM PRODUTO WHERE EAN13 = " + quoted(ean)},
        {"description", SearchKind::Description, "DIPIRONA", false,
         "SELECT * FROM PRODUTO WHERE DESCRICAO STARTING WITH 'DIPIRONA' ORDER BY ORDEM, DESCRICAO"},
        {"description %...%", SearchKind::Description, "SÓDICA 5", true,
         "SELECT * FROM PRODUTO WHERE DESCRICAO CONTAINING 'SÓDICA 5' ORDER BY ORDEM, DESCRICAO"},
        {"supplier", SearchKind::Supplier, supplier, false,
         "SELECT P.* FROM FORNECEDOR F JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN WHERE F.RAZAO STARTING WITH " +
             quoted(supplier)},
        {"active ingredient", SearchKind::ActiveIngredient, "PARACETAMOL", false,
         "SELECT * FROM PRODUTO WHERE PRINCIPIO STARTING WITH 'PARACETAMOL'"},
        {"reference", SearchKind::Reference, reference, false,
         "SELECT * FROM PRODUTO WHERE REFERENCIA = " + quoted(reference) + " OR COD_PROD = " + reference},
        {"promotions (600-row fill)", SearchKind::Promotion, "###", false, promo + " AND R.PROMO IN (1, -12)"},
        {"featured promotions", SearchKind::FeaturedPromotion, "###", false, promo + " AND R.PROMO = -12"},
        {"progressive", SearchKind::Progressive, "###", false,
         "SELECT P.* FROM TMP_PROGRESSIVO G JOIN PRODUTO P ON P.COD_PROD = G.COD_PROD WHERE G.COD_FAT = 1"},
        {"condition products", SearchKind::ConditionProducts, "###", false,
         "SELECT P.* FROM COND_PROD C JOIN PRODUTO P ON P.COD_PROD = C.COD_PRODUTO WHERE C.COD_COND = 1"},
        {"order's products", SearchKind::OrderItems, "#P", false, "SELECT * FROM PRODUTO WHERE 1 = 0"},
    };

    for (int i = 1; i < args.size(); ++i)
        if (args[i] == "--sql" && i + 1 < args.size()) {
            BareSelect probe(db, sessao, args[i + 1]);
            int rows = 0;
            const double ms = timeMs([&] { rows = probe.run(); });
            std::printf("%d rows %.3f ms\n", rows, ms);
            return 0;
        }
    ProductRowStore store;
    QueryProducts query(db, sessao, *directives, store);
    query.setHeader(header);
    const auto& contract = core::procedureContract(core::Procedure::SP_CONSULTA_PRODUTO);
    std::printf("%s products, customer %d, branch %d, condition %d, term %d (factor %s)\n\n", qPrintable(products),
                header.customer, header.branch, header.condition, header.term, qPrintable(header.termCostFactor));
    std::printf("%-26s %6s %10s %10s %8s %12s\n", "search kind", "rows", "ours ms", "bare ms", "ratio", "procedure ms");
    for (const Case& c : cases) {
        BareSelect bare(db, sessao, c.bare);
        QString text = QueryProducts::searchParameter(c.kind, c.text, c.wide);
        QString procedureSql = contract.selectAll();
        const QStringList values = {quoted(header.orderId), QString::number(header.customer), QString::number(header.branch),
                                    QString::number(header.condition), QString::number(header.term),
                                    QString::number(c.kind), quoted(text), "'T'", "0", "0"};
        for (int i = 0; i < contract.parameters().size(); ++i)
            procedureSql.replace(":" + contract.parameters()[i] + (i + 1 < contract.parameters().size() ? "," : ")"),
                                 values[i] + (i + 1 < contract.parameters().size() ? "," : ")"));
        procedureSql += " ORDER BY ORDEM ASC, DESCRICAO ASC";
        BareSelect procedure(db, sessao, procedureSql);
        query.run(c.kind, c.text, c.wide);
        const int rows = store.count();
        const int bareRows = bare.run();
        if (bareRows != rows)
            std::printf("  (%s: the bare select gives %d rows, the search %d)\n", c.name, bareRows, rows);
        const double ours = timeMs([&] { query.run(c.kind, c.text, c.wide); });
        const double plain = timeMs([&] { bare.run(); });
        const double proc = timeMs([&] { procedure.run(); });

        std::printf("%-26s %6d %10.3f %10.3f %8.2f %12.3f\n", c.name, rows, ours, plain, plain > 0 ? ours / plain : 0.0, proc);
    }
    sessao.rollback();
    db.close();
    return 0;
}
