/*
 * Checks, against the demo database, how kits and term promotions price an order and how the kit
 * dialog and the order window's Kits button behave. The fixture's SetUp finds a header (a
 * customer, a branch, a condition with a kit and two of its terms), and open() builds an
 * OrderSession on it. Tests then commit loose lines with ItemCommit, buy kits with KitPurchase and
 * reprice with TermPromotions. They check the stored rows of PEDIDO_ITEM and KIT_COMPRADO and the
 * list read through SP_SEL_ITENS_PEDIDO. Most tests run with the CPT "NULL" (no cipher, plain
 * prices), with "TAB1" (the shipped cipher, text prices), or with both. ScriptedDialogs records
 * every message and answers questions from what a test queues.
 */
#include "DemoOrderFolder.h"

#include "core/cipher/PriceCipher.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemPriceText.h"
#include "orders/kits/KitPurchase.h"
#include "orders/pricing/PriceMath.h"
#include "orders/kitsui/TFrmListKits.h"
#include "orders/promotions/TermPromotions.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/os/Settings.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/ShippedCipher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "orders/items/TextPrices.h"

#include "support/TextsWhole.h"
#include "support/Helper.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>

using orders::OrderSession;
using orders::items::ItemCommit;
using orders::items::TypedLine;
using orders::kits::Kit;
using orders::kits::KitProduct;
using orders::kits::KitPurchase;
using orders::promotions::TermPromotions;
using platform::os::Money;
using platform::ui::Answer;

namespace {

// Parses a decimal-point literal and dereferences the optional without a check, so callers pass
// only well-formed numbers such as "9.99".
Money money(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

// A value as the test's queries print it (decimal comma).
Money shown(const QString& text)
{
    // A text that does not parse records a failure naming the text and yields a default Money, so
    // the comparison that follows fails instead of crashing.
    const auto value = Money::parseBrazilian(text);
    EXPECT_TRUE(value) << text.toStdString();
    return value.value_or(Money());
}

// The net unit price is truncated to cents, not rounded. For example, 10 at 3.33% is 9.667, which
// gives 9.66 where rounding would give 9.67, and 9.99 at 10% is 8.991, which gives 8.99.
TEST(KitPrices, NetUnitPriceIsExactAndCutToCents)
{
    const struct { const char* price; const char* discount; const char* net; } cases[] = {
        {"9.99", "10", "8.99"},      // 8.991
        {"10", "3.33", "9.66"},      // 9.667
        {"1.15", "0", "1.15"},
        {"20", "100", "0"},          // a free product
        {"0.3333", "0", "0.33"},
        {"12.3456", "12.3456", "10.82"}, // 10.8214...
        {"1234.5678", "2.5", "1203.70"},
        // 8.999991: the kit's unit value is the one its item counts in the order's totals (and
        // shows in the items grid), not lifted to 9.00.
        {"9.0909", "1", "8.99"},
        {"100.0010", "0.001", "99.99"}, // 99.999999
    };
    // Each case is checked twice: once against the literal it should give and once against the
    // shared netUnitPrice. This keeps a kit's price and a typed item's price computed the same
    // way.
    for (const auto& c : cases) {
        KitProduct p;
        p.PRECO = money(c.price);
        p.PERC_DESC = money(c.discount);
        EXPECT_EQ(KitPurchase::precoProm(p), money(c.net)) << c.price << " " << c.discount;
        EXPECT_EQ(KitPurchase::precoProm(p), orders::pricing::netUnitPrice(p.PRECO, p.PERC_DESC)) << c.price << " " << c.discount;
    }
}

// An order of the demo load whose header has kits on offer: the first customer, branch and
// condition (with a kit) that the header lists give, and the condition's first term.
class KitsTest : public ::testing::Test
{
protected:
    // Walks customers, then their branches, then the conditions that have a KIT_PROMOCAO row. It
    // takes the first condition with at least two terms, so that repricing tests can move the
    // order from m_term to m_otherTerm.
    void SetUp() override
    {
        // Built before any test calls cipherFor, which dereferences it for every CPT except
        // "NULL".
        m_cipher.emplace(testing_support::shippedPriceCipher());
        for (const QString& customer : f.rows("SELECT ID FROM SP_GET_CLIENTES")) {
            for (const QString& branch : f.rows(QStringLiteral("SELECT ID FROM SP_GET_FILIAIS(%1)").arg(customer))) {
                const QStringList conditions = f.rows(
                    QStringLiteral("SELECT D.ID FROM SP_GET_CONDICOES(%1, %2) D WHERE EXISTS (SELECT 1 FROM "
                                   "KIT_PROMOCAO K WHERE K.CD_COND = D.ID)").arg(branch, customer));
                // A branch with no kit condition is passed over. Only conditions[0] is tried for
                // that branch.
                if (conditions.isEmpty())
                    continue;
                const QStringList terms =
                    f.rows(QStringLiteral("SELECT ID_PZ FROM SP_GET_PRAZOS(%1, %2, %3)").arg(customer, conditions[0], branch));
                // A single term leaves no other term to reprice to, so this condition is not
                // usable.
                if (terms.size() < 2)
                    continue;
                m_customer = customer.toInt();
                m_branch = branch.toInt();
                m_condition = conditions[0].toInt();
                m_term = terms[0].toInt();
                m_otherTerm = terms[1].toInt();
                // The inner loop stops at the first usable branch. The nonzero m_customer then
                // stops the outer loop below.
                break;
            }
            if (m_customer)
                break;
        }
        // If no header qualifies, every test of this fixture stops here, because the later queries
        // rely on these ids.
        ASSERT_NE(m_customer, 0) << "the demo load has no header with kits";
    }

    // Opens a new order (-1) with the demo directives. CPT defaults to "NULL" (plain prices) and
    // USA_ST is set to "S" so ST counts in values. The change hook runs after these defaults, so a
    // test can still override either of them. The header is then filled in order, each field
    // chosen and then left, and the condition is read back as a check.
    std::unique_ptr<OrderSession> open(const QString& cpt = QStringLiteral("NULL"),
                                       const std::function<void(core::TDiretivas&)>& change = {})
    {
        core::TDiretivas dir = f.directives();
        dir.CPT = cpt;
        dir.USA_ST = QStringLiteral("S");
        if (change)
            change(dir);
        auto s = std::make_unique<OrderSession>(f.db(), f.sessao(), dir, f.folder().path());
        EXPECT_TRUE(s->open(-1));
        s->chooseCustomer(m_customer);
        s->customerExit();
        s->chooseBranch(m_branch);
        s->branchExit();
        s->chooseCondition(m_condition);
        s->conditionExit();
        s->chooseTerm(m_term);
        s->termExit(false);
        EXPECT_EQ(s->rowValue(orders::HeaderRow::Condition), m_condition);
        return s;
    }

    // The returned pointer refers to the fixture's own cipher, so it stays valid only while the
    // fixture lives.
    const core::PriceCipher* cipherFor(const QString& cpt) const { return cpt == u"NULL" ? nullptr : &*m_cipher; }

    // Products of the catalogue that no kit of the condition holds.
    QList<int> looseProducts(int count)
    {
        QList<int> out;
        // Excludes every product listed in TMP_KIT_PROMOCAO_PRODUTO and orders by code, so
        // repeated calls give the same products. The list can be shorter than count, which is why
        // callers check its size.
        for (const QString& p : f.rows(QStringLiteral("SELECT FIRST %1 COD_PROD FROM PRODUTO P WHERE NOT EXISTS (SELECT 1 "
                                                      "FROM TMP_KIT_PROMOCAO_PRODUTO K WHERE K.CD_PROD = P.COD_PROD) "
                                                      "ORDER BY COD_PROD").arg(count)))
            out << p.toInt();
        return out;
    }

    // The typed price also serves as unit and net value, so the line carries no discount. It is
    // typed on m_term with supplier 1.
    TypedLine line(int product, int qtde, const char* price)
    {
        TypedLine l;
        l.CODIGO = product;
        l.QTDE = qtde;
        l.PRECO = money(price);
        l.VRUNIT = l.PRECO;
        l.VRLIQ = l.PRECO;
        l.PRAZO = m_term;
        l.COD_FORN = 1;
        return l;
    }

    // Every item as the list reads it: product, kit, bonus, quantity, plain price and discount.
    QStringList items(const QString& key)
    {
        // Each row comes back joined by '|', for example "123|-1|0|7|3|0" for a loose item, where
        // -1 is the kit column. Prices and discounts read with a decimal comma.
        return f.rows(QStringLiteral("SELECT CD_PROD, CD_KIT, BONIFICADO, QTDE, PRECO, DESCONTO FROM "
                                     "SP_SEL_ITENS_PEDIDO('%1', -1, 'T') ORDER BY CD_KIT, CD_PROD, BONIFICADO")
                          .arg(key));
    }

    // The first kit of the list and its index.
    int firstKit(KitPurchase& kits)
    {
        // Returns -1 when no kit is offered. Callers ASSERT_GE on the result before using it as an
        // index.
        EXPECT_TRUE(kits.loadKits());
        return kits.kits().isEmpty() ? -1 : 0;
    }

    // One folder and one dialog recorder serve every pass of a test's loop, so tests clear or
    // delete what an earlier pass left behind.
    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
    // Optional so that SetUp can build it, and so it exists before open() or cipherFor use it.
    std::optional<core::PriceCipher> m_cipher;
    // All zero until SetUp finds a header. m_otherTerm is the condition's second term.
    int m_customer = 0, m_branch = 0, m_condition = 0, m_term = 0, m_otherTerm = 0;
};

// --- term promotions ---------------------------------------------------------------------------------

TEST_F(KitsTest, TermRepricingTakesThePromotionElseTheTableAndLeavesKitItems)
{
    // The same scenario runs with plain prices and then with enciphered text prices.
    for (const QString& cpt : {QStringLiteral("NULL"), QStringLiteral("TAB1")}) {
        SCOPED_TRACE(cpt.toStdString());
        auto s = open(cpt);
        const QList<int> p = looseProducts(4);
        ASSERT_EQ(p.size(), 4);
        const auto* cipher = cipherFor(cpt);
        ItemCommit commit(*s, cipher);
        // Four loose lines at m_term, with typed prices 10, 20, 1234.5 and 5.
        ASSERT_TRUE(commit.commit({line(p[0], 4, "10"), line(p[1], 3, "20"), line(p[2], 2, "1234.5"), line(p[3], 1, "5")}).ok());
        // A kit holding p[0] too: its item keeps the kit's price.
        KitPurchase kits(*s, cipher);
        const int k = firstKit(kits);
        ASSERT_GE(k, 0);
        ASSERT_TRUE(kits.setQuantity(k, 1));
        ASSERT_TRUE(kits.save());
        f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, QTDE, PRECO, DESCONTO) "
                              "VALUES ('%1', %2, %3, 0, 1, 77, 0)").arg(s->orderKey()).arg(p[0]).arg(kits.kits()[k].CD_KIT));
        // Brings the text prices in line with the hand-inserted row and commits, so the snapshot
        // below reflects the stored kit rows.
        commit.rewriteTextPrices(true);
        f.sessao().commitRetaining();
        const QStringList kitItemsBefore = f.rows(QStringLiteral("SELECT CD_PROD, QTDE, PRECO, CPRECO FROM PEDIDO_ITEM "
                                                                 "WHERE CD_KIT <> -1 ORDER BY CD_PROD"));

