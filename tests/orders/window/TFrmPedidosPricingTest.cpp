// The order window's pricing: typed quantities, tiers, the quantity rules, the footer and the
// repricing for a new term.
#include "TFrmPedidosFixture.h"

// A typed quantity, committed when the search box takes the focus back, is in the footer's
// total to the cent, in the counts of the dates list, and stamps the order's change time.
TEST_F(OrderWindowPricingTest, ATypedQuantityReachesTheFooterTotalAndStampsTheOrder)
{
    const int product = plainProduct();
    ASSERT_GT(product, 0);
    const core::TDiretivas d = plainDirectives();
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));

    typeQuantity(*w, QStringLiteral("7"));
    const orders::ProductRow row = currentRow(*w);
    ASSERT_EQ(row.QTDE, 7) << dialogs.texts().join(u'\n').toStdString();
    // The panel closed on Enter and the search box took the focus: the quantity is an item.
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("7"))
        << dialogs.texts().join(u'\n').toStdString();

    // 7 x the net unit price cut to whole cents.
    const platform::os::Money net = orders::pricing::netUnitPrice(row.PRECO, row.DESCONTO);
    const QString total = platform::os::Formats::money(net.times(7));
    EXPECT_TRUE(w->label("lblTotal")->text().startsWith(QStringLiteral(" Total  s/ ST: R$ ")));
    EXPECT_EQ(w->label("lblTotal")->text().mid(18).trimmed(), total);
    QStringList lines;
    for (int i = 0; i < w->DatesList()->count(); ++i)
        lines << w->DatesList()->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Itens...: 1"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Unidades: 7"))) << lines.join(u'\n').toStdString();

    // The stamp of the commit, as stored, in the change label.
    const QString stamp = f.scalar(QStringLiteral("SELECT DTULTATU FROM PEDIDO WHERE ID = '%1'").arg(w->session().orderKey()));
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_TRUE(w->label("lblDtAltPed")->text().startsWith(QStringLiteral("Alteração Pedido: ")));
    EXPECT_FALSE(w->label("lblDtAltPed")->text().mid(18).trimmed().isEmpty());
    EXPECT_TRUE(lines.contains(w->label("lblDtAltPed")->text()));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A quantity that breaks the pack multiple is refused with one "Quantidade inválida!" dialog on
// Enter; the row keeps the quantity it had, nothing is written, and "Sair" checks the order's
// item the same way before the window closes.
TEST_F(OrderWindowPricingTest, AnInvalidQuantityIsRefusedOnceAndTheRowStaysAsItWas)
{
    const int product = f.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO WHERE MULTIPLO = 6 ORDER BY COD_PROD").toInt();
    ASSERT_GT(product, 0);
    const core::TDiretivas d = plainDirectives();
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    RefusalAnswers answers;

    const QModelIndex cell = w->dbGridProdutos()->currentIndex();
    typeQuantity(*w, QStringLiteral("5"));
    settle();
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'\n').toStdString();
    EXPECT_TRUE(answers.seen.first().contains(QStringLiteral("múltiplas de \"6\""))) << answers.seen.first().toStdString();
    EXPECT_TRUE(answers.seen.first().contains(QStringLiteral("\"6\" ou \"12\" ou \"18\" ou \"24\"")));
    EXPECT_TRUE(answers.seen.first().endsWith(QStringLiteral("Quantidade digitada: \"5\"")));
    EXPECT_EQ(w->refusalCount(), 1);
    EXPECT_EQ(currentRow(*w).QTDE, 0);
    EXPECT_TRUE(w->PinsereProd()->isVisible());
    // The offscreen platform gives the window its activation back only when asked.
    QApplication::setActiveWindow(w.get());
    settle();
    // Moving to another row runs the leave-row rules again: nothing more to refuse.
    QTest::keyClick(w->dbGridProdutos(), Qt::Key_Down);
    settle();
    EXPECT_EQ(answers.seen.size(), 1);

    // 12 passes and becomes the item.
    w->dbGridProdutos()->setCurrentIndex(cell);
    settle();
    typeQuantity(*w, QStringLiteral("12"));
    EXPECT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("12"));

    // An item stored with 5 (as an import could leave it) keeps "Sair" from closing the window.
    f.exec(QStringLiteral("UPDATE PEDIDO_ITEM SET QTDE = 5 WHERE CD_PROD = %1").arg(product));
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_TRUE(answers.seen.last().endsWith(QStringLiteral("Quantidade digitada: \"5\"")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// With tiers loaded per product (TIPO_PROGR "F"), the product query gives each row its best
// price, selecting the row shows its tiers in the strip, and a typed quantity takes the
// discount of the tier it reaches.
TEST_F(OrderWindowPricingTest, TiersOfTheSelectedProductPriceTheTypedQuantity)
{
    const int product = plainProduct();
    ASSERT_GT(product, 0);
    auto w = windowOnTieredProduct(product);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    const orders::ProductRow before = currentRow(*w);
    ASSERT_LT(before.DESCONTO, platform::os::Money::fromInteger(40)) << "the demo's own discount is below the tiers";
    auto* strip = w->findChild<QTableWidget*>("RxDrwGrd1");
    ASSERT_TRUE(strip);
    EXPECT_TRUE(w->findChild<QWidget*>("grdpnlprogressgrdpnlprogr1")->isVisible());
    // The detail panel shows the selected product.
    EXPECT_EQ(w->findChild<QLabel*>("lblprinc2")->text(), orders::pricing::activeIngredientText(before.principio));
    EXPECT_EQ(w->findChild<QLabel*>("lblReferencia")->text(), before.REFERENCIA);
    ASSERT_EQ(strip->columnCount(), 3);
    EXPECT_EQ(strip->item(0, 1)->text(), QStringLiteral("10"));
    EXPECT_EQ(strip->item(1, 2)->text(), QStringLiteral("50,00"));

    typeQuantity(*w, QStringLiteral("12"));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT DESCONTO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)),
              QStringLiteral("40"))
        << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// As each key of a quantity is released the row takes the tier it reaches and the strip marks
