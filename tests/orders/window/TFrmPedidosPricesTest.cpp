// The price the order taker sees is the price stored and sent: every money value of the two
// grids and of the tier strip against the stored item, and a shortage order (both ways of making
// one) against the same lines keyed by hand into the window on the same header.
#include "TFrmPedidosFixture.h"

#include "exchange/shortageimport/ShortageImport.h"
#include "orders/items/PricedItem.h"
#include "orders/manager/OrderManager.h"
#include "orders/shortage/ShortageOrder.h"

#include <QFile>

#include <optional>

using platform::os::Money;

namespace {

Money money(const char* text)
{
    return *Money::parsePlain(QString::fromLatin1(text));
}

QString shown(Money value)
{
    return platform::os::Formats::formatFloat(u"###,##0.00", value);
}

QByteArray listHeader(int customer, const QString& order)
{
    return "1" + QByteArray::number(customer).rightJustified(8, '0') + order.toLatin1().leftJustified(12, ' ') + "\r\n";
}

QByteArray listItem(int product, int quantity)
{
    return "3" + QByteArray::number(product).rightJustified(11, ' ') + QByteArray(13, ' ')
           + QByteArray::number(quantity).rightJustified(10, '0') + "\r\n";
}

} // namespace

class OrderWindowPricesTest : public OrderWindowPricingTest
{
protected:
    // Products of the demo load that take any quantity (no pack multiple, no maximum).
    QList<int> plainProducts(int count)
    {
        QList<int> products;
        for (const QString& code :
             f.rows(QStringLiteral("SELECT FIRST %1 COD_PROD FROM PRODUTO WHERE COALESCE(MULTIPLO, 1) <= 1 "
                                   "AND COALESCE(CDLINHA, 0) <= 1 ORDER BY COD_PROD").arg(count)))
            products << code.toInt();
        return products;
    }
    // Every branch charges ST, so that the header the keyboard picks does.
    void branchesChargeST() { f.exec("UPDATE FILIAL SET USA_ST = 'S'"); }
    // Two tiers of the product under every condition: 5 units 40 %, 10 units 44.41 %.
    void tiers(int product)
    {
        f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
        for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
            f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, QTDE2, DESC1, DESC2) "
                                  "VALUES (%1, %2, 5, 10, 40, 44.41)").arg(condition).arg(product));
    }
    void noTiers(int product) { f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product)); }
    // The product's ST on the header's route: regime 5 with a factory price whose ST has parts of
    // a cent, 70.7875 x 20 % = 14.1575 per unit whatever its price.
    void fourPlaceST(TFrmPedidos& w, int product)
    {
        orders::OrderSession& s = w.session();
        const QStringList route = f.rows(QStringLiteral("SELECT F.UF, C.UF, C.NF_CLI FROM FILIAL F, CLIENTE C "
                                                        "WHERE F.COD_FILIAL = %1 AND C.COD_CLI = %2")
                                             .arg(*s.rowValue(HeaderRow::Branch))
                                             .arg(*s.rowValue(HeaderRow::Customer)));
        ASSERT_EQ(route.size(), 1);
        const QStringList uf = route.first().split(u'|');
        f.exec(QStringLiteral("UPDATE PRODUTO SET ID_TRIBUTACAO = 5 WHERE COD_PROD = %1").arg(product));
        f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_INFO_ST_N (UFF, UFC, NF_CLI, CD_PRODUTO, ID_TRIBUTACAO, "
                              "ID_TRIBUTACAO_SUB, PRECO_IVA, PRECO_PMC, PRECO_FP, ALIQUOTAICMSRET, ALIQUOTAICMS, BASEICMSRET, "
                              "BASEICMSNOR, REDUTORBASEICMSRET) VALUES ('%1', '%2', '%3', %4, 5, 0, 0, 0, 70.7875, 20, 0, 0, 0, 0) "
                              "MATCHING (UFF, UFC, NF_CLI, CD_PRODUTO, ID_TRIBUTACAO)")
                   .arg(uf[0], uf[1], uf[2])
                   .arg(product));
    }
    // Customer, branch and condition from the keyboard, each the first choice, then the term
    // whose name is `term` picked from its list.
    void headerWithTerm(TFrmPedidos& w, const QString& term)
    {
        auto* customer = w.lookup(HeaderRow::Customer);
        QTest::keyClick(customer, Qt::Key_Down);
        QTest::keyClick(customer, Qt::Key_Return);
        settle();
        for (HeaderRow row : {HeaderRow::Branch, HeaderRow::Condition}) {
            pickFromList(w.lookup(row));
            QTest::keyClick(w.lookup(row), Qt::Key_Return);
            settle();
        }
        auto* terms = w.lookup(HeaderRow::Term);
        int index = -1;
        for (int i = 0; i < terms->count() && index < 0; ++i)
            if (terms->itemText(i).trimmed() == term)
                index = i;
        ASSERT_GE(index, 0) << term.toStdString();
        // The condition's first term is taken at once: the list dropped down again, the term
        // walked to with the arrow keys and taken with Enter.
        terms->setFocus();
        terms->showPopup();
        settle();
        ASSERT_TRUE(terms->view()->isVisible());
        for (int guard = 0; guard < terms->count() && terms->view()->currentIndex().row() != index; ++guard)
            QTest::keyClick(terms->view(), Qt::Key_Down);
        QTest::keyClick(terms->view(), Qt::Key_Return);
        settle();
        QTest::keyClick(terms, Qt::Key_Return);
        settle();
        ASSERT_EQ(w.session().rowText(HeaderRow::Term).trimmed(), term);
    }
    // The product searched by its code, its quantity typed into the grid and Enter: the panel
    // closes and the commit takes the line.
    void keyLine(TFrmPedidos& w, int product, int quantity)
    {
        testing_support::searchFromTheKeyboard(w, QString::number(product));
        const int row = testing_support::productRowOf(w, product);
        ASSERT_GE(row, 0) << product;
        auto& model = w.productWidgets().model();
        w.dbGridProdutos()->setCurrentIndex(model.index(row, model.columnOf(QStringLiteral("QTDE"))));
        settle();
        typeQuantity(w, QString::number(quantity));
        ASSERT_FALSE(w.PinsereProd()->isVisible()) << dialogs.texts().join(u'\n').toStdString();
    }
    // What an order stores of each of its items, by product, as the item list reads it (the plain
    // price and discount also of enciphered items), and whether they are enciphered.
    QStringList storedItems(const QString& order)
    {
        return f.rows(QStringLiteral("SELECT CD_PROD, QTDE, CAST(PRECO AS VARCHAR(20)), CAST(DESCONTO AS VARCHAR(20)), "
                                     "CAST(ST AS VARCHAR(20)), PZ, CD_FORN, CD_KIT, BONIFICADO, UNIDADE, ID_COND_ORIG, "
                                     "IIF(CPRECO IS NULL, 'plain', 'enciphered') FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') "
                                     "ORDER BY CD_PROD")
                          .arg(order));
    }
    // The order manager's totals of an order (with and without ST).
    QString managerTotals(const QString& order, const core::TDiretivas& directives)
    {
        orders::OrderManager manager(f.db(), f.sessao(), directives);
        manager.setPriceCipher(&f.priceCipher());
        for (const orders::OrderListRow& r : manager.list())
            if (r.order.ID.trimmed() == order)
                return r.PRECO_TOTAL.toPlainString() + u'|' + r.TOTAL_SEM_ST.toPlainString();
        return QStringLiteral("no order ") + order;
    }
    void shortageAgainstHand(const QString& cpt);
};