        // The new term: a promotion for p[0], none for p[1] (its table price), for p[2] the
        // price it already has, and neither price for p[3].
        f.exec(QStringLiteral("DELETE FROM TMP_PRODUTO_PRECO_PRAZO WHERE ID_PRAZO = %1").arg(m_otherTerm));
        f.exec(QStringLiteral("INSERT INTO TMP_PRODUTO_PRECO_PRAZO (CD_PROD, ID_PRAZO, PRECO) VALUES (%1, %2, 8.755)")
                   .arg(p[0]).arg(m_otherTerm));
        f.exec(QStringLiteral("INSERT INTO TMP_PRODUTO_PRECO_PRAZO (CD_PROD, ID_PRAZO, PRECO) VALUES (%1, %2, 1234.5)")
                   .arg(p[2]).arg(m_otherTerm));
        // p[1] has no term price, so the repricing must fall back to the table price this query
        // reports for it.
        const QString table = f.scalar(QStringLiteral("SELECT PRECO_TABELA FROM SP_GET_PRECO_PRAZO_PROMO(%1, %2, %3, %4, %5)")
                                           .arg(p[1]).arg(m_otherTerm).arg(m_condition).arg(m_branch).arg(m_customer));
        // p[3] is zeroed in every price source, so it has no term price and no table price and
        // must keep its typed 5.
        f.exec(QStringLiteral("UPDATE TMP_PRODUTO SET PRECO = 0 WHERE COD_PROD = %1").arg(p[3]));
        f.exec(QStringLiteral("UPDATE TMP_PRECO_TABELA SET PRECO = 0 WHERE COD_PRODUTO = %1").arg(p[3]));
        f.exec(QStringLiteral("UPDATE TMP_PRECO_CONDICAO SET PRECO = 0 WHERE COD_PRODUTO = %1").arg(p[3]));
        f.exec(QStringLiteral("UPDATE TMP_EXCECOES_PROD_FIL SET PRECO = 0 WHERE COD_PROD = %1").arg(p[3]));
        // A nonzero table price keeps p[1]'s expected change apart from p[3]'s unchanged price.
        ASSERT_NE(shown(table), Money());

