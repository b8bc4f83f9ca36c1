#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/pricing/QuantityRules.h"
#include "platform/os/Money.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace platform::db {
class Connection;
class Statement;
class Transaction;
} // namespace platform::db

namespace orders::pricing {

// TObjInfLinhaProd: one product line with its minimum and the order's totals in it.
struct ProductLine
{
    int code = 0;
    QString name;
    Money minimum;
    Money total;
    Money totalST;
};

// LoadProductLines: the lines of a branch (every line for -1), only when the order is split by
// line (SEPARA_LINHA "S" or "O"); empty otherwise.
std::vector<ProductLine> loadProductLines(platform::db::Connection& db, platform::db::Transaction& sessao,
                                          const core::TDiretivas& directives, int branch);

// An order item as the totals read it.
struct TotalsItem
{
    int QTDE = 0;
    Money PRECO;
    Money DESCONTO;
    Money ST;
    int CDLINHA = 0;
};

// The stored items of an order for the totals (deciphered prices where the items carry
// enciphered ones; the line of each item's product), until the item list provides them.
std::vector<TotalsItem> readTotalsItems(platform::db::Connection& db, platform::db::Transaction& sessao,
                                        const QString& orderKey);

// What the totals need of the header and the window.
struct TotalsHeader
{
    HeaderMinimums minimums;
    bool lineMinimumOff = false; // the condition switches the line minimums off
    bool twoTermMode = false;
    QString orderKey;
    int customer = 0;
    int branch = 0;
    int condition = 0;
    int term = 0;
};

// How the totals are made: A the term's line minimums over the items, B SP_GET_INFO_LINHA per
// line, C the plain sum over the items.
enum class TotalsWay { TermLines, ProcedureLines, Plain };
TotalsWay totalsWay(const core::TDiretivas& directives, bool lineMinimumOff);

struct OrderTotals
{
    TotalsWay way = TotalsWay::Plain;
    int items = 0;
    int units = 0;
    Money minimum;  // m
    Money minimum2; // min2
    Money total1, total2, totalST1, totalST2;
};

// RecalcTotals without the widgets: counts, totals and minimums from scratch, the line list's
// amounts rewritten (ways A and B).
class TotalsCalculator
{
public:
    TotalsCalculator(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives);
    ~TotalsCalculator();
    TotalsCalculator(const TotalsCalculator&) = delete;
    TotalsCalculator& operator=(const TotalsCalculator&) = delete;

    OrderTotals recalc(const std::vector<TotalsItem>& items, const TotalsHeader& header,
                       std::vector<ProductLine>& lines);

private:
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    std::unique_ptr<platform::db::Statement> m_lineInfo;
};

// Ways A and C over the items alone (no database).
OrderTotals sumItems(const std::vector<TotalsItem>& items, const TotalsHeader& header, const core::TDiretivas& directives,
                     std::vector<ProductLine>& lines);

// The footer's labels.
enum class FooterColour { Black, White, Red, Orange };
struct FooterLabels
{
    QString quantities; // lblQtde: "Itens...: n\rUnidades: n", numbers aligned
    QString minimum;    // lblMinimo
    QString total;      // lblTotal
    QString totalST;    // lblTotalST (empty without ST)
    bool totalBold = false;
    FooterColour totalColour = FooterColour::Black;
};
QString quantitiesText(int items, int units);
FooterLabels footerLabels(const OrderTotals& totals, const core::TDiretivas& directives);

// The per-line grid of a split order (or its compact form). Cells are texts; which total is
// below its minimum comes from the amounts, never read back from the texts.
struct LineTotalsGrid
{
    bool compact = false;
    int rowCount = 0;
    std::vector<QStringList> columns; // columns[c][r]
    std::set<std::pair<int, int>> belowMinimum; // (column, row) of totals below their minimum

    QString cell(int column, int row) const;
    bool highlighted(int column, int row) const { return belowMinimum.count({column, row}) > 0; }
};
// BuildLineTotalsGrid. The window calls it in split mode with separate = true; min1 and min2
// are 0 when the term lookups show no term.
LineTotalsGrid buildLineTotalsGrid(bool separate, bool useST, bool lineMinimumOff, Money min1, Money total1,
                                   Money totalST1, const std::vector<ProductLine>& lines,
                                   const core::TDiretivas& directives);
// The grid RecalcTotals builds for the totals in split mode.
LineTotalsGrid lineTotalsGridFor(const OrderTotals& totals, const TotalsHeader& header,
                                 const std::vector<ProductLine>& lines, const core::TDiretivas& directives);

} // namespace orders::pricing