// it, before the cell is left; Esc takes the row back to its own quantity.
TEST_F(OrderWindowPricingTest, EachKeyOfAQuantityRepricesTheRowAndMarksItsTier)
{
    const int product = plainProduct();
    ASSERT_GT(product, 0);
    auto w = windowOnTieredProduct(product);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    const platform::os::Money standard = currentRow(*w).DESCONTO;
    auto* strip = w->findChild<QTableWidget*>("RxDrwGrd1");
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->columnCount(), 3);
    auto marked = [strip] {
        QList<int> columns;
        for (int c = 1; c < strip->columnCount(); ++c)
            if (strip->item(1, c)->background().color() == QColor(Qt::yellow))
                columns << c;
        return columns;
    };
    QTableView* grid = w->dbGridProdutos();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    struct Step
    {
        Qt::Key key;
        const char* text;
        int discount;
        QList<int> marked;
    };
    const Step steps[] = {{Qt::Key_2, "12", 40, {1}},         {Qt::Key_Backspace, "1", -1, {}},
                          {Qt::Key_5, "15", 40, {1}},         {Qt::Key_Backspace, "1", -1, {}},
                          {Qt::Key_Backspace, "", -1, {}},    {Qt::Key_3, "3", -1, {}},
                          {Qt::Key_5, "35", 50, {2}}};
    for (const Step& step : steps) {
        QTest::keyClick(editor, step.key);
        SCOPED_TRACE(step.text);
        ASSERT_EQ(editor->text(), QLatin1String(step.text));
        EXPECT_EQ(currentRow(*w).DESCONTO,
                  step.discount < 0 ? standard : platform::os::Money::fromInteger(step.discount));
        EXPECT_EQ(marked(), step.marked);
        // Nothing is the row's quantity yet.
        EXPECT_EQ(currentRow(*w).QTDE, 0);
    }
    // Esc, as Enter, checks the typed quantity and keeps it with its tier.
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(currentRow(*w).QTDE, 35);
    EXPECT_EQ(currentRow(*w).DESCONTO, platform::os::Money::fromInteger(50));
    EXPECT_EQ(marked(), QList<int>{2});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A commit that fails (enciphered prices and no cipher) says so once, and the footer shows
// the order as it is.
TEST_F(OrderWindowPricingTest, AFailingCommitIsReportedOnce)
{
    const int product = plainProduct();
    core::TDiretivas d = plainDirectives();
    d.CPT = f.directives().CPT;
    if (!d.pricesEnciphered())
        d.CPT = QStringLiteral("1;2;3");
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("cifra"))) << dialogs.texts().first().toStdString();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));
    EXPECT_TRUE(w->session().ItemsCommitIdle);
}

