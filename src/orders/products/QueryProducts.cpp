/*
 * Reads the product procedure's result into ProductRows and prices them. The QueryProducts
 * constructor chooses how the procedure runs (its body as a block, or a select from it) and
 * prepares the ST statement. run binds the header and the search. For each result row it has
 * ProductResultReader fill a row in place in the store, then priceTiers sets the best price and
 * the window's optional callbacks add their values. Rows are shown to the user in growing groups
 * while they arrive.
 */
#include "orders/products/QueryProducts.h"

#include "orders/products/TextRules.h"

#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/ProcedureBlock.h"
#include "platform/db/Statement.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace orders {

using platform::db::Statement;
using platform::os::Rounding;

namespace {

// The result columns, in the order of the enum below.
const QStringList ColumnNames = {
    "CODIGO", "DESCRICAO", "DESCRICAO_COMPLETA", "UNIDADE", "FATOR", "PRINCIPAL", "CAIXA", "FABRICANTE", "COD_FORN",
    "QTDE_PEDIDA", "PRECO_1", "PRAZO", "DESCONTO", "TIPODESC", "DESC_OUTRA_COND", "ESTOQUE", "SINALESTOQUE", "ACHOU",
    "PRINCIPIO", "REFERENCIA", "QTDE1", "QTDE2", "QTDE3", "QTDE4", "QTDE5", "QTDE6", "QTDE7", "QTDE8", "DESC1", "DESC2",
    "DESC3", "DESC4", "DESC5", "DESC6", "DESC7", "DESC8", "VLST1", "VLST2", "VLST3", "VLST4", "VLST5", "MELHOR_DESCONTO",
    "ST_MELHOR_DESCONTO", "DESTACA_PROGR_FILHA", "PROMO", "PRECO_IVA", "PRECO_PMC", "PRECO_FP", "ALIQUOTAICMSRET",
    "ALIQUOTAICMS", "BASEICMSRET", "BASEICMSNOR", "REDUTORBASEICMSRET", "ID_TRIBUTACAO", "ID_TRIBUTACAO_SUB", "ST",
    "STPADR", "DESCTOPADR", "ID_COND_ORIG", "ID_COND_ITEM", "VALIDADE", "EXIBEVALID", "VENCIDO", "CDLINHA",
    "PRECO_FABRICA", "PMC", "MULTIPLO", "QTDE_MAX_PROD", "QTDE_MIN_PROD", "EAN13", "COMPRADO_KIT", "KIT", "ORDEM"};

// Each enumerator is the index of the entry with the same name in ColumnNames. QTDE1..QTDE8,
// DESC1..DESC8 and VLST1..VLST5 are runs of consecutive entries, and the static_assert below
// checks where those runs end.
enum Col {
    CODIGO, DESCRICAO, DESCRICAO_COMPLETA, UNIDADE, FATOR, PRINCIPAL, CAIXA, FABRICANTE, COD_FORN,
    QTDE_PEDIDA, PRECO_1, PRAZO, DESCONTO, TIPODESC, DESC_OUTRA_COND, ESTOQUE, SINALESTOQUE, ACHOU,
    PRINCIPIO, REFERENCIA, QTDE1, QTDE8 = QTDE1 + 7, DESC1, DESC8 = DESC1 + 7, VLST1, VLST5 = VLST1 + 4, MELHOR_DESCONTO,
    ST_MELHOR_DESCONTO, DESTACA_PROGR_FILHA, PROMO, PRECO_IVA, PRECO_PMC, PRECO_FP, ALIQUOTAICMSRET,
    ALIQUOTAICMS, BASEICMSRET, BASEICMSNOR, REDUTORBASEICMSRET, ID_TRIBUTACAO, ID_TRIBUTACAO_SUB, ST,
    STPADR, DESCTOPADR, ID_COND_ORIG, ID_COND_ITEM, VALIDADE, EXIBEVALID, VENCIDO, CDLINHA,
    PRECO_FABRICA, PMC, MULTIPLO, QTDE_MAX_PROD, QTDE_MIN_PROD, EAN13, COMPRADO_KIT, KIT, ORDEM, ColumnCount};

static_assert(QTDE8 == 27 && DESC8 == 35 && VLST5 == 40);

// Every occurrence of two consecutive spaces taken out, left to right without overlap (most
// texts have none, and a plain scan finds that quicker than a replace).
QString withoutDoubleSpaces(QString text)
{
    const QChar* c = text.constData();
    // A text without two adjacent spaces comes back untouched after one scan. With three spaces,
    // "A   B" loses its first pair and reads "A B"; four spaces become none.
    for (qsizetype i = 1; i < text.size(); ++i)
        if (c[i] == u' ' && c[i - 1] == u' ')
            return text.replace(QLatin1String("  "), QString());
    return text;
}

// The term price: price × factor kept to four places (ties to even), truncated to cents.
Money termPriceOf(Money price, Money factor)
{
    // A price of 10.00 with a factor of 1.0375 gives 10.3750 at four places, truncated to 10.37.
    return price.multipliedBy(factor, Rounding::HalfEven).truncatedToCents();
}

// price × (1 − discount / 100), to four places.
Money discounted(Money price, Money discountPercent)
{
    // A price of 20.00 at 10 percent gives 20.00 − 2.00 = 18.00.
    return price - price.percent(discountPercent, Rounding::HalfEven);
}

// Lets go of a former list's rows on a pool thread: freeing tens of thousands of rows is no
// work for the user to wait on (nothing else holds them; their texts count references safely
// across threads).
void releaseInBackground(std::deque<ProductRow>& rows)
{
    if (rows.empty())
        return;
    // The caller's deque is emptied here, so post and complete may both call this function and
    // only the first call moves rows. The last reference drops on the pool thread, and the rows
    // are freed there.
    auto held = std::make_shared<std::deque<ProductRow>>(std::move(rows));
    rows = {};
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}

class Reader
{
public:
    Reader(const Statement& s, const std::vector<int>& index) : m_s(s), m_index(index) {}
    const platform::db::Field& f(int c) const { return m_s.field(m_index[std::size_t(c)]); }
    // A null column reads as an empty text, zero or an empty Money.
    QString text(int c) const { return f(c).isNull() ? QString() : f(c).asString(); }
    int integer(int c) const { return f(c).isNull() ? 0 : f(c).asInteger(); }
    Money money(int c) const { return f(c).isNull() ? Money() : f(c).asMoney(); }

private:
    const Statement& m_s;
    const std::vector<int>& m_index;
};

} // namespace