        TermPromotions promotions(*s, cipher);
        const auto out = promotions.applyTermPromoPrices(m_otherTerm);
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        // Only p[0] and p[1] change. p[2] already has its term price and p[3] has none, so 2 rows
        // are written.
        EXPECT_EQ(out.written, 2);
        f.sessao().commitRetaining();
        EXPECT_TRUE(orders::items::staleWorkingCopies(f.db(), f.sessao()).isEmpty());
        // With text prices the value keeps cents, rounded half away from zero: 8.755 becomes 8.76.
        const Money termPrice = cpt == u"NULL" ? money("8.755") : money("8.76"); // a text keeps cents
        const QStringList loose = f.rows(QStringLiteral("SELECT CD_PROD, PRECO FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') "
                                                        "WHERE CD_KIT = -1 ORDER BY CD_PROD").arg(s->orderKey()));
        ASSERT_EQ(loose.size(), 4);
        EXPECT_EQ(shown(loose[0].section('|', 1)), termPrice) << loose[0].toStdString();
        // Same rule for the table price: it is exact when plain and rounded to cents when
        // enciphered.
        EXPECT_EQ(shown(loose[1].section('|', 1)),
                  cpt == u"NULL" ? shown(table)
                                 : shown(table).rounded(2, platform::os::Rounding::HalfAwayFromZero));
        EXPECT_EQ(shown(loose[2].section('|', 1)), money("1234.5"));
        EXPECT_EQ(shown(loose[3].section('|', 1)), money("5"));
        // The kit rows, including the hand-inserted one at 77, are byte for byte what they were.
        EXPECT_EQ(f.rows(QStringLiteral("SELECT CD_PROD, QTDE, PRECO, CPRECO FROM PEDIDO_ITEM WHERE CD_KIT <> -1 "
                                        "ORDER BY CD_PROD")),
                  kitItemsBefore);
        // Plain prices stay plain: no text hides them.
        if (cpt == u"NULL") {
            EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE CPRECO IS NOT NULL"), "0");
        }
        // A repricing that succeeds shows no message at all.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
        // Both tables are emptied so the enciphered pass starts from the same state as the plain
        // one.
        f.exec("DELETE FROM PEDIDO_ITEM");
        f.exec("DELETE FROM KIT_COMPRADO");
    }
}

TEST_F(KitsTest, AFailingTermRepricingLeavesEveryPriceAsItWas)
{
    // Enciphered only, so both PRECO and CPRECO must be restored after the failure.
    auto s = open(QStringLiteral("TAB1"));
    const QList<int> p = looseProducts(3);
    ItemCommit commit(*s, &*m_cipher);
    ASSERT_TRUE(commit.commit({line(p[0], 3, "10"), line(p[1], 2, "20"), line(p[2], 1, "30")}).ok());
    const QString key = s->orderKey();
    const QStringList before = f.rows("SELECT CD_PROD, PRECO, CPRECO FROM PEDIDO_ITEM ORDER BY CD_PROD");
    const QStringList listed = items(key);
    // Term prices 50, 51 and 52 differ from every typed price, so a complete run writes all three
    // rows.
    for (int i = 0; i < 3; ++i)
        f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_PRODUTO_PRECO_PRAZO (CD_PROD, ID_PRAZO, PRECO) VALUES (%1, %2, %3) "
                              "MATCHING (CD_PROD, ID_PRAZO)").arg(p[i]).arg(m_otherTerm).arg(50 + i));

    TermPromotions promotions(*s, &*m_cipher);
    // The hook is called before each write with the count already written. Throwing at 2 lets two
    // rows be written and fails before the third.
    promotions.setBeforeWrite([](int written) {
        if (written == 2)
            throw std::runtime_error("disco cheio");
    });
    const auto out = promotions.applyTermPromoPrices(m_otherTerm);
    EXPECT_FALSE(out.ok());
    // written reports 0 after the failure, because the two earlier writes are undone with the
    // rest.
    EXPECT_EQ(out.written, 0);
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The one message joins the fixed error line and the thrown text with a carriage return.
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Erro recalculando preço promocional do prazo.\rErro: disco cheio"));
    // Not even the two written first stay, in the table or in the working copy.
    f.sessao().commitRetaining();
    // Read after commitRetaining, so a partial write that had been kept would show up here.
    EXPECT_EQ(f.rows("SELECT CD_PROD, PRECO, CPRECO FROM PEDIDO_ITEM ORDER BY CD_PROD"), before);
    EXPECT_EQ(items(key), listed);

    // The same repricing without the failure goes through.
    promotions.setBeforeWrite({});
    // The products come from looseProducts in code order, so the list read in code order shows 50,
    // 51, 52.
    EXPECT_EQ(promotions.applyTermPromoPrices(m_otherTerm).written, 3);
    EXPECT_EQ(f.rows(QStringLiteral("SELECT PRECO FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') ORDER BY CD_PROD").arg(key)),
              (QStringList{"50", "51", "52"}));
}

// --- kits --------------------------------------------------------------------------------------------

TEST_F(KitsTest, KitsOnOfferAndTheirValues)
{
    // Plain prices, with USA_ST set to "S" by open(), so ST counts in the kit's values.
    auto s = open();
    EXPECT_TRUE(orders::kits::kitPromotionsExist(*s));
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    const Kit kit = kits.kits().first();
    // A kit just loaded belongs to this order, is not bought (QTDE 0) and has no product typed
    // loose ("N").
    EXPECT_EQ(kit.ID_PEDIDO, s->orderKey());
    EXPECT_EQ(kit.QTDE, 0);
    EXPECT_EQ(kit.COMPRADO_AVULSO, "N");
    const QList<KitProduct> products = kits.loadKitProducts(kit.CD_KIT);
    ASSERT_FALSE(products.isEmpty());
    // The kit's net value is its products' kit prices, QTDE_PROM of each; the ST counts cut to
    // cents, as in every total of the order.
    Money net, netST;
    // For each product the net is the truncated kit price, and the ST is cut to cents before it is
    // added. Each is then multiplied by QTDE_PROM, so a kit with ST 1.239 on one unit counts 1.23.
    for (const KitProduct& p : products) {
        EXPECT_FALSE(p.ST.isNegative());
        net += KitPurchase::precoProm(p).times(p.QTDE_PROM);
        netST += (KitPurchase::precoProm(p) + p.ST.truncatedToCents()).times(p.QTDE_PROM);
    }
    EXPECT_EQ(kit.VRLIQ, net);
    EXPECT_EQ(kit.VRLIQST, netST);
    // The subtotal counts QTDECALC kits up to one, then the typed number (with ST here).
    EXPECT_EQ(kits.subtotal(kit), netST.times(kit.QTDECALC));
    // A copy with QTDE 3 checks that the typed number, not QTDECALC, scales the subtotal.
    Kit three = kit;
    three.QTDE = 3;
    EXPECT_EQ(kits.subtotal(three), netST.times(3));
    // VRTOT is the product's (net + cut ST) times the kit quantity times its QTDE_PROM, and
    // QTDE_PROPORCIONAL is that same quantity product.
    EXPECT_EQ(kits.vrtot(three, products[0]), (KitPurchase::precoProm(products[0]) + products[0].ST.truncatedToCents()).times(3 * products[0].QTDE_PROM));
    EXPECT_EQ(kits.productText(three, products[0], "QTDE_PROPORCIONAL"), QString::number(3 * products[0].QTDE_PROM));
    // The amounts a product row shows add up: its net value and its ST make its value with ST, as
    // the items grid shows the kit's items; the ST with parts of a cent reads as the totals count it.
    KitProduct parts = products[0];
    // A fabricated row whose ST has parts of a cent. It shows that the texts still add up when ST
    // is cut rather than rounded.
    parts.ST = Money::fromUnits(141575); // 14.1575
    // For every product, the shown net plus the shown ST equals the shown value with ST, and that
    // sum times 3 × QTDE_PROM equals the shown total.
    for (const KitProduct& p : products + QList<KitProduct>{parts}) {
        const Money netShown = shown(kits.productText(three, p, "PRECO_PROM"));
        const Money stShown = shown(kits.productText(three, p, "ST"));
        EXPECT_EQ(netShown + stShown, shown(kits.productText(three, p, "VRLIQST"))) << p.CD_PROD;
        EXPECT_EQ((netShown + stShown).times(3 * p.QTDE_PROM), shown(kits.productText(three, p, "VRTOT"))) << p.CD_PROD;
    }
    // Cut to cents, so 14.1575 reads "14,15", not "14,16".
    EXPECT_EQ(kits.productText(three, parts, "ST"), QStringLiteral("14,15"));

    // A condition without kits offers none.
    f.exec(QStringLiteral("DELETE FROM KIT_PROMOCAO WHERE CD_COND = %1").arg(m_condition));
    EXPECT_FALSE(orders::kits::kitPromotionsExist(*s));
}

