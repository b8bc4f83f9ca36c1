#pragma once

// The product list's floor, shared by the product benches: one set-based select of the same
// products as a search kind lists, their keys sorted first (ORDEM, description, code), joined
// once to the same load tables for the same prices, discounts, tiers, stock, tax values, kit and
// ordered quantities, with the term price and the best scale price computed in the select; a
// select fetched bare through the engine's OO API; and the check that a list holds, row for
// row, the values of the floor.

#include "orders/products/ProductRowStore.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <firebird/Interface.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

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
    // The engine's plan of the select, as it explains it.
    QString plan() { return QString::fromUtf8(m_statement->getPlan(&m_status, true)); }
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
inline QString floorSql(const FloorHeader& h, const QString& keys)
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
inline QString keysOf(const QString& from, bool sorted = false)
{
    return QStringLiteral("SELECT P.COD_PROD FROM ") + from +
           (sorted ? QStringLiteral(" ORDER BY P.ORDEM + 0, P.DESCRICAO, P.COD_PROD")
                   : QStringLiteral(" ORDER BY P.ORDEM, P.DESCRICAO, P.COD_PROD"));
}


// The floor's header for a list's header, looked up as the procedure looks it up.
inline FloorHeader floorHeaderOf(platform::db::Connection& db, platform::db::Transaction& sessao,
                                 const QString& order, int customer, int branch, int condition, const QString& termFactor)
{
    FloorHeader h;
    h.order = order;
    h.customer = customer;
    h.branch = branch;
    h.condition = condition;
    h.factor = termFactor.isEmpty() ? QStringLiteral("1") : QString(termFactor).replace(u',', u'.');
    platform::db::Statement f(db, sessao,
                              QStringLiteral("SELECT COALESCE(POSICAO_ESTOQUE, COD_FILIAL), UF, USA_ST FROM FILIAL "
                                             "WHERE COD_FILIAL = %1").arg(branch));
    f.execute();
    h.stockPosition = f.field(0).asInteger();
    h.branchState = f.field(1).asString();
    h.branchUsesST = f.field(2).asString() == u"S";
    platform::db::Statement c(db, sessao, QStringLiteral("SELECT UF, NF_CLI FROM CLIENTE WHERE COD_CLI = %1").arg(customer));
    c.execute();
    h.customerState = c.field(0).asString();
    h.customerInvoice = c.field(1).asString();
    return h;
}

