#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRowStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
class Params;
class Statement;
class Transaction;
} // namespace platform::db

namespace orders {

// The order header a product query prices for.
struct ProductQueryHeader
{
    QString orderId;        // the order's key ("00000001")
    bool existingOrder = false; // opened from the order manager (the window's Tag > 0)
    int customer = 0;
    int branch = 0;
    int condition = 0;
    int term = 0;           // the term lookup's value (ID_PZ)
    QString termCostFactor; // CUSTO_FIN of the selected term as text; empty means 1
};

// A row of UnitList: a product that already has a quantity in the order, with its sales unit.
struct UnitListRow
{
    QString CODIGO;
    QString UNIDADE;
};

// CUSTO_FIN of the term as the header gives it to the product query: its plain text, empty when
// the term has none (the factor is then 1).
QString readTermCostFactor(platform::db::Connection& db, platform::db::Transaction& sessao, int term);

// The thirteen arguments of SP_CALCULA_ST: a unit price, a discount, the row's tax values and
// the ST that stands when no formula applies.
void bindCalculaST(platform::db::Params& params, Money price, Money discount, const ProductRow& row, Money defaultST);

// The "contains" flag of the per-user parameter lines: after the last line holding each of the
// four key groups is taken out (a first line stays), the seventh remaining line; else "N".
QString containsFlagFromLines(QStringList lines);
// The flag from the program folder's receber\tudo\paramusu.ini ("N" without the file).
QString readContainsFlag();

// Reads the product query's result rows into product rows. The columns are looked up once per
// prepared statement; a null in any column reads as its empty value.
class ProductResultReader
{
public:
    explicit ProductResultReader(const core::TDiretivas& directives) : m_directives(directives) {}

    // The result columns the reader needs.
    static const QStringList& columns();
    // Looks the columns up in the statement's result; raises DbError for a missing one.
    void bind(const platform::db::Statement& statement);
    // Extra values of the current result row that the pricing of the row needs.
    struct Extras
    {
        Money termPrice;
        Money bestDiscount;   // MELHOR_DESCONTO
        Money bestDiscountST; // ST_MELHOR_DESCONTO
        Money fixedST;        // ST
    };
    // The row of the statement's current result row priced with the term factor, tiers copied
    // from the result (the best scale price is the caller's).
    ProductRow read(const platform::db::Statement& statement, Money termFactor, Extras& extras) const;
    // The same into an empty row.
    void readInto(const platform::db::Statement& statement, Money termFactor, Extras& extras, ProductRow& row) const;

private:
    const core::TDiretivas& m_directives;
    std::vector<int> m_index;
};

// QueryProducts: runs SP_CONSULTA_PRODUTO for a search kind and text with the order header and
// replaces the content of the product list. Its statements are prepared once and reused.
class QueryProducts
{
public:
    QueryProducts(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                  ProductRowStore& store);
    ~QueryProducts();
    QueryProducts(const QueryProducts&) = delete;
    QueryProducts& operator=(const QueryProducts&) = delete;

    void setHeader(const ProductQueryHeader& header) { m_header = header; }
    const ProductQueryHeader& header() const { return m_header; }

    // LoadProgressiveTiers of the pricing (row mode, best price only), run per row when
    // TIPO_PROGR is "F".
    std::function<void(ProductRow&)> loadProgressiveTiers;
    // Empties the tier cache before a query when TIPO_PROGR is "F".
    std::function<void()> resetTierCache;
    // The finishing steps of the window (item list re-opened, grid width...), run after every
    // query, also when it failed.
    std::function<void()> finishing;
    // The calculated columns of a row (unit value, ST...), given to each row before the list
    // holds it.
    std::function<void(ProductRow&)> calculateRow;
    // Rows were added to the list while the query goes on: the first screen of them, then ever
    // larger groups; the window shows them. The list is complete, in its final order, when run
    // returns.
    std::function<void()> rowsArrived;
    // The rows of the first group.
    static constexpr int FirstScreenRows = 50;

    // UnitList (unit mode): products with a quantity in the order and their sales unit.
    const std::vector<UnitListRow>& unitList() const { return m_unitList; }
    // The rows leaving the product list add and remove entries (the selected product's rules).
    std::vector<UnitListRow>& unitList() { return m_unitList; }
    bool unitListHas(const QString& code) const;

    // Runs the query. `text` is the search box's text as typed; `wideSearchPending` is the F4
    // flag. Errors of the database go on to the caller after the finishing steps ran; the rows
    // read before the error stay in the list. The rows come in the list's order (the product
    // query sorts its products before pricing them), so the list fills from the top.
    void run(int kind, const QString& text, bool wideSearchPending = false);
    bool running() const { return m_running; }

    // What P_TEXTO receives for a kind and text (a-z upper-cased, "%" around for a wide search).
    static QString searchParameter(int kind, const QString& text, bool wide);

    // The prepared statements (for tests that check they are prepared once).
    const platform::db::Statement& productStatement() const { return *m_query; }

private:
    void priceTiers(ProductRow& row, const ProductResultReader::Extras& extras);

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    ProductRowStore& m_store;
    ProductQueryHeader m_header;
    std::unique_ptr<platform::db::Statement> m_query;
    std::unique_ptr<platform::db::Statement> m_calcST;
    ProductResultReader m_reader;
    bool m_readerBound = false;
    bool m_running = false;
    std::vector<UnitListRow> m_unitList;
};

} // namespace orders