TEST_F(KitsTest, BuyingChangingAndDroppingAKitWritesItsItemsAndItsRow)
{
    // The whole buy, raise and drop sequence runs once with plain prices and once enciphered.
    for (const QString& cpt : {QStringLiteral("NULL"), QStringLiteral("TAB1")}) {
        SCOPED_TRACE(cpt.toStdString());
        auto s = open(cpt);
        const QString key = s->orderKey();
        KitPurchase kits(*s, cipherFor(cpt));
        const int k = firstKit(kits);
        ASSERT_GE(k, 0);
        const int code = kits.kits()[k].CD_KIT;
        const QList<KitProduct> products = kits.loadKitProducts(code);
        // Builds the expected list rows for a kit bought a given number of times. Quantity is
        // QTDE_PROM × bought. Price and discount are written with two decimals, trailing zeros and
        // dot trimmed, then given a decimal comma: 12.50 gives "12,5" and 10.00 gives "10".
        auto expected = [&](int bought) {
            QStringList rows;
            for (const KitProduct& p : products)
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(p.CD_PROD).arg(code).arg(p.BONIFICADO).arg(p.QTDE_PROM * bought)
                            .arg(p.PRECO.toPlainString(2).remove(QRegularExpression("\\.?0+$")).replace('.', ','))
                            .arg(p.PERC_DESC.toPlainString(2).remove(QRegularExpression("\\.?0+$")).replace('.', ','));
            rows.sort();
            return rows;
        };
        // Both sides are sorted, so the comparison does not depend on the list's own order.
        auto stored = [&] {
            QStringList rows = items(key);
            rows.sort();
            return rows;
        };

        ASSERT_TRUE(kits.setQuantity(k, 2));
        // confirm() asks before writing. The queued Yes lets it go on.
        dialogs.answer(Answer::Yes);
        ASSERT_TRUE(kits.confirm());
        // A single KIT_COMPRADO row holds the kit code and the bought quantity.
        EXPECT_EQ(f.rows(QStringLiteral("SELECT CD_KIT, QTDE FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(key)),
                  QStringList{QStringLiteral("%1|2").arg(code)});
        // The deciphered working copy follows the kit's items at once, before any commit of the list.
        const auto copyIsCurrent = [&] { return orders::items::staleWorkingCopies(f.db(), f.sessao()).isEmpty(); };
        EXPECT_TRUE(copyIsCurrent());
        // In enciphered mode every stored item has PRECO 0 and a text price in CPRECO, so the
        // value lives only in the text.
        if (cpt != u"NULL") {
            ItemCommit(*s, &*m_cipher).rewriteTextPrices(true);
            EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE PRECO <> 0 OR CPRECO IS NULL"), "0");
        }
        // The list reads plain prices in both modes, so one expected list serves both passes.
        EXPECT_EQ(stored(), expected(2));
        // The kit list now says how many are bought.
        KitPurchase again(*s, cipherFor(cpt));
        ASSERT_TRUE(again.loadKits());
        EXPECT_EQ(again.kits()[k].QTDE, 2);

        // The product search marks the kit's products as bought through it.
        const QString search = QStringLiteral("SELECT COMPRADO_KIT, KIT FROM SP_CONSULTA_PRODUTO('%1', %2, %3, %4, %5, 0, "
                                              "'%6', 'UN', 0, 0)")
                                   .arg(key).arg(m_customer).arg(m_branch).arg(m_condition).arg(m_term);
        EXPECT_EQ(f.rows(search.arg(products[0].CD_PROD)),
                  QStringList{QStringLiteral("S|") + again.kits()[k].DESCRICAO});
        const int other = looseProducts(1).value(0);
        EXPECT_EQ(f.rows(search.arg(other)), QStringList{QStringLiteral("N|")});

        ASSERT_TRUE(again.setQuantity(k, 3));
        // save() writes without asking, so no answer is queued for the raise to 3 or the drop to
        // 0.
        ASSERT_TRUE(again.save());
        EXPECT_TRUE(copyIsCurrent());
        if (cpt != u"NULL")
            ItemCommit(*s, &*m_cipher).rewriteTextPrices(true);
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(key)), "3");
        EXPECT_EQ(stored(), expected(3));

        // Quantity 0 removes the KIT_COMPRADO row and every item of the order, since the order
        // holds only this kit's items.
        ASSERT_TRUE(again.setQuantity(k, 0));
        ASSERT_TRUE(again.save());
        EXPECT_TRUE(copyIsCurrent());
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(key)), "0");
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key)), "0");
    }
}