// Where a list differs from its floor, value by value: the rows must come in the same order
// with the same code, prices, discount, stock, tiers, limits, kit and ordered quantity. One line
// per differing value, at most `limit` lines; empty when every row holds the floor's values.
// `scalePriceAsQueried` false: the list's scale price is the one the order window shows (its
// best tier's price as an item counts it, computed on top of the query and checked against the
// tier strip by the window's tests), so the query's own best price is not compared.
inline QStringList differencesFromFloor(platform::db::Connection& db, platform::db::Transaction& sessao,
                                        const QString& floorSelect, const orders::ProductRowStore& store, bool tiers,
                                        bool usesST, int limit = 20, bool scalePriceAsQueried = true)
{
    using orders::ProductRow;
    using platform::os::Money;
    const auto money = [](const platform::db::Field& v) { return v.isNull() ? QString() : v.asMoney().toPlainString(2); };
    const auto rowMoney = [](const Money& m) { return m.toPlainString(2); };
    struct Check
    {
        const char* column;
        std::function<QString(const ProductRow&)> ours;
        std::function<QString(const platform::db::Field&)> floor;
    };
    const auto integer = [](const platform::db::Field& v) { return QString::number(v.isNull() ? 0 : v.asInteger()); };
    std::vector<Check> checks = {
        {"COD_PROD", [](const ProductRow& r) { return r.CODIGO; }, integer},
        {"PRECO_PRAZO", [&](const ProductRow& r) { return rowMoney(r.PRECO); }, money},
        {"DESCONTO", [&](const ProductRow& r) { return rowMoney(r.DESCONTO); },
         [](const platform::db::Field& v) {
             const Money m = v.asMoney();
             return (m.isNegative() ? -m : m).rounded(2, platform::os::Rounding::HalfAwayFromZero).toPlainString(2);
         }},
        {"TIPODESC", [](const ProductRow& r) { return r.TIPODESC; }, [](const platform::db::Field& v) { return v.asString().trimmed(); }},
        {"ESTOQUE", [](const ProductRow& r) { return QString::number(r.ESTOQUE); }, integer},
        {"PROMO", [](const ProductRow& r) { return QString::number(r.PROMO); }, integer},
        {"CAIXA", [](const ProductRow& r) { return QString::number(r.CAIXA); }, integer},
        {"MULTIPLO", [](const ProductRow& r) { return QString::number(r.MULTIPLO); }, integer},
        {"QMAX", [](const ProductRow& r) { return QString::number(r.QTDE_MAX_PROD); }, integer},
        {"QMIN", [](const ProductRow& r) { return QString::number(r.QTDE_MIN_PROD); }, integer},
        {"ORDEM", [](const ProductRow& r) { return QString::number(r.ORDEM); }, integer},
        {"PMC", [&](const ProductRow& r) { return rowMoney(r.PMC); }, money},
        {"PRECO_FABRICA", [&](const ProductRow& r) { return rowMoney(r.PRECO_FABRICA); }, money},
        {"QTDE_PEDIDA", [](const ProductRow& r) { return QString::number(r.QTDE_PEDIDA); }, integer},
        {"MELHOR_PRECO", [&](const ProductRow& r) { return r.MELHOR_PRECO ? rowMoney(*r.MELHOR_PRECO) : QString(); }, money},
        {"KIT", [](const ProductRow& r) { return r.NOMEKIT; },
         [](const platform::db::Field& v) { return v.isNull() ? QString() : v.asString().left(50); }},
    };
    if (!scalePriceAsQueried)
        checks.erase(std::find_if(checks.begin(), checks.end(),
                                  [](const Check& c) { return c.column && QByteArrayView(c.column) == "MELHOR_PRECO"; }));
    if (usesST)
        checks.push_back({"ST", [&](const ProductRow& r) { return rowMoney(r.STFIX); }, money});
    if (tiers)
        for (int i = 0; i < 5; ++i) {
            checks.push_back({nullptr, [i](const ProductRow& r) { return QString::number(r.qtde[std::size_t(i)]); }, integer});
            checks.push_back({nullptr, [&, i](const ProductRow& r) { return rowMoney(r.desc[std::size_t(i)]); }, money});
        }
    static const char* const tierColumns[] = {"Q1", "D1", "Q2", "D2", "Q3", "D3", "Q4", "D4", "Q5", "D5"};
    for (std::size_t c = 0, t = 0; c < checks.size(); ++c)
        if (!checks[c].column)
            checks[c].column = tierColumns[t++];

    QStringList out;
    platform::db::Statement floor(db, sessao, floorSelect);
    int row = 0;
    for (floor.execute(); !floor.eof(); floor.next(), ++row) {
        if (row >= store.count()) {
            out << QStringLiteral("the floor has more rows than the list's %1").arg(store.count());
            return out;
        }
        const ProductRow& r = store.row(row);
        for (const Check& c : checks) {
            const QString ours = c.ours(r);
            const QString bare = c.floor(floor.fieldByName(QLatin1String(c.column)));
            if (ours != bare && out.size() < limit)
                out << QStringLiteral("row %1 (%2) %3: list %4, floor %5").arg(row).arg(r.CODIGO, QLatin1String(c.column), ours, bare);
        }
    }
    if (row != store.count())
        out << QStringLiteral("the list has %1 rows, the floor %2").arg(store.count()).arg(row);
    return out;
}

} // namespace bench