// A commit with nothing typed still writes the header of a new order (and keeps writing it while
// the order is new), and refreshes the footer.
TEST_F(OrderWindowPricingTest, ACommitWithoutQuantitiesWritesTheNewOrdersHeader)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    orders::OrderSession& s = w->session();
    const QString key = s.orderKey();
    const QString sql = QStringLiteral("SELECT CLIENTE, CODDESTINO, FATURAMENT, PRAZO FROM PEDIDO WHERE ID = '%1'").arg(key);
    EXPECT_EQ(f.rows(sql), QStringList{"<null>|<null>|<null>|<null>"});
    w->EdConsultaEnter();
    const QString expected = QStringLiteral("%1|%2|%3|%4")
                                 .arg(*s.rowValue(HeaderRow::Customer))
                                 .arg(*s.rowValue(HeaderRow::Branch))
                                 .arg(*s.rowValue(HeaderRow::Condition))
                                 .arg(*s.rowValue(HeaderRow::Term));
    EXPECT_EQ(f.rows(sql), QStringList{expected});
    EXPECT_TRUE(w->session().ItemsCommitIdle);
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// With CARREGA_PROD_PROMO "A", the first time the search box takes the focus the promotions
// open in the product list, the quantity column ready; only once.
TEST_F(OrderWindowPricingTest, ThePromotionsOpenOnceWhenTheSearchBoxFirstTakesTheFocus)
{
    const int product = plainProduct();
    f.exec(QStringLiteral("DELETE FROM PROMOCAO WHERE COD_PROD = %1").arg(product));
    for (const QString& condition : f.rows("SELECT COD_COND FROM FATURAMENTO"))
        f.exec(QStringLiteral("INSERT INTO PROMOCAO (COD_COND, COD_PROD, PROMO) VALUES (%1, %2, 1)").arg(condition).arg(product));
    core::TDiretivas d = plainDirectives();
    d.CARREGA_PROD_PROMO = QStringLiteral("A");
    auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), d);
    ASSERT_TRUE(w->openOrder(-1));
    w->resize(1280, 800);
    w->show();
    w->activateWindow();
    settle();
    EXPECT_TRUE(w->session().PromoCheckPending);
    fillHeaderFromTheKeyboard(*w);
    settle();
    EXPECT_FALSE(w->session().PromoCheckPending);
    ASSERT_TRUE(w->PinsereProd()->isVisible()) << dialogs.texts().join(u'\n').toStdString();
    const auto& store = w->productSearch().store();
    bool found = false;
    for (int i = 0; i < store.count(); ++i)
        found = found || store.row(i).CODIGO.trimmed().toInt() == product;
    EXPECT_TRUE(found);
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_EQ(w->productWidgets().model().fieldAt(w->dbGridProdutos()->currentIndex().column()), QStringLiteral("QTDE"));
    // Back in the search box: no second promotion query (the list stays as the user left it).
    w->EdConsulta()->setFocus();
    settle();
    EXPECT_FALSE(w->session().PromoCheckPending);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// An order split by product line shows the per-line grid in place of the labels: the line of
// the typed product with its total.
TEST_F(OrderWindowPricingTest, ASplitOrderShowsItsLineTotalsInTheFooterGrid)
{
    const int product = plainProduct();
    core::TDiretivas d = plainDirectives();
    d.SEPARA_LINHA = QStringLiteral("S");
    d.PRAZO_LINHA = QStringLiteral("N");
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("4"));
    const orders::ProductRow row = currentRow(*w);
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("4"));
    auto* grid = w->findChild<QTableWidget*>("grdTotaisLinha");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(w->label("lblTotal")->isVisible());
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Linha"));
    ASSERT_EQ(grid->columnCount(), 2) << "one line holds the item";
    const platform::os::Money net = orders::pricing::netUnitPrice(row.PRECO, row.DESCONTO);
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("R$ ") + platform::os::Formats::money(net.times(4)));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Clearing a committed quantity in the product list removes that product's item at once, and
// the footer follows.
TEST_F(OrderWindowPricingTest, ClearingAQuantityRemovesTheItemAndTheFooterFollows)
{
    const int product = plainProduct();
    auto w = windowOnProduct(product, plainDirectives());
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    const QModelIndex cell = w->dbGridProdutos()->currentIndex();
    typeQuantity(*w, QStringLiteral("2"));
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("2"));
    ASSERT_NE(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));

    ASSERT_TRUE(w->dbGridProdutos()->model()->setData(cell, QStringLiteral("0"), Qt::EditRole));
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(w->label("lblTotal")->text().simplified(), QStringLiteral("Total s/ ST: R$ 0,00"));
    EXPECT_FALSE(w->session().hasItems());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// Another term for an order with items reprices them: the order's own products are read again