TEST_F(KitsTest, AKitIsConfirmedAllOrNothing)
{
    auto s = open(QStringLiteral("TAB1"));
    const QString key = s->orderKey();
    KitPurchase kits(*s, &*m_cipher);
    const int k = firstKit(kits);
    ASSERT_GE(k, 0);
    const int count = int(kits.loadKitProducts(kits.kits()[k].CD_KIT).size());
    // Two products at least, so failing on the last item still leaves earlier ones written and
    // shows that they are undone.
    ASSERT_GE(count, 2);
    // Bought once, then raised to 4 with the last item's write failing.
    ASSERT_TRUE(kits.setQuantity(k, 1));
    ASSERT_TRUE(kits.save());
    const QStringList before = f.rows("SELECT CD_PROD, CD_KIT, BONIFICADO, QTDE, CPRECO FROM PEDIDO_ITEM ORDER BY CD_PROD, BONIFICADO");
    ASSERT_EQ(before.size(), count);
    // The hook throws when all but the last item are written, which is the latest point a failure
    // can occur.
    kits.setBeforeItemWrite([count](int written) {
        if (written == count - 1)
            throw std::runtime_error("falha no item");
    });
    ASSERT_TRUE(kits.setQuantity(k, 4));
    dialogs.answer(Answer::Yes);
    // confirm() returns false, so the dialog stays open. Two texts are recorded: the question and
    // the thrown text.
    EXPECT_FALSE(kits.confirm()); // the dialog stays open
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1], "falha no item");
    f.sessao().commitRetaining();
    // The items and the KIT_COMPRADO row are as after the first save, with quantity 1, not 4.
    EXPECT_EQ(f.rows("SELECT CD_PROD, CD_KIT, BONIFICADO, QTDE, CPRECO FROM PEDIDO_ITEM ORDER BY CD_PROD, BONIFICADO"), before);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(key)), "1");
    // A first purchase that fails leaves no trace at all.
    ASSERT_TRUE(kits.setQuantity(k, 0));
    ASSERT_TRUE(kits.save());
    kits.setBeforeItemWrite([](int written) {
        if (written == 1)
            throw std::runtime_error("falha no item");
    });
    ASSERT_TRUE(kits.setQuantity(k, 2));
    EXPECT_FALSE(kits.save());
    f.sessao().commitRetaining();
    // Neither table keeps a row of the failed first purchase.
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), "0");
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM KIT_COMPRADO"), "0");
}

TEST_F(KitsTest, AKitWithAProductBoughtOnItsOwnIsBlockedWhenTheDirectiveSaysSo)
{
    // "N" forbids buying a kit whose product is already typed loose. "S" allows it.
    for (const QString& permit : {QStringLiteral("N"), QStringLiteral("S")}) {
        SCOPED_TRACE(permit.toStdString());
        // The recorder is shared across both passes, so it is cleared before each.
        dialogs.clear();
        auto s = open(QStringLiteral("NULL"), [&](core::TDiretivas& d) { d.PERMITE_ITEM_KIT_AVULSO = permit; });
        KitPurchase probe(*s, nullptr);
        const int k = firstKit(probe);
        ASSERT_GE(k, 0);
        const Kit kit = probe.kits()[k];
        const int product = probe.loadKitProducts(kit.CD_KIT).first().CD_PROD;
        // A loose line for the kit's first product marks the kit as holding a product bought on
        // its own.
        ASSERT_TRUE(ItemCommit(*s, nullptr).commit({line(product, 1, "3")}).ok());

        KitPurchase kits(*s, nullptr);
        ASSERT_TRUE(kits.loadKits());
        EXPECT_EQ(kits.kits()[k].COMPRADO_AVULSO, "S");
        // Blocked, both setQuantity and isKitAllowed return false, yet only one message is
        // recorded across the two calls.
        EXPECT_EQ(kits.setQuantity(k, 1), permit != u"N");
        EXPECT_EQ(kits.isKitAllowed(k, true), permit != u"N");
        if (permit == u"N") {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages()[0].caption, "Kit bloqueado");
            EXPECT_EQ(dialogs.messages()[0].text,
                      QStringLiteral("Compra do kit \"%1 - %2\" não permitida para o pedido \"%3\".\rFoi detectado um ou "
                                     "mais itens deste Kit inserido(s) de maneira avulsa no pedido.\r\rPara realizar a "
                                     "compra do kit, é necessário remover os itens avulsos na cesta de itens do pedido.")
                          .arg(kit.CD_KIT).arg(kit.DESCRICAO, s->orderKey()));
            // In the dialog, a key typed into its quantity cell is dropped with the same message.
            orders::kits::TFrmListKits dialog(kits);
            // Column 5 is the quantity cell. A digit typed there opens no editor and records the
            // same block message again, and the quantity stays 0.
            dialog.DbgLstKits()->setFocus();
            dialog.DbgLstKits()->setCurrentCell(k, 5);
            QTest::keyClick(dialog.DbgLstKits(), Qt::Key_5);
            EXPECT_EQ(dialog.DbgLstKits()->findChild<QLineEdit*>(), nullptr);
            EXPECT_EQ(dialogs.messages().size(), 2);
            EXPECT_EQ(kits.kits()[k].QTDE, 0);
        } else {
            EXPECT_TRUE(dialogs.messages().isEmpty());
        }
    }
}

// Typed quantities never touch kit items: the commit keys them with -1.
TEST_F(KitsTest, TheCommitOfTypedQuantitiesLeavesKitItemsAlone)
{
    auto s = open();
    KitPurchase kits(*s, nullptr);
    const int k = firstKit(kits);
    ASSERT_TRUE(kits.setQuantity(k, 1));
    ASSERT_TRUE(kits.save());
    const QStringList before = items(s->orderKey());
    const int product = kits.loadKitProducts(kits.kits()[k].CD_KIT).first().CD_PROD;
    // The loose line uses a product of the bought kit. Removing that one new loose row from the
    // list must leave exactly the kit rows seen before.
    s->HeaderChanged = true;
    ASSERT_TRUE(ItemCommit(*s, nullptr).commit({line(product, 7, "3")}, true).ok());
    QStringList after = items(s->orderKey());
    after.removeAll(QStringLiteral("%1|-1|0|7|3|0").arg(product));
    EXPECT_EQ(after, before);
}

