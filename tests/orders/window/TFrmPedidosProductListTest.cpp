// The product list of the order window on the demo load: long lists show their first rows
// while the query still runs, and every search kind lists its products in the list's order.
#include "TFrmPedidosFixture.h"

#include "orders/products/SearchKinds.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "platform/db/Statement.h"

#include <QRadioButton>

namespace {

using orders::QueryProducts;
namespace SearchKind = orders::SearchKind;

// The grid's texts of one row, every column, as the user sees them.
QStringList rowTexts(const QAbstractItemModel& model, int row)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.index(row, c).data(Qt::DisplayRole).toString();
    return texts;
}

// The codes the product query gives for the window's header in the list's order: ORDEM, then
// description, equal ones by code.
QStringList codesInListOrder(DemoOrderFolder& f, const orders::ProductQueryHeader& h, int kind, const QString& text)
{
    platform::db::Statement q(f.db(), f.sessao(),
                              QStringLiteral("SELECT CODIGO FROM SP_CONSULTA_PRODUTO(:P_PEDIDO, :P_CLIENTE, :P_EMPRESA, "
                                             ":P_CONDICAO, :P_PZ, :P_TIPO, :P_TEXTO, 'T', 0, 0) "
                                             "ORDER BY ORDEM ASC, DESCRICAO ASC, CODIGO ASC"));
    q.param(QStringLiteral("P_PEDIDO")).setString(h.orderId);
    q.param(QStringLiteral("P_CLIENTE")).setInteger(h.customer);
    q.param(QStringLiteral("P_EMPRESA")).setInteger(h.branch);
    q.param(QStringLiteral("P_CONDICAO")).setInteger(h.condition);
    q.param(QStringLiteral("P_PZ")).setInteger(h.term);
    q.param(QStringLiteral("P_TIPO")).setInteger(kind);
    q.param(QStringLiteral("P_TEXTO")).setString(text);
    f.sessao().startIfNeeded();
    QStringList codes;
    for (q.execute(); !q.eof(); q.next())
        codes << QString::number(q.field(0).asInteger());
    return codes;
}

QStringList listedCodes(const orders::ProductRowStore& store)
{
    QStringList codes;
    for (int i = 0; i < store.count(); ++i)
        codes << store.row(i).CODIGO;
    return codes;
}

// What the grid looked like each time it painted while the product query was still reading.
class PaintsWhileReading : public QObject
{
public:
    PaintsWhileReading(orders::TFrmPedidos& w) : m_w(w) { w.dbGridProdutos()->viewport()->installEventFilter(this); }

    struct Seen
    {
        int rows = 0;
        bool panelVisible = false;
        bool gridEnabled = false;
        QList<QStringList> firstRows;
    };
    QList<Seen> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_w.productSearch().query().productStatement().isOpen()) {
            const QAbstractItemModel& model = *m_w.dbGridProdutos()->model();
            Seen s{model.rowCount(), m_w.PinsereProd()->isVisible(), m_w.dbGridProdutos()->isEnabled(), {}};
            for (int r = 0; r < std::min(s.rows, QueryProducts::FirstScreenRows); ++r)
                s.firstRows << rowTexts(model, r);
            seen << s;
        }
        return false;
    }

private:
    orders::TFrmPedidos& m_w;
};

} // namespace

// "Prod. condição" lists the whole condition: the panel opens on the first screen of it, painted
// with every value it keeps once the list is complete, while the query goes on; the complete list
// then holds the condition's products in the list's order.
TEST_F(TFrmPedidosTest, ALongListShowsItsFirstScreenWhileTheQueryGoesOn)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    auto* radios = w->findChild<orders::ProductFilterPanel*>();
    ASSERT_TRUE(radios);
    QRadioButton* condition = radios->radio(SearchKind::ConditionProducts);
    ASSERT_TRUE(condition && condition->isVisible());
    const orders::ProductQueryHeader header = w->productSearch().header();
    const QStringList expected = codesInListOrder(f, header, SearchKind::ConditionProducts, QStringLiteral("###"));
    ASSERT_GT(expected.size(), QueryProducts::FirstScreenRows);

    PaintsWhileReading paints(*w);
    QTest::mousePress(condition, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();

    ASSERT_FALSE(paints.seen.isEmpty()) << "the grid painted nothing before the query ended";
    const auto& first = paints.seen.first();
    EXPECT_TRUE(first.panelVisible);
    EXPECT_TRUE(first.gridEnabled);
    EXPECT_GE(first.rows, QueryProducts::FirstScreenRows);
    EXPECT_LT(first.rows, expected.size());

    const auto& store = w->productSearch().store();
    EXPECT_EQ(listedCodes(store), expected);
    EXPECT_EQ(store.twinCount(), expected.size());
    const QAbstractItemModel& model = *w->dbGridProdutos()->model();
    ASSERT_EQ(model.rowCount(), expected.size());
    ASSERT_EQ(first.firstRows.size(), QueryProducts::FirstScreenRows);
    for (int r = 0; r < first.firstRows.size(); ++r)
        EXPECT_EQ(first.firstRows[r], rowTexts(model, r)) << "row " << r;
    EXPECT_TRUE(w->PinsereProd()->isVisible());
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_EQ(store.current(), 0);
}