// for the new term and every item is written with its new price, quantities kept; a kit item
// of the same product stays as it was.
TEST_F(OrderWindowPricingTest, ANewTermRepricesTheItemsAndLeavesKitItemsAlone)
{
    const int product = plainProduct();
    core::TDiretivas d = plainDirectives();
    // The term's own price, without the demo's term promotion laid over it.
    d.RECALCULA_PRECO_PRAZO = QStringLiteral("N");
    auto w = windowOnProduct(product, d);
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    orders::OrderSession& s = w->session();
    const QString key = s.orderKey();
    const QString item = QStringLiteral("SELECT QTDE, PRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1 AND CD_KIT = -1").arg(product);
    const QStringList before = f.rows(item);
    ASSERT_EQ(before.size(), 1) << dialogs.texts().join(u'\n').toStdString();
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST, CD_KIT, BONIFICADO) "
                          "VALUES ('%1', %2, 5, 1, 0, 0, 77, 0)").arg(key).arg(product));
    s.items().reopen(key);

    // A term of the condition with another cost factor.
    const QString current = f.scalar(QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = %1").arg(*s.rowValue(HeaderRow::Term)));
    std::optional<int> other;
    auto& terms = s.list(HeaderRow::Term);
    for (terms.first(); !terms.eof() && !other; terms.next()) {
        const int id = int(terms.fieldByName(QStringLiteral("ID_PZ")).asInteger());
        if (f.scalar(QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = %1").arg(id)) != current)
            other = id;
    }
    ASSERT_TRUE(other) << "the demo condition has terms of one cost only";
    s.chooseTerm(*other);
    s.termExit(false);
    settle();

    const QStringList after = f.rows(item);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.first().startsWith(QStringLiteral("3|")));
    EXPECT_NE(after.first(), before.first()) << "the price follows the term";
    const orders::ProductRow* row = nullptr;
    for (int i = 0; i < w->productSearch().store().count(); ++i)
        if (w->productSearch().store().row(i).CODIGO.trimmed().toInt() == product)
            row = &w->productSearch().store().row(i);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->QTDE, 3);
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT PRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1 AND CD_KIT = -1").arg(product)),
              f.scalar(QStringLiteral("SELECT CAST(%1 AS NUMERIC(18,4)) FROM RDB$DATABASE").arg(row->PRECO.toPlainString())));
    EXPECT_EQ(f.rows(QStringLiteral("SELECT QTDE, PRECO FROM PEDIDO_ITEM WHERE CD_KIT = 77")), QStringList{"5|1"});
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT PRAZO FROM PEDIDO WHERE ID = '%1'").arg(key)), QString::number(*other));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// A new condition that leaves the header without a term reprices nothing while a quantity typed
// in the product list waits: the missing term is said once, and the typed quantity stays on
// screen for the commit that follows once the header is whole again.
TEST_F(OrderWindowPricingTest, ARepriceStoppedByAMissingTermKeepsTheTypedQuantity)
{
    const int product = plainProduct();
    auto w = windowOnProduct(product, plainDirectives());
    ASSERT_TRUE(w) << dialogs.texts().join(u'\n').toStdString();
    typeQuantity(*w, QStringLiteral("3"));
    ASSERT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("3"))
        << dialogs.texts().join(u'\n').toStdString();

    // Another product typed and not committed yet.
    w->EdConsulta()->clear();
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    const auto& store = w->productSearch().store();
    int row = -1;
    for (int i = 0; i < store.count() && row < 0; ++i)
        if (store.row(i).CODIGO.trimmed().toInt() != product)
            row = i;
    ASSERT_GE(row, 0) << "the demo load has one DIP product only";
    const int other = store.row(row).CODIGO.trimmed().toInt();
    auto* model = &w->productWidgets().model();
    ASSERT_TRUE(model->setData(model->index(row, model->columnOf(QStringLiteral("QTDE"))), 2, Qt::EditRole));
    settle();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();

    // The order's condition chosen again after it lost its terms: no term comes preselected.
    orders::OrderSession& s = w->session();
    const int condition = *s.rowValue(HeaderRow::Condition);
    f.exec(QStringLiteral("DELETE FROM COND_PRAZO WHERE COD_COND = %1").arg(condition));
    s.chooseCondition(condition);
    s.conditionExit();
    settle();

    EXPECT_EQ(dialogs.texts().join(u'\n'), QStringLiteral("Prazo deve ser informado(a)!"));
    int typed = 0;
    for (int i = 0; i < store.count(); ++i)
        if (store.row(i).CODIGO.trimmed().toInt() == other)
            typed = store.row(i).QTDE;
    EXPECT_EQ(typed, 2) << "the typed quantity is still on screen";
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), QStringLiteral("3"));
}