TEST_F(KitsTest, TheServersScreenTextsNameTheDialogsTitlesAndQuestions)
{
    // USA_ST "N" hides the column with ST, which the checks below rely on.
    auto s = open(QStringLiteral("NULL"), [](core::TDiretivas& d) { d.USA_ST = QStringLiteral("N"); });
    // The file gives a confirm caption, a QTDE title and a VRLIQST title for the kits grid, and
    // the list caption with "#234;" in it. It gives no cancel question and no products caption.
    f.folder().write(QStringLiteral("receber/tudo/paramTessora.ini"),
                     "{\"PARAMS\":[{\"MSGCONFIRMA\":[{\"CAP\":\"Fechar a compra?\"}]},"
                     "{\"DBGLSTKITS\":[{\"QTDE\":\"Quantos\",\"VRLIQST\":\"oculta\"}]},"
                     "{\"PANCABLSTKIT\":[{\"CAP\":\"Kits do m#234;s\"}]}]}");
    KitPurchase kits(*s, nullptr, f.folder().file(QStringLiteral("receber/tudo/paramTessora.ini")));
    EXPECT_EQ(kits.confirmQuestion(), "Fechar a compra?");
    EXPECT_EQ(kits.cancelQuestion(), "Deseja cancelar a compra de kits?"); // the file leaves it out
    // The "#234;" form in the file reads back as the accented letter.
    EXPECT_EQ(kits.listCaption(), QStringLiteral("Kits do mês"));
    // The products caption is absent from the file, so no value is returned rather than an empty
    // text.
    EXPECT_FALSE(kits.productsCaption());
    QList<orders::GridColumn> columns = kits.kitColumns();
    EXPECT_EQ(orders::findColumn(columns, "QTDE")->title, "Quantos");
    // Without ST its column is hidden and keeps its own title.
    EXPECT_FALSE(orders::findColumn(columns, "VRLIQST")->visible);
    EXPECT_EQ(orders::findColumn(columns, "VRLIQST")->title, "Vr.liq.Kit+ST");
    // Without a file, the built-in questions apply.
    KitPurchase plain(*s, nullptr);
    EXPECT_EQ(plain.confirmQuestion(), "Deseja finalizar compra de kits?");
}

// --- the dialog --------------------------------------------------------------------------------------

TEST_F(KitsTest, TheDialogShowsTheKitsTakesAQuantityAndConfirms)
{
    auto s = open();
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    orders::kits::TFrmListKits dialog(kits);
    // The title carries the order key. The grid has one row per kit, with "Qtde." as the header of
    // column 5. The label and product grid follow the first kit.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pedido: ") + s->orderKey());
    QTableWidget* grid = dialog.DbgLstKits();
    ASSERT_EQ(grid->rowCount(), kits.kits().size());
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), "Qtde.");
    EXPECT_EQ(dialog.lblDescKit()->text(), kits.kits()[0].DESCRICAO);
    const int products = int(kits.loadKitProducts(kits.kits()[0].CD_KIT).size());
    EXPECT_EQ(dialog.dbgPrdKit()->rowCount(), products);

    // Typed into the quantity cell: "Confirmar" waits until the cell is posted with Enter.
    grid->setFocus();
    grid->setCurrentCell(0, 5);
    QTest::keyClick(grid, Qt::Key_3);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(dialog.btnConfCompra()->isEnabled());
    // A letter is refused by the editor. Enter posts the 3, enables the button and sets the kit's
    // QTDE.
    QTest::keyClick(editor, Qt::Key_X); // digits only
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.btnConfCompra()->isEnabled());
    EXPECT_EQ(kits.kits()[0].QTDE, 3);
    // Column 13 of the products grid is the total quantity, 3 × the first product's QTDE_PROM.
    ASSERT_EQ(dialog.dbgPrdKit()->columnCount(), 14);
    ASSERT_NE(dialog.dbgPrdKit()->item(0, 13), nullptr);
    EXPECT_EQ(dialog.dbgPrdKit()->item(0, 13)->text(),
              QString::number(3 * kits.loadKitProducts(kits.kits()[0].CD_KIT)[0].QTDE_PROM)); // "Qtde. tot."

    // typeQuantity sets the quantity cell and refreshes the subtotal in column 4 with the kit's
    // SUBTOTAL text.
    dialog.typeQuantity(0, 2);
    EXPECT_EQ(grid->item(0, 5)->text(), "2");
    EXPECT_EQ(grid->item(0, 4)->text(), kits.kitText(kits.kits()[0], "SUBTOTAL"));
    // Cancelling asks first; "No" keeps the dialog.
    dialogs.answer(Answer::No);
    dialog.btnCancela()->click();
    // A No to the cancel question leaves result() at 0: the dialog neither accepts nor rejects.
    EXPECT_EQ(dialog.result(), 0);
    dialogs.answer(Answer::Yes);
    dialog.btnConfCompra()->click();
    // A Yes to the confirm question accepts and writes one KIT_COMPRADO row with 2 and one item
    // per product.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(s->orderKey())), "2");
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(s->orderKey())),
              QString::number(products));
}

// Esc in the kit dialog leaves as "Sair\Cancelar" does: it asks, and "No" keeps the dialog and
// the typed quantity; in an open quantity cell it only drops what was typed there.
TEST_F(KitsTest, EscAsksBeforeTheKitPurchaseIsDropped)
{
    auto s = open();
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    orders::kits::TFrmListKits dialog(kits);
    dialog.show();
    QApplication::processEvents();
    QTableWidget* grid = dialog.DbgLstKits();
    grid->setFocus();
    grid->setCurrentCell(0, 5);
    // A digit opens the editor. Esc inside it only drops the typed 4, asks nothing and leaves QTDE
    // 0.
    QTest::keyClick(grid, Qt::Key_4);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(kits.kits()[0].QTDE, 0);

    dialog.typeQuantity(0, 2);
    dialogs.answer(Answer::No);
    // Esc on the grid itself asks the cancel question. The queued No keeps the dialog and the
    // quantity 2.
    QTest::keyClick(grid, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Deseja cancelar a compra de kits?");
    EXPECT_EQ(dialogs.messages()[0].caption, "Encerramento");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kits.kits()[0].QTDE, 2);

    // The title bar asks the same; "Yes" leaves without writing anything.
    dialogs.answer(Answer::Yes);
    // Closing from the title bar asks again, for a second message. Yes rejects without writing a
    // KIT_COMPRADO row.
    dialog.close();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(s->orderKey())), "0");
}

// Tab leaves a grid for the next control: from the kits through the kit's products to
// "Confirmar" and "Sair\Cancelar", and round again; Shift+Tab goes back the same way.
TEST_F(KitsTest, TabReachesTheButtons)
{
    auto s = open();
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    orders::kits::TFrmListKits dialog(kits);
    dialog.show();
    // The dialog is made the active window so that Tab and Shift+Tab move focus while the test
    // runs.
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    dialog.DbgLstKits()->setFocus();
    const QStringList forward = {"dbgPrdKit", "btnConfCompra", "btnCancela", "DbgLstKits"};
    QStringList met;
    // Each Tab goes to whatever holds focus now, and the name of the next holder is recorded, or
    // "(none)".
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        met << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(met, forward);
    met.clear();
    for (int i = 0; i < forward.size(); ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        met << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QStringLiteral("(none)"));
    }
    // Shift+Tab visits the same four widgets in the reverse order.
    EXPECT_EQ(met, (QStringList{"btnCancela", "btnConfCompra", "dbgPrdKit", "DbgLstKits"}));
}