// Each search kind, as the window runs it, lists the products the query finds in the list's
// order, ties by code.
TEST_F(TFrmPedidosTest, EverySearchKindListsItsProductsInTheListsOrder)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    auto& search = w->productSearch();
    const orders::ProductQueryHeader header = search.header();
    const QString ean = f.scalar("SELECT EAN13 FROM PRODUTO WHERE COD_PROD = 1005");
    const QString supplier = f.scalar("SELECT F.RAZAO FROM FORNECEDOR F JOIN PRODUTO P ON P.COD_FORN = F.COD_FORN "
                                      "WHERE P.COD_PROD = 1010").left(6);
    const QString reference = f.scalar("SELECT FIRST 1 REFERENCIA FROM PRODUTO WHERE REFERENCIA > '' ORDER BY COD_PROD");
    const QString active = f.scalar("SELECT PRINCIPIO FROM PRODUTO WHERE COD_PROD = 1003").left(4);
    struct Case
    {
        int kind;
        QString text; // typed into the search box
        int atLeast;  // products the demo load has for it
    };
    const QList<Case> cases = {
        {SearchKind::Description, "a", 2},
        {SearchKind::Code, "1005", 1},
        {SearchKind::Barcode, ean, 1},
        {SearchKind::Supplier, supplier, 2},
        {SearchKind::Promotion, "###", 0},
        {SearchKind::FeaturedPromotion, "###", 0},
        {SearchKind::ActiveIngredient, active, 2},
        {SearchKind::ConditionProducts, "###", QueryProducts::FirstScreenRows},
        {SearchKind::Progressive, "###", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 text %2").arg(c.kind).arg(c.text).toStdString());
        search.setCurrentKind(c.kind);
        w->EdConsulta()->setText(c.text);
        search.searchEnter(false);
        settle();
        const QStringList expected =
            codesInListOrder(f, header, c.kind, QueryProducts::searchParameter(c.kind, c.text, false));
        EXPECT_GE(expected.size(), c.atLeast);
        EXPECT_EQ(listedCodes(search.store()), expected);
    }
    // F4: the description anywhere, and F6: a product's reference products; both listed by
    // description afterwards.
    const auto byDescription = [&](QStringList codes) {
        const auto description = [&](const QString& code) {
            return f.scalar(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE COD_PROD = %1").arg(code));
        };
        std::stable_sort(codes.begin(), codes.end(),
                         [&](const QString& a, const QString& b) { return description(a) < description(b); });
        return codes;
    };
    search.setCurrentKind(SearchKind::Description);
    w->EdConsulta()->setText(QStringLiteral("MG"));
    search.wideSearch();
    QStringList expected = codesInListOrder(f, header, SearchKind::Description, QStringLiteral("%MG%"));
    ASSERT_GT(expected.size(), QueryProducts::FirstScreenRows);
    EXPECT_EQ(listedCodes(search.store()), byDescription(expected));

    const QString referred = f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE REFERENCIA = '" + reference + "'");
    w->EdConsulta()->setText(referred);
    search.searchEnter(false);
    ASSERT_EQ(listedCodes(search.store()), QStringList{referred});
    search.referenceSearch();
    expected = codesInListOrder(f, header, SearchKind::Reference, reference);
    ASSERT_GE(expected.size(), 2);
    EXPECT_EQ(listedCodes(search.store()), byDescription(expected));
    EXPECT_EQ(w->EdConsulta()->text(), referred);
}