// A product with ST in parts of a cent (14.1575) and a tier whose price ends in parts of a cent
// (32.01 less 10 % is 28.809): each money column of the product grid, the tier strip and each
// money column of the items grid show the amounts the stored item counts in the totals (its net
// price and its ST cut to cents), and the footer adds them up; a product without ST beside it.
TEST_F(OrderWindowPricesTest, EveryMoneyValueShownIsTheOneTheTotalsCount)
{
    const QList<int> products = plainProducts(2);
    ASSERT_EQ(products.size(), 2);
    const int withST = products[0];
    const int withoutST = products[1];
    branchesChargeST();
    core::TDiretivas d = plainDirectives();
    d.USA_ST = QStringLiteral("S");
    d.ST_PROGR = QStringLiteral("N");
    d.TIPO_PROGR = QStringLiteral("P");
    d.EXIBE_PRECO_ESCALA = QStringLiteral("S");
    d.PRECO_ESCALA_ST = QStringLiteral("S");
    auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
    ASSERT_TRUE(w->openOrder(-1));
    w->resize(1366, 768);
    w->show();
    w->activateWindow();
    settle();
    fillHeaderFromTheKeyboard(*w);
    orders::OrderSession& s = w->session();
    ASSERT_TRUE(s.BranchUsesST);
    const int condition = *s.rowValue(HeaderRow::Condition);
    const int branch = *s.rowValue(HeaderRow::Branch);
    // Both products at 32.01 with no discount of their own, the term's price at factor 1, one
    // tier: 10 units, 10 %.
    f.exec(QStringLiteral("UPDATE PRAZO SET CUSTO_FIN = NULL WHERE ID_PRAZO = %1").arg(*s.rowValue(HeaderRow::Term)));
    for (int product : products) {
        f.exec(QStringLiteral("UPDATE OR INSERT INTO TMP_EXCECOES_PROD_FIL (COD_FIL, ID_COND, COD_PROD, PRECO, DESCONTO) "
                              "VALUES (%1, %2, %3, 32.01, 0) MATCHING (COD_FIL, ID_COND, COD_PROD)")
                   .arg(branch)
                   .arg(condition)
                   .arg(product));
        f.exec(QStringLiteral("DELETE FROM TMP_PROGRESSIVO WHERE COD_PROD = %1").arg(product));
        f.exec(QStringLiteral("INSERT INTO TMP_PROGRESSIVO (COD_FAT, COD_PROD, QTDE1, DESC1) VALUES (%1, %2, 10, 10)")
                   .arg(condition)
                   .arg(product));
    }
    fourPlaceST(*w, withST);
    f.exec(QStringLiteral("UPDATE PRODUTO SET ID_TRIBUTACAO = 2 WHERE COD_PROD = %1").arg(withoutST));

    keyLine(*w, withST, 12);
    keyLine(*w, withoutST, 10);
    const QString key = s.orderKey();
    // As stored: the price, the tier's discount, the ST with its four places.
    ASSERT_EQ(f.rows(QStringLiteral("SELECT CD_PROD, QTDE, CAST(PRECO AS VARCHAR(20)), CAST(DESCONTO AS VARCHAR(20)), "
                                    "CAST(ST AS VARCHAR(20)) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1' ORDER BY CD_PROD")
                         .arg(key)),
              (QStringList{QStringLiteral("%1|12|32.0100|10.0000|14.1575").arg(withST),
                           QStringLiteral("%1|10|32.0100|10.0000|0.0000").arg(withoutST)}))
        << dialogs.texts().join(u'\n').toStdString();

    // Per unit the item counts 28.80 and an ST of 14.15: 42.95, 12 of them 515.40.
    struct Line
    {
        int product;
        const char *price, *discount, *net, *st, *netST, *subtotal, *scalePrice;
    };
    const Line lines[] = {{withST, "32,01", "10,00", "28,80", "14,15", "42,95", "515,40", "42,95"},
                          {withoutST, "32,01", "10,00", "28,80", "0,00", "28,80", "288,00", "28,80"}};
    auto& items = w->itemsGrid().model();
    auto& grid = w->productWidgets().model();
    auto* strip = w->findChild<QTableWidget*>(QStringLiteral("RxDrwGrd1"));
    ASSERT_TRUE(strip);
    for (const Line& line : lines) {
        SCOPED_TRACE(line.product);
        // The items grid.
        int itemRow = -1;
        for (int r = 0; r < items.rowCount(); ++r)
            if (items.index(r, items.columnOf(QStringLiteral("CD_PROD"))).data().toString() == QString::number(line.product))
                itemRow = r;
        ASSERT_GE(itemRow, 0);
        const auto item = [&](const char* field) {
            return items.index(itemRow, items.columnOf(QLatin1String(field))).data().toString();
        };
        EXPECT_EQ(item("PRECO"), QLatin1String(line.price));
        EXPECT_EQ(item("DESCONTO"), QLatin1String(line.discount));
        EXPECT_EQ(item("VRLIQ"), QLatin1String(line.net));
        EXPECT_EQ(item("ST"), QLatin1String(line.st));
        EXPECT_EQ(item("VRLIQST"), QLatin1String(line.netST));
        EXPECT_EQ(item("SUBTOTAL"), QLatin1String(line.subtotal));

        // The product grid on the product the order holds, and its tier strip.
        testing_support::searchFromTheKeyboard(*w, QString::number(line.product));
        const int row = testing_support::productRowOf(*w, line.product);
        ASSERT_GE(row, 0);
        w->dbGridProdutos()->setCurrentIndex(grid.index(row, grid.columnOf(QStringLiteral("QTDE"))));
        settle();
        const auto cell = [&](const char* field) { return grid.index(row, grid.columnOf(QLatin1String(field))).data().toString(); };
        EXPECT_EQ(cell("PRECO"), QLatin1String(line.price));
        EXPECT_EQ(cell("DESCONTO"), QLatin1String(line.discount));
        EXPECT_EQ(cell("VRUNIT"), QLatin1String(line.net));
        EXPECT_EQ(cell("ST"), QLatin1String(line.st));
        EXPECT_EQ(cell("VRLIQ"), QLatin1String(line.netST));
        EXPECT_EQ(cell("MELHOR_PRECO"), QLatin1String(line.scalePrice));
        ASSERT_EQ(strip->rowCount(), 3);
        ASSERT_EQ(strip->columnCount(), 2);
        EXPECT_EQ(strip->item(1, 1)->text(), QLatin1String(line.discount));
        EXPECT_EQ(strip->item(2, 1)->text().trimmed(), QLatin1String(line.scalePrice));
        QTest::keyClick(w->dbGridProdutos(), Qt::Key_Escape);
        settle();
    }
    // The footer adds up what the lines show.
    EXPECT_EQ(w->label("lblTotal")->text().mid(18).trimmed(), shown(money("633.60")));
    EXPECT_EQ(w->label("lblTotalST")->text().mid(18).trimmed(), shown(money("803.40")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Lines keyed by hand into the window on a header at the term "30 DIAS" (its price is the list's
// times its cost factor 1.025, and the demo has a promotional price for it) and the same lines
// built as the shortage order of that order, by the order manager's "Ped. de Faltas" and by the
// shortage import of "Relatórios": each shortage order stores the prices, discounts and ST the
// window stored and has the same totals; opened in the window, an item whose quantity is typed
// again keeps its price. The lines: a plain product, one with a promotional price for the term,
// one whose quantity reaches its second tier, one with ST in parts of a cent.
TEST_F(OrderWindowPricesTest, AShortageOrderIsPricedAsTheWindowPricesTheSameLines)
{
    shortageAgainstHand(QStringLiteral("NULL"));
}

// The same with enciphered prices: the texts decipher to the prices the window stored, and the
// deciphered working copy follows the shortage order's items.
TEST_F(OrderWindowPricesTest, AShortageOrderWithEncipheredPricesIsPricedAsTheWindowPricesTheSameLines)
{
    shortageAgainstHand(QStringLiteral("TAB1"));
}

void OrderWindowPricesTest::shortageAgainstHand(const QString& cpt)
{
    const QList<int> products = plainProducts(4);
    ASSERT_EQ(products.size(), 4);
    const int plain = products[0], promoted = products[1], tiered = products[2], taxed = products[3];
    branchesChargeST();
    f.exec(QStringLiteral("DELETE FROM TMP_PRODUTO_PRECO_PRAZO WHERE CD_PROD = %1").arg(plain));
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM TMP_PRODUTO_PRECO_PRAZO P JOIN PRAZO T ON T.ID_PRAZO = P.ID_PRAZO "
                                      "WHERE P.CD_PROD = %1 AND T.DESCRICAO = '30 DIAS'").arg(promoted)),
              QStringLiteral("1"));
    for (int product : {plain, promoted, taxed})
        noTiers(product);
    tiers(tiered);
    core::TDiretivas d = plainDirectives();
    d.CPT = cpt;
    ASSERT_EQ(d.USA_ST, QStringLiteral("S"));
    const core::PriceCipher* cipher = &f.priceCipher();
    const struct
    {
        int product;
        int quantity;
    } lines[] = {{plain, 3}, {promoted, 2}, {tiered, 10}, {taxed, 4}};

    QString hand;
    {
        auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
        w->setPriceCipher(cipher);
        ASSERT_TRUE(w->openOrder(-1));
        w->resize(1366, 768);
        w->show();
        w->activateWindow();
        settle();
        headerWithTerm(*w, QStringLiteral("30 DIAS"));
        ASSERT_TRUE(w->session().BranchUsesST);
        fourPlaceST(*w, taxed);
        for (const auto& line : lines)
            keyLine(*w, line.product, line.quantity);
        hand = w->session().orderKey();
    }
    const QStringList keyed = storedItems(hand);
    ASSERT_EQ(keyed.size(), 4) << dialogs.texts().join(u'\n').toStdString();
    // The window's prices are the term's, the tier's and the ST's, not the list's own.
    const QStringList header = f.rows(QStringLiteral("SELECT CLIENTE, TRIM(CODDESTINO), FATURAMENT, PRAZO FROM PEDIDO WHERE ID = '%1'")
                                          .arg(hand))
                                   .value(0)
                                   .split(u'|');
    ASSERT_EQ(header.size(), 4);
    ASSERT_EQ(header[3], f.scalar("SELECT ID_PRAZO FROM PRAZO WHERE DESCRICAO = '30 DIAS'")) << header.join(u'|').toStdString();
    const int customer = header[0].toInt();
    for (int product : {plain, promoted}) {
        const Money listPrice = orders::items::PriceItem(f.db(), f.sessao(), product,
                                                         {customer, header[1].toInt(), header[2].toInt(), header[3].toInt()})
                                    .price;
        EXPECT_NE(f.scalar(QStringLiteral("SELECT CAST(PRECO AS VARCHAR(20)) FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') WHERE CD_PROD = %2")
                               .arg(hand)
                               .arg(product)),
                  listPrice.toPlainString());
    }
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT CAST(DESCONTO AS VARCHAR(20)) FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') WHERE CD_PROD = %2")
                           .arg(hand)
                           .arg(tiered)),
              QStringLiteral("44.4100"));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT CAST(ST AS VARCHAR(20)) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1' AND CD_PROD = %2")
                           .arg(hand)
                           .arg(taxed)),
              QStringLiteral("14.1575"));
    const QString handTotals = managerTotals(hand, d);

    // The order billed, its shortage list: every line missing.
    f.exec(QStringLiteral("UPDATE PEDIDO SET FATURADO = 'S', ARQUIVO = 'R161226120000.HTM' WHERE ID = '%1'").arg(hand));
    QByteArray list = listHeader(customer, hand) + "2\r\n";
    QByteArray returned = "<retorno>\n <pedido numero=\"" + hand.toLatin1() + "\" cliente=\"" + QByteArray::number(customer) + "\">\n";
    for (const auto& line : lines) {
        list += listItem(line.product, line.quantity);
        returned += "  <falta produto=\"" + QByteArray::number(line.product) + "\" quantidade=\""
                    + QByteArray::number(line.quantity) + "\"/>\n";
    }
    returned += " </pedido>\n</retorno>\n";
    f.folder().write("RETORNOS/F161226120000.txt", list);
    const auto shortageOrder = [&] {
        return f.scalar(QStringLiteral("SELECT MAX(F.ID_FALTA) FROM FALTA_PEDIDO F JOIN PEDIDO P ON P.ID = F.ID_FALTA "
                                       "WHERE F.ID_FATURADO = '%1'").arg(hand));
    };
    const auto removeOrder = [&](const QString& order) {
        f.exec(QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(order));
        f.exec(QStringLiteral("DELETE FROM PEDIDO WHERE ID = '%1'").arg(order));
    };

    // "Ped. de Faltas" of the order manager.
    {
        orders::OrderManager manager(f.db(), f.sessao(), d);
        manager.setPriceCipher(cipher);
        std::optional<orders::OrderListRow> billed;
        for (const orders::OrderListRow& r : manager.list())
            if (r.order.ID.trimmed() == hand)
                billed = r;
        ASSERT_TRUE(billed);
        ASSERT_TRUE(orders::ShortageOrder(f.db(), f.sessao(), d, cipher).buildFor(*billed))
            << dialogs.texts().join(u'\n').toStdString();
    }
    const QString byButton = shortageOrder();
    ASSERT_NE(byButton, hand);
    EXPECT_EQ(storedItems(byButton), keyed);
    EXPECT_EQ(managerTotals(byButton, d), handTotals);

    // Opened in the window, the tier's item and the ST's item typed again with their quantities.
    {
        auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
        w->setPriceCipher(cipher);
        ASSERT_TRUE(w->openOrder(byButton.toInt()));
        w->resize(1366, 768);
        w->show();
        w->activateWindow();
        settle();
        for (const auto& line : lines) {
            if (line.product != tiered && line.product != taxed)
                continue;
            auto& items = w->itemsGrid().model();
            int row = -1;
            for (int r = 0; r < items.rowCount(); ++r)
                if (items.index(r, items.columnOf(QStringLiteral("CD_PROD"))).data().toString() == QString::number(line.product))
                    row = r;
            ASSERT_GE(row, 0);
            QTableView* grid = w->dbGridItens();
            grid->setFocus(Qt::MouseFocusReason);
            grid->setCurrentIndex(items.index(row, items.columnOf(QStringLiteral("QTDE"))));
            const QString quantity = QString::number(line.quantity);
            QTest::keyClick(grid, quantity.at(0).toLatin1());
            settle();
            ASSERT_TRUE(w->itemsGrid().editor());
            QTest::keyClicks(w->itemsGrid().editor(), quantity.mid(1));
            QTest::keyClick(w->itemsGrid().editor(), Qt::Key_Return);
            settle();
        }
    }
    EXPECT_EQ(storedItems(byButton), keyed);

    // The shortage import of "Relatórios", once that order is gone.
    removeOrder(byButton);
    ASSERT_TRUE(QFile(QStringLiteral(TESSORA_BREVANTO_LIBRARY)).copy(f.folder().file("Brevanto.so")));
    f.folder().write("RETORNOS/retorno.xml", returned);
    QString branchItem;
    for (const QString& item : exchange::ShortageImport::branchItems(f.db(), f.sessao()))
        if (item.startsWith(header[1] + QStringLiteral(" - ")))
            branchItem = item;
    ASSERT_FALSE(branchItem.isEmpty());
    dialogs.answer(platform::ui::Answer::Yes); // the imported orders go to the order manager
    exchange::ShortageImport import(f.db(), f.sessao(), d, cipher,
                                    {[&] { return exchange::ShortageImportOptions::from(0, {}, branchItem); }, {}});
    import.ImportShortageOrders(f.folder().file("RETORNOS/retorno.xml"), QString());
    const QString byImport = shortageOrder();
    ASSERT_FALSE(byImport.isEmpty());
    ASSERT_NE(byImport, byButton) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedItems(byImport), keyed);
    EXPECT_EQ(managerTotals(byImport, d), handTotals);
}