// Opened from an order window at 1366 x 768, the dialog's columns keep their designed widths:
// the names of the kit, of a product and of its maker are cut at theirs (each whole in its
// hint), every other title and value shows whole (a value wider than its column, such as the
// totals of a large purchase, widens it) and the last columns stay in view.
TEST_F(KitsTest, AtTheScreensWidthBothGridsShowTheirTextsWhole)
{
    auto s = open();
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    QWidget orderWindow;
    orderWindow.resize(1366, 768);
    orders::kits::TFrmListKits* shown = nullptr;
    // ShowKitList sizes the dialog from a 1366-wide parent. The callback runs in place of the
    // modal loop, and a quantity of 250 makes the totals wide.
    orders::kits::ShowKitList(&orderWindow, kits, [&shown](orders::kits::TFrmListKits& dialog) -> int {
        dialog.show();
        dialog.typeQuantity(0, 250);
        QApplication::processEvents();
        shown = &dialog;
        // Only a name gives way (its hint shows it whole).
        for (const QTableWidget* grid : {dialog.DbgLstKits(), dialog.dbgPrdKit()}) {
            QStringList cut;
            // Texts cut under the description and maker headers are allowed. Every other cut text
            // is reported by grid.
            for (const QString& text : testing_support::cutGridTexts(grid))
                if (!text.contains(QStringLiteral("under \"Descrição\"")) && !text.contains(QStringLiteral("under \"Fabricante\"")))
                    cut << text;
            EXPECT_TRUE(cut.isEmpty()) << grid->objectName().toStdString() << ": " << cut.join(u'\n').toStdString();
        }
        for (int c : {1, 2}) {
            // Columns 1 and 2 of the products grid carry their full text as a tooltip, so a cut
            // value can still be read.
            const QTableWidgetItem* name = dialog.dbgPrdKit()->item(0, c);
            EXPECT_TRUE(name && name->toolTip() == name->text()) << c;
        }
        // The designed widths: the maker's name exactly, the other columns at least; the
        // description gives way so that the last column stays in view, never below 240 pixels.
        const struct
        {
            const QTableWidget* grid;
            const char* field;
            int width;
            bool exact;
        } designed[] = {
            {dialog.DbgLstKits(), "DESCRICAO", 330, true}, {dialog.dbgPrdKit(), "DESCRICAO", 240, false},
            {dialog.dbgPrdKit(), "FORN", 181, true},       {dialog.dbgPrdKit(), "BONIFICADO", 49, false},
            {dialog.dbgPrdKit(), "QTDE_PROM", 58, false},  {dialog.dbgPrdKit(), "PRECO", 79, false},
            {dialog.dbgPrdKit(), "PERC_DESC", 79, false},  {dialog.dbgPrdKit(), "PRECO_PROM", 72, false},
            {dialog.dbgPrdKit(), "ST", 63, false},         {dialog.dbgPrdKit(), "VRLIQST", 72, false},
            {dialog.dbgPrdKit(), "ESTQT", 61, false},      {dialog.dbgPrdKit(), "VRTOT", 71, false},
            {dialog.dbgPrdKit(), "QTDE_PROPORCIONAL", 60, false},
        };
        // Each field's column is found by the header's UserRole data. A hidden column is skipped,
        // the exact widths must match and the others must be at least the designed width.
        for (const auto& d : designed) {
            int column = -1;
            for (int c = 0; c < d.grid->columnCount(); ++c)
                if (d.grid->horizontalHeaderItem(c)->data(Qt::UserRole).toString() == QLatin1String(d.field))
                    column = c;
            EXPECT_GE(column, 0) << d.field;
            if (column < 0 || d.grid->isColumnHidden(column))
                continue;
            if (d.exact)
                EXPECT_EQ(d.grid->columnWidth(column), d.width) << d.grid->objectName().toStdString() << " " << d.field;
            else
                EXPECT_GE(d.grid->columnWidth(column), d.width) << d.grid->objectName().toStdString() << " " << d.field;
        }
        // The products grid's column 1 is held at 326 pixels at most.
        EXPECT_LE(dialog.dbgPrdKit()->columnWidth(1), 326);
        // The last column in view.
        const QTableWidget* products = dialog.dbgPrdKit();
        const int last = products->columnCount() - 1;
        // The right edge of the last column falls inside the viewport, so it is in view without
        // scrolling.
        EXPECT_LE(products->columnViewportPosition(last) + products->columnWidth(last), products->viewport()->width());
        if (const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT"); !target.isEmpty())
            dialog.grab().save(target);
        // Rejected, so the check writes nothing to the order.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(shown);
}

// For scripts/screenshots.sh: the kit list with a quantity typed, saved as the picture
// TESSORA_SCREENSHOT.
TESSORA_HELPER_F(KitsTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT");
    // The picture is written only to the path the environment gives, and the helper fails without
    // it.
    ASSERT_FALSE(target.isEmpty());
    auto s = open();
    KitPurchase kits(*s, nullptr);
    ASSERT_TRUE(kits.loadKits());
    orders::kits::TFrmListKits dialog(kits);
    dialog.show();
    dialog.typeQuantity(0, 2);
    QApplication::processEvents();
    dialog.grab().save(target);
}

// --- the Kits button of the order window --------------------------------------------------------------

class KitsButtonTest : public KitsTest
{
protected:
    void SetUp() override
    {
        KitsTest::SetUp();
        // The alert switch is process-wide, so TearDown turns it back on for the tests that
        // follow.
        orders::OrderSession::setDocumentsAlertEnabled(false);
    }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    // Builds an order window with the given RECALCULA_PRECO_PRAZO directive and the shipped
    // cipher, and opens a new order. It returns null if the order does not open, which callers
    // assert against. With withHeader, it fills the header as open() does.
    std::unique_ptr<orders::TFrmPedidos> openWindow(bool withHeader, const QString& recalculate = QStringLiteral("N"))
    {
        core::TDiretivas dir = f.directives();
        dir.RECALCULA_PRECO_PRAZO = recalculate;
        auto w = std::make_unique<orders::TFrmPedidos>(f.db(), f.sessao(), dir);
        w->setPriceCipher(&*m_cipher);
        if (!w->openOrder(-1))
            return nullptr;
        w->resize(1280, 800);
        w->show();
        QApplication::processEvents();
        if (withHeader) {
            OrderSession& s = w->session();
            s.chooseCustomer(m_customer);
            s.customerExit();
            s.chooseBranch(m_branch);
            s.branchExit();
            s.chooseCondition(m_condition);
            s.conditionExit();
            s.chooseTerm(m_term);
            s.termExit(false);
        }
        return w;
    }
};

TEST_F(KitsButtonTest, BuysAKitAndTheCommitTakesItsItemsIn)
{
    auto w = openWindow(true);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->btnKits()->isVisibleTo(w.get()));
    const QString key = w->session().orderKey();
    int shown = 0;
    int products = 0;
    dialogs.answer(Answer::Yes);
    // The callback replaces the dialog's modal run. It types 2 for the first kit, confirms with
    // the queued Yes and returns the dialog's result.
    w->KitsButtonClick([&](orders::kits::TFrmListKits& dialog) {
        ++shown;
        // Over the dimming mask, as wide as the window less 5 pixels.
        EXPECT_NE(w->mask(), nullptr);
        EXPECT_EQ(dialog.width(), w->width() - 5);
        products = dialog.dbgPrdKit()->rowCount();
        dialog.typeQuantity(0, 2);
        dialog.btnConfCompra()->click();
        return dialog.result();
    });
    EXPECT_EQ(shown, 1);
    // After the dialog, the mask is gone and the product insertion panel is hidden.
    EXPECT_EQ(w->mask(), nullptr);
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    // The commit that followed took the kit in and cleared the flag.
    EXPECT_FALSE(w->session().KitsJustBought);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM KIT_COMPRADO WHERE ID_PEDIDO = '%1'").arg(key)), "2");
    ASSERT_GT(products, 0);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1' AND CD_KIT <> -1").arg(key)),
              QString::number(products));
    // When prices are enciphered, TMP_PEDIDO_ITEM holds one plain-price row per kit product.
    if (f.directives().pricesEnciphered()) {
        // The working copy holds the kit items' plain prices.
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key)),
                  QString::number(products));
    }
    // The confirm question with its caption is the only message recorded in the whole purchase.
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join("\n").toStdString(); // the question only
    EXPECT_EQ(dialogs.messages()[0].text, "Deseja finalizar compra de kits?");
    EXPECT_EQ(dialogs.messages()[0].caption, "Compra");
}