QString readTermCostFactor(platform::db::Connection& db, platform::db::Transaction& sessao, int term)
{
    Statement factor(db, sessao, QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = :ID_PRAZO"));
    factor.param(QStringLiteral("ID_PRAZO")).setInteger(term);
    sessao.startIfNeeded();
    factor.execute();
    // When no term row is found, or the factor is null, the result is an empty text, which run
    // treats as a factor of 1.
    return factor.eof() || factor.field(0).isNull() ? QString() : factor.field(0).asMoney().toPlainString();
}

void bindCalculaST(platform::db::Params& p, Money price, Money discount, const ProductRow& row, Money defaultST)
{
    p.byName("PRECO_VENDA").setMoney(price);
    p.byName("DESCONTO").setMoney(discount);
    p.byName("PRECO_IVA").setMoney(row.PRECO_IVA);
    p.byName("PRECO_PMC").setMoney(row.PRECO_PMC);
    p.byName("PRECO_FP").setMoney(row.PRECO_FP);
    p.byName("ALIQUOTAICMSRET").setMoney(row.ALIQUOTAICMSRET);
    p.byName("BASEICMSRET").setMoney(row.BASEICMSRET);
    p.byName("BASEICMSNOR").setMoney(row.BASEICMSNOR);
    p.byName("REDUTORBASEICMSRET").setMoney(row.REDUTORBASEICMSRET);
    p.byName("ALIQUOTAICMS").setMoney(row.ALIQUOTAICMS);
    // The procedure takes the tax id as money, so the integer is converted.
    p.byName("ID_TRIBUTACAO").setMoney(Money::fromInteger(row.ID_TRIBUTACAO));
    p.byName("ID_TRIBUTACAO_SUB").setMoney(row.ID_TRIBUTACAO_SUB);
    // priceTiers passes the result's ST column here as the default.
    p.byName("ST_DEF").setMoney(defaultST);
}

QString containsFlagFromLines(QStringList lines)
{
    static const QList<QStringList> groups = {{"XX"}, {"NAO", "MAIS", "MENOS"}, {"HR"}, {"NX"}};
    QList<int> remembered;
    for (const QStringList& keys : groups) {
        int last = -1;
        for (int i = 0; i < lines.size(); ++i)
            for (const QString& key : keys)
                if (lines[i].contains(key, Qt::CaseSensitive)) {
                    last = i;
                    break;
                }
        if (last > 0 && !remembered.contains(last))
            remembered.append(last);
    }
    std::sort(remembered.begin(), remembered.end(), std::greater<>());
    for (int i : remembered)
        lines.removeAt(i);
    // Fewer than seven remaining lines give N.
    return lines.size() > 6 ? lines[6] : QStringLiteral("N");
}

QString readContainsFlag()
{
    // A missing or unreadable file reads as a file without lines.
    const auto lines = platform::os::LineFile::read(platform::os::Paths::resolve(u"receber\\tudo\\paramusu.ini"));
    return lines.ok() ? containsFlagFromLines(*lines) : QStringLiteral("N");
}

const QStringList& ProductResultReader::columns()
{
    return ColumnNames;
}

void ProductResultReader::bind(const Statement& statement)
{
    // Columns are matched by their upper-cased name, so their order in the result does not matter.
    // A missing column fails the query with its name.
    m_index.assign(ColumnCount, -1);
    QHash<QString, int> byName;
    for (int i = 0; i < statement.fieldCount(); ++i)
        byName.insert(statement.field(i).name().toUpper(), i);
    for (int c = 0; c < ColumnCount; ++c) {
        const auto it = byName.constFind(ColumnNames[c]);
        if (it == byName.constEnd())
            throw platform::db::DbError(QStringLiteral("Coluna %1 não encontrada na consulta de produtos").arg(ColumnNames[c]));
        m_index[std::size_t(c)] = *it;
    }
}

ProductRow ProductResultReader::read(const Statement& statement, Money termFactor, Extras& extras) const
{
    ProductRow row;
    readInto(statement, termFactor, extras, row);
    return row;
}

void ProductResultReader::readInto(const Statement& statement, Money termFactor, Extras& extras, ProductRow& row) const
{
    const Reader r(statement, m_index);
    const core::TDiretivas& d = m_directives;
    const bool unitMode = d.TIPO_UNID_PROD == QLatin1String("M");
    const bool usesST = isSOrO(d.USA_ST);

    // The code arrives as a 64-bit integer and is kept as its decimal text; a null code gives an
    // empty text.
    row.CODIGO = r.f(CODIGO).isNull() ? QString() : QString::number(r.f(CODIGO).asInt64());
    row.DESCRICAO = withoutDoubleSpaces(r.text(DESCRICAO));
    row.DESCRICAO_COMPLETA = withoutDoubleSpaces(r.text(DESCRICAO_COMPLETA));
    row.FABRICANTE = withoutDoubleSpaces(r.text(FABRICANTE));
    row.CAIXA = r.integer(CAIXA);
    // The ordered quantity fills both QTDE and QTDE_PEDIDA, so an untouched row counts as no
    // quantity typed by the user.
    row.QTDE = r.integer(QTDE_PEDIDA);
    row.QTDE_PEDIDA = row.QTDE;
    row.PRAZO = r.integer(PRAZO);
    row.DESCONTO = r.money(DESCONTO);
    // The discount is kept positive at two places: −7.125 becomes 7.13, because ties round away
    // from zero.
    if (row.DESCONTO.isNegative())
        row.DESCONTO = -row.DESCONTO;
    row.DESCONTO = row.DESCONTO.rounded(2, Rounding::HalfAwayFromZero);
    row.ESTOQUE = r.integer(ESTOQUE);
    // With TIPO_INFO_ESTQ D the procedure's stock sign text is shown; otherwise the text is SIM or
    // NAO, depending on whether ESTOQUE is positive.
    row.ESTOQUET = d.TIPO_INFO_ESTQ == QLatin1String("D") ? r.text(SINALESTOQUE)
                   : row.ESTOQUE > 0                      ? QStringLiteral("SIM")
                                                          : QStringLiteral("NAO");
    row.ACHOU = r.integer(ACHOU);
    row.principio = r.text(PRINCIPIO);
    row.REFERENCIA = r.text(REFERENCIA);
    row.COD_FORN = r.integer(COD_FORN);
    row.PROMO = r.integer(PROMO);
    // Without ST these tax columns keep their zero defaults.
    if (usesST) {
        row.PRECO_IVA = r.money(PRECO_IVA);
        row.PRECO_PMC = r.money(PRECO_PMC);
        row.PRECO_FP = r.money(PRECO_FP);
        row.ALIQUOTAICMSRET = r.money(ALIQUOTAICMSRET);
        row.ALIQUOTAICMS = r.money(ALIQUOTAICMS);
        row.BASEICMSRET = r.money(BASEICMSRET);
        row.BASEICMSNOR = r.money(BASEICMSNOR);
        row.REDUTORBASEICMSRET = r.money(REDUTORBASEICMSRET);
        row.ID_TRIBUTACAO = r.integer(ID_TRIBUTACAO);
        row.ID_TRIBUTACAO_SUB = r.money(ID_TRIBUTACAO_SUB);
        row.STFIX = r.money(ST);
    }
    row.DESCTOPADR = r.money(DESCTOPADR);
    row.ID_COND_ORIG = r.integer(ID_COND_ORIG);
    row.VALIDADEPROD = r.text(VALIDADE);
    row.EXIBEVALIDADE = r.text(EXIBEVALID);
    row.VENCIDO = r.text(VENCIDO);
    row.CDLINHA = r.integer(CDLINHA);
    if (isSOrO(d.GRAVA_COND_ITEM))
        row.ID_COND_ITEM = r.integer(ID_COND_ITEM);
    row.PRECO_FABRICA = r.money(PRECO_FABRICA);
    row.DESC_OUTRA_COND = r.text(DESC_OUTRA_COND);
    row.MULTIPLO = r.integer(MULTIPLO);
    row.QTDE_MAX_PROD = r.integer(QTDE_MAX_PROD);
    row.QTDE_MIN_PROD = r.integer(QTDE_MIN_PROD);
    row.EAN13 = r.text(EAN13);
    row.COMPRADO_KIT = r.text(COMPRADO_KIT);
    row.NOMEKIT = r.text(KIT).left(50);
    row.ORDEM = r.integer(ORDEM);
    row.PMC = r.money(PMC);
    row.TIPODESC = r.text(TIPODESC);
    row.ST_BKP = r.money(STPADR);
    // Only five ST slots come from the result, so VLST[5..7] stay zero.
    if (isSOrO(d.ST_PROGR))
        for (int i = 0; i < 5; ++i)
            row.VLST[std::size_t(i)] = r.money(VLST1 + i);
    if (d.TIPO_PROGR == QLatin1String("P")) {
        for (int i = 0; i < 8; ++i) {
            row.qtde[std::size_t(i)] = r.integer(QTDE1 + i);
            row.desc[std::size_t(i)] = r.money(DESC1 + i);
        }
        row.DESTACA_PROGR_FILHA = r.integer(DESTACA_PROGR_FILHA);
    } else {
        // Without P-type tiers every quantity slot is -1 and every discount is empty.
        row.qtde.fill(-1);
        row.desc.fill(Money());
    }

    // The extras carry values that priceTiers needs but the row does not keep. PRECO is the term
    // price unless a unit of sale changes it below.
    extras.termPrice = termPriceOf(r.money(PRECO_1), termFactor);
    extras.bestDiscount = r.money(MELHOR_DESCONTO);
    extras.bestDiscountST = r.money(ST_MELHOR_DESCONTO);
    extras.fixedST = r.money(ST);
    row.PRECO = extras.termPrice;
    if (unitMode) {
        row.VENDA = r.text(UNIDADE);
        row.PRINCIPAL = r.text(PRINCIPAL);
        const QString factorText = r.text(FATOR).trimmed();
        bool isInteger = false;
        const int factor = factorText.toInt(&isInteger);
        // VENDA CX with factor 6 gives CX/ 06 and a price of 6 × the term price. Factor 2.5 is not
        // an integer, so QTDEPROD reads CX/ 2.5 and PRECO stays the term price. The text is cut to
        // seven characters.
        row.QTDEPROD = (row.VENDA + QStringLiteral("/ ") +
                        (isInteger ? factorText.rightJustified(2, QLatin1Char('0')) : factorText))
                           .left(7);
        // The pack's price, exactly: factor × term price.
        if (isInteger)
            row.PRECO = extras.termPrice.times(factor);
    }
}

QueryProducts::QueryProducts(platform::db::Connection& db, platform::db::Transaction& sessao,
                             const core::TDiretivas& directives, ProductRowStore& store)
    : m_db(db), m_sessao(sessao), m_directives(directives), m_store(store), m_reader(directives)
{
    const auto& contract = core::procedureContract(core::Procedure::SP_CONSULTA_PRODUTO);
    // The procedure gives its products by ORDEM and description (equal ones by code): sorting
    // its priced rows again would hold the first row back until the last was priced. Units of
    // sale are listed by code and unit.
    const bool unitMode = directives.TIPO_UNID_PROD == QLatin1String("M");
    // Without units of sale the procedure's own text runs as a block: the same rows in the same
    // order, without the copy of every column a select from the procedure makes on the way out
    // (a tenth of a long list's wait). A procedure the block cannot stand for is selected from.
    if (!unitMode)
        try {
            sessao.startIfNeeded();
            // When no block comes back, or the statement built from it is not a select, m_query
            // stays empty and the select below is used.
            if (const auto block = platform::db::selectableProcedureAsBlock(db, sessao, contract.name(), contract.parameters())) {
                auto statement = std::make_unique<Statement>(db, sessao, *block);
                if (statement->type() == platform::db::StatementType::Select)
                    m_query = std::move(statement);
            }
        } catch (const platform::db::DbError&) {
            // Left to the select below, which reports what is wrong with the procedure.
        }
    if (!m_query)
        m_query = std::make_unique<Statement>(db, sessao,
                                              contract.selectAll() + (unitMode ? QStringLiteral(" ORDER BY CODIGO, FATOR")
                                                                               : QString()));
    // One prepared ST statement serves every priced row; bindCalculaST binds its parameters for
    // each call.
    m_calcST = std::make_unique<Statement>(
        db, sessao, QStringLiteral("SELECT ST FROM ") + core::procedureContract(core::Procedure::SP_CALCULA_ST).call());
}

QueryProducts::~QueryProducts() = default;

bool QueryProducts::unitListHas(const QString& code) const
{
    return std::any_of(m_unitList.begin(), m_unitList.end(), [&](const UnitListRow& r) { return r.CODIGO == code; });
}

QString QueryProducts::searchParameter(int kind, const QString& text, bool wide)
{
    const QString upper = upperAsciiLetters(text);
    // Only kind -999 with the wide option gets wildcards, so abc becomes %ABC%. Every other call
    // passes just the upper-cased text.
    return kind == -999 && wide ? QLatin1Char('%') + upper + QLatin1Char('%') : upper;
}

void QueryProducts::priceTiers(ProductRow& row, const ProductResultReader::Extras& extras)
{
    const core::TDiretivas& d = m_directives;
    const bool stTiers = isSOrO(d.ST_PROGR);
    const bool showBest = d.EXIBE_PRECO_ESCALA != QLatin1String("N");
    const Money term = extras.termPrice;
    Money best;
    Money bestST;
    Money tierST;
    Money M;
    // P-type tiers: the best of the first five discount slots wins. A later slot wins only when
    // strictly larger, so ties keep the earlier slot. A later slot's ST is taken only when ST
    // tiers are on, while slot 0's ST is always the starting value.
    if (d.TIPO_PROGR == QLatin1String("P")) {
        best = row.desc[0];
        bestST = row.VLST[0];
        for (int i = 1; i < 5; ++i)
            if (row.desc[std::size_t(i)] > best) {
                best = row.desc[std::size_t(i)];
                if (stTiers)
                    bestST = row.VLST[std::size_t(i)];
            }
        tierST = bestST > Money() ? bestST : Money();
        if (showBest) {
            M = discounted(term, best);
            if (d.PRECO_ESCALA_ST == QLatin1String("S"))
                M += tierST;
        }
    } else {
        best = extras.bestDiscount;
        bestST = extras.bestDiscountST;
    }
    // The best price is cleared first, so a row without a useful tier shows none.
    row.MELHOR_PRECO.reset();
    // A best discount counts only when it is positive and above DESCTOPADR; tiers that reach at
    // most 5 with DESCTOPADR 5 give no best price.
    if (!(best > Money() && best > row.DESCTOPADR))
        return;
    tierST = Money();
    // A term price of 10.00 with a best discount of 15 gives M = 8.50.
    if (showBest && M <= Money())
        M = discounted(term, best);
    // With calculated ST (TIPO_ST C), the procedure's ST for the discounted price is used. A
    // negative ST counts as zero, and a positive tier ST from the table still wins. With
    // PRECO_ESCALA_ST S the ST is added to the price: 8.50 + 0.40 = 8.90.
    if (stTiers && d.TIPO_ST == QLatin1String("C")) {
        bindCalculaST(m_calcST->params(), term, best, row, extras.fixedST);
        m_calcST->execute();
        if (!m_calcST->eof()) {
            tierST = m_calcST->field(0).isNull() ? Money() : m_calcST->field(0).asMoney();
            if (tierST.isNegative())
                tierST = Money();
            if (bestST > Money())
                tierST = bestST;
            if (showBest) {
                M = discounted(term, best);
                if (d.PRECO_ESCALA_ST == QLatin1String("S"))
                    M += tierST;
            }
        }
        // Closed after each row so that the next row's execute starts fresh.
        m_calcST->close();
    }
    if (M > Money())
        row.MELHOR_PRECO = M;
}

void QueryProducts::run(int kind, const QString& text, bool wideSearchPending)
{
    // The window shows arriving rows through the event loop; nothing may start another query
    // on the open statement meanwhile.
    if (m_running)
        throw platform::db::DbError(QStringLiteral("A consulta de produtos anterior ainda não terminou."));
    // The flag is cleared on every exit, including when the query throws.
    struct Running
    {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);

    const core::TDiretivas& d = m_directives;
    const bool unitMode = d.TIPO_UNID_PROD == QLatin1String("M");
    if (d.TIPO_PROGR == QLatin1String("F") && resetTierCache)
        resetTierCache();
    // The scroll handlers stay detached for the whole fill and are restored even when it throws.
    ProductRowStore::HooksDetached detached(m_store);
    // The former list's rows go once the first screen of the new one is shown (and at the
    // latest when the fill ends).
    std::deque<ProductRow> former;
    bool found = false;
    // The rows read so far join the list; the last group also ends the list.
    const auto post = [&] {
        m_store.showAddedRows();
        if (rowsArrived)
            rowsArrived();
        // The former rows are released at the first post, once the new first screen is visible;
        // later calls find the deque already empty.
        releaseInBackground(former);
    };
    const auto complete = [&] {
        m_store.finishRows();
        releaseInBackground(former);
    };
    try {
        // The parameter file is read again on every query unless F4 already asked for a wide
        // search.
        const bool wide = wideSearchPending || readContainsFlag() == QLatin1String("S");
        // The list is emptied before execute while the twin keeps its rows, so a query that finds
        // nothing leaves them where they are.
        m_store.emptyList();

        m_sessao.startIfNeeded();
        auto& p = m_query->params();
        p.byName("P_PEDIDO").setString(m_header.orderId);
        p.byName("P_CLIENTE").setInteger(m_header.customer);
        p.byName("P_COD_EMPRESA").setInteger(m_header.branch);
        p.byName("P_COD_CONDICAO").setInteger(m_header.condition);
        p.byName("P_ID_PZ").setInteger(m_header.term);
        p.byName("P_TIPO").setInteger(kind);
        p.byName("P_TEXTO").setString(searchParameter(kind, text, wide));
        p.byName("P_UNID").setString(QStringLiteral("T"));
        p.byName("P_ITENS_PEDIDO").setInteger(kind == -2000 && m_header.existingOrder ? 1 : 0);
        p.byName("P_OPCAO").setInteger(0);
        m_query->execute();
        // Column positions are resolved from the first result and reused by every later run.
        if (!m_readerBound) {
            m_reader.bind(*m_query);
            m_readerBound = true;
        }
        if (!m_query->eof()) {
            found = true;
            // Only a query that has results replaces the twin.
            former = m_store.startRows();
            Money factor = Money::fromInteger(1);
            if (!m_header.termCostFactor.trimmed().isEmpty()) {
                // Plain notation is tried first, then Brazilian; any other text fails the query.
                // An empty factor means 1.
                const auto parsed = Money::parsePlain(m_header.termCostFactor.trimmed());
                const auto parsedBr = parsed ? parsed : Money::parseBrazilian(m_header.termCostFactor.trimmed());
                if (!parsedBr)
                    throw platform::db::DbError(
                        QStringLiteral("'%1' is not a valid floating point value").arg(m_header.termCostFactor));
                factor = *parsedBr;
            }
            std::size_t group = FirstScreenRows;
            std::size_t added = 0;
            for (; !m_query->eof(); m_query->next()) {
                // Filled where it stays; a row that fails is taken back.
                ProductRow& row = m_store.newRow();
                try {
                    ProductResultReader::Extras extras;
                    m_reader.readInto(*m_query, factor, extras, row);
                    priceTiers(row, extras);
                    if (d.TIPO_PROGR == QLatin1String("F") && loadProgressiveTiers)
                        loadProgressiveTiers(row);
                    // In unit mode, each product code with an ordered quantity is recorded once,
                    // together with its unit.
                    if (unitMode && row.QTDE > 0 && !unitListHas(row.CODIGO))
                        m_unitList.push_back({row.CODIGO, row.VENDA});
                    if (calculateRow)
                        calculateRow(row);
                } catch (...) {
                    // The row sits in the deque before it is filled, so a row that throws is
                    // popped again and the twin never keeps a half-read row.
                    m_store.dropNewRow();
                    throw;
                }
                // Units of sale come by code and are sorted by ORDEM at the end: shown then.
                // Each showing lays out and paints the grid again though its screen holds the
                // same first rows: after the first screen the groups grow fourfold, so that a
                // long list is shown a few times while it arrives, not once per doubling.
                if (!unitMode && ++added >= group) {
                    // With a first group of N rows, the list is shown after N, 5N and 21N rows (N,
                    // then 4N, then 16N more). Unit mode shows nothing until complete.
                    post();
                    added = 0;
                    group *= 4;
                }
            }
        }
        m_query->close();
        // finishRows shows the remaining rows, sorts them by ORDEM and makes row 0 current.
        if (found)
            complete();
    } catch (...) {
        // On failure the rows read so far are still shown and sorted and finishing still runs;
        // only then does the error go to the caller.
        if (m_query->isOpen())
            m_query->close();
        if (found)
            complete();
        if (finishing)
            finishing();
        throw;
    }
    if (finishing)
        finishing();
}

} // namespace orders