TEST_F(KitsButtonTest, WithoutKitsOrWithoutAHeaderNoDialogOpens)
{
    auto bare = openWindow(false);
    ASSERT_TRUE(bare);
    int shown = 0;
    // Without a header, the callback never runs. The one message is the header check's, not the
    // no-kits one.
    bare->KitsButtonClick([&](orders::kits::TFrmListKits&) { return ++shown; });
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(dialogs.messages().size(), 1); // the header check's own message
    EXPECT_NE(dialogs.messages()[0].text, orders::kits::noKitsMessage());
    bare.reset();

    dialogs.clear();
    auto w = openWindow(true);
    // The kits are deleted after the window opens, so the button's own check finds none. It shows
    // the warning and leaves no mask.
    f.exec(QStringLiteral("DELETE FROM KIT_PROMOCAO WHERE CD_COND = %1").arg(m_condition));
    w->KitsButtonClick([&](orders::kits::TFrmListKits&) { return ++shown; });
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Não existem kits para os parâmetros informados!");
    EXPECT_EQ(dialogs.messages()[0].caption, "Informação");
    EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Warning);
    EXPECT_EQ(w->mask(), nullptr);
}

// Picking another term in the term lookup reprices the items when the directive asks for it.
TEST_F(KitsButtonTest, TheTermPickedInTheLookupRepricesTheItemsWhenTheDirectiveSaysSo)
{
    const int product = looseProducts(1).value(0);
    // A term price of 42.5 for m_otherTerm differs from the typed 10, so a repricing is visible.
    f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_PRODUTO_PRECO_PRAZO (CD_PROD, ID_PRAZO, PRECO) VALUES (%1, %2, 42.5) "
                          "MATCHING (CD_PROD, ID_PRAZO)").arg(product).arg(m_otherTerm));
    for (const QString& recalculate : {QStringLiteral("S"), QStringLiteral("N")}) {
        SCOPED_TRACE(recalculate.toStdString());
        auto w = openWindow(true, recalculate);
        ASSERT_TRUE(w);
        OrderSession& s = w->session();
        ASSERT_TRUE(ItemCommit(s, &*m_cipher).commit({line(product, 2, "10")}).ok());
        s.items().reopen(s.orderKey());
        ASSERT_TRUE(s.hasItems());
        const QString price = QStringLiteral("SELECT PRECO FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T')").arg(s.orderKey());
        // Emitting the lookup's chosen signal picks the other term as a user would. "S" reprices
        // the item to 42,5 at once, and "N" keeps the 10.
        emit w->lookup(orders::HeaderRow::Term)->chosen(m_otherTerm);
        QApplication::processEvents();
        EXPECT_EQ(f.scalar(price), recalculate == u"S" ? "42,5" : "10");
        // Leaving the term reprices the items for the new header; the promotion stays on top.
        s.termExit(false);
        QApplication::processEvents();
        f.sessao().commitRetaining();
        // After the term is left, "S" still shows the promotion. "N" shows some price other than
        // 42,5.
        if (recalculate == u"S") {
            EXPECT_EQ(f.scalar(price), "42,5");
        } else {
            EXPECT_NE(f.scalar(price), "42,5");
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    }
}

// The demo load promotes one term, which its directives apply when it is picked: an item typed on
// another term drops to the promotional price, below the price it was typed at.
TEST_F(KitsButtonTest, TheDemoLoadsPromotedTermLowersTheItemsWhenPicked)
{
    // The demo's term prices name only m_otherTerm, which is the term the test picks.
    ASSERT_EQ(f.rows("SELECT DISTINCT ID_PRAZO FROM TMP_PRODUTO_PRECO_PRAZO"), QStringList{QString::number(m_otherTerm)});
    const int product = looseProducts(1).value(0);
    // One row of the promotional term price and the table price, split on '|'. The term price must
    // be positive and below the table price.
    const QStringList prices = f.rows(QStringLiteral("SELECT PRECO_PRAZO, PRECO_TABELA FROM SP_GET_PRECO_PRAZO_PROMO(%1, %2, %3, %4, %5)")
                                          .arg(product).arg(m_otherTerm).arg(m_condition).arg(m_branch).arg(m_customer))
                                   .value(0)
                                   .split(u'|');
    ASSERT_EQ(prices.size(), 2);
    const auto number = [](QString text) { return text.replace(u',', u'.').toDouble(); };
    ASSERT_GT(number(prices[0]), 0.0);
    EXPECT_LT(number(prices[0]), number(prices[1]));

    auto w = openWindow(true, f.directives().RECALCULA_PRECO_PRAZO);
    ASSERT_TRUE(w);
    OrderSession& s = w->session();
    // The line is typed at the table price, with its decimal comma turned into a dot for money().
    ASSERT_TRUE(ItemCommit(s, &*m_cipher).commit({line(product, 2, prices[1].toUtf8().replace(',', '.').constData())}).ok());
    s.items().reopen(s.orderKey());
    const QString price = QStringLiteral("SELECT PRECO FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T')").arg(s.orderKey());
    ASSERT_EQ(f.scalar(price), prices[1]);
    emit w->lookup(orders::HeaderRow::Term)->chosen(m_otherTerm);
    QApplication::processEvents();
    f.sessao().commitRetaining();
    // The item drops to the term price rounded to cents, half away from zero, as std::round does
    // on price × 100.
    EXPECT_EQ(number(f.scalar(price)), std::round(number(prices[0]) * 100) / 100);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

} // namespace
