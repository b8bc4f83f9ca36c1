/*
 * These tests drive the order-entry window with QTest key and mouse events on a window from the
 * fixture's openWindow. They check its widgets, its OrderSession, the fixture database (queried
 * through f.exec, f.scalar and f.rows) and the message texts that dialogs collects. The header is
 * filled in a fixed chain: customer, branch, condition, term, then the search box. The product
 * grid and the items grid then turn typed quantities into PEDIDO_ITEM rows. Closing the window,
 * whether by destroying it, by the leave button or by closeAsTheSessionEnds, is where the tests
 * expect an order without items to be deleted and a pending cell edit to be kept. settle is called
 * after each input and before anything is checked.
 */
#include "TFrmPedidosFixture.h"
#include "support/Helper.h"

namespace {

// Walks the header by keyboard alone. Each Return confirms a lookup and hands the focus to the
// next one in the chain.
TEST_F(TFrmPedidosTest, TheWholeHeaderIsFilledFromTheKeyboardInItsOrder)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessora - Digitação de pedidos"));
    settle();
    auto* customer = w->lookup(HeaderRow::Customer);
    ASSERT_TRUE(customer->hasFocus());
    // The branch lookup stays disabled until a customer has been confirmed.
    EXPECT_FALSE(w->lookup(HeaderRow::Branch)->isEnabled());

    QTest::keyClick(customer, Qt::Key_Down); // the first customer
    QTest::keyClick(customer, Qt::Key_Return);
    settle();
    auto* branch = w->lookup(HeaderRow::Branch);
    ASSERT_TRUE(branch->isEnabled());
    // Its list drops down at once.
    ASSERT_TRUE(branch->view()->isVisible());
    // pickFromList chooses an entry while the list is open, and the Return after it confirms the
    // choice.
    pickFromList(branch);
    QTest::keyClick(branch, Qt::Key_Return);
    settle();
    auto* condition = w->lookup(HeaderRow::Condition);
    ASSERT_TRUE(condition->view()->isVisible());
    pickFromList(condition);
    QTest::keyClick(condition, Qt::Key_Return);
    settle();
    auto* term = w->lookup(HeaderRow::Term);
    // Confirming the condition sends the focus straight to the term, which needs no pick when its
    // preselected entry is kept.
    ASSERT_TRUE(term->hasFocus());
    EXPECT_FALSE(term->currentText().isEmpty()); // the condition's first term comes preselected
    QTest::keyClick(term, Qt::Key_Return);
    settle();
    // Return on the term ends the header, and the focus moves to the product search box.
    EXPECT_TRUE(w->EdConsulta()->hasFocus());

    orders::OrderSession& s = w->session();
    EXPECT_TRUE(s.rowValue(HeaderRow::Customer).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Branch).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Condition).has_value());
    EXPECT_TRUE(s.rowValue(HeaderRow::Term).has_value());
    // With all four rows holding values, the test expects ValidateHeader(true) to return false.
    EXPECT_FALSE(w->ValidateHeader(true));
    EXPECT_TRUE(w->label("lblLimite")->text().startsWith(QStringLiteral("Limite R$: ")));
    // The term's instalments, of an order without items yet.
    EXPECT_GT(w->lstpz()->count(), 0);
    // The first order of the fixture's fresh database gets number 1, shown padded to eight digits.
    EXPECT_EQ(w->label("panNrPedido")->text(), QStringLiteral("Pedido Nr.00000001"));
    // Any message raised while the header was filled is printed with the failure.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

TEST_F(TFrmPedidosTest, AMessageBoxOrAPopupListRunsNoExitLogic)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    auto* customer = w->lookup(HeaderRow::Customer);
    ASSERT_TRUE(customer->hasFocus());

    // A real message box over the window takes the focus and gives it back.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    QMessageBox box(QMessageBox::Information, "x", "y", QMessageBox::Ok, w.get());
    QTimer::singleShot(10, &box, &QMessageBox::accept);
    // exec runs a nested event loop, and the box takes the focus away from the customer lookup
    // while it is open.
    box.exec();
    settle();
    // Back from the box the window's activation puts the focus on "Consulta" (the order has no
    // items), by way of the customer lookup whose exit it detaches.
    EXPECT_EQ(w->focusWidget(), w->findChild<QPushButton*>(QStringLiteral("btnConsulta")));
    // Losing the focus to a modal box does not count as leaving the lookup.
    EXPECT_EQ(w->exitCount(), 0);
    // The window is made active again before setFocus, so that hasFocus can report true.
    QApplication::setActiveWindow(w.get());
    customer->setFocus();
    settle();
    // The customer list drops down and closes.
    customer->showPopup();
    settle();
    customer->hidePopup();
    settle();
    EXPECT_EQ(w->exitCount(), 0);
    QApplication::setActiveWindow(w.get());
    settle();
    ASSERT_TRUE(customer->hasFocus());

    // Moving to another control of the window is an exit.
    w->EdConsulta()->setFocus();
    settle();
    EXPECT_EQ(w->exitCount(), 1);
}

TEST_F(TFrmPedidosTest, ABrokenScreenTextFileIsReportedOnceAndTheWindowStillWorks)
{
    // The JSON is cut off in the middle of an object, so the file cannot be parsed.
    f.folder().write("receber/tudo/paramTessora.ini", "{\"PARAMS\": [ {\"LBLMINIMO\": ");
    {
        // The window is destroyed at the end of the inner scope, before the message count is
        // checked.
        auto w = openWindow();
        ASSERT_TRUE(w);
        // The broken file does not stop the customer list from loading.
        EXPECT_TRUE(w->lookup(HeaderRow::Customer)->isEnabled());
        EXPECT_GT(w->lookup(HeaderRow::Customer)->count(), 0);
        // Without a readable file, the minimum label keeps its built-in tooltip.
        EXPECT_EQ(w->label("lblMinimo")->toolTip(), QStringLiteral(" Mínimo s/ ST: R$ "));
    }
    // The parse failure yields one message, and that message names the file.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("paramTessora.ini")));
    {
        // A second window on the same broken file raises no second message, so the count stays at
        // one.
        auto again = openWindow();
        ASSERT_TRUE(again);
    }
    EXPECT_EQ(dialogs.texts().size(), 1);

    // A good file names the minimum's prefix and the columns.
    f.folder().write("receber/tudo/paramTessora.ini",
                     "{\"PARAMS\": [{\"LBLMINIMO\": [{\"CAP\": \" M#237;n. pedido: \"}]},"
                     "{\"dbGridItens\": [{\"DESCRICAO\": \"Produto\"}]}]}");
    auto w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->label("lblMinimo")->toolTip(), QStringLiteral(" Mín. pedido: "));
    EXPECT_EQ(w->dbGridItens()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Produto"));
}

TEST_F(TFrmPedidosTest, F8StoresTheInvoiceRemarkWithTheOrder)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    const QString key = w->session().orderKey();
    // ShowRemarks takes a callback that stands in for running the dialog. The callback checks the
    // dialog's fields, fills the NF-e remark and returns Accepted.
    w->ShowRemarks([](orders::Tfrmobservacao& dialog) {
        EXPECT_FALSE(dialog.edtONSENT()->isEnabled());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("Observação Nota fiscal:"));
        // The NF-e remark field takes at most 20 characters, and the other remark field is
        // disabled.
        EXPECT_EQ(dialog.edtOBSNFE()->maxLength(), 20);
        // The text is padded with spaces, and the stored value at the end shows it trimmed.
        dialog.edtOBSNFE()->setText(QStringLiteral("  urgente  "));
        return int(QDialog::Accepted);
    });
    // An order with an item stays when the window closes, with its remark.
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO) VALUES ('%1', 1, 1, 1)").arg(key));
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    // After leaving, the one order row holds the trimmed remark.
    EXPECT_EQ(f.rows("SELECT OBSNFE FROM PEDIDO"), QStringList{"urgente"});
}

TEST_F(TFrmPedidosTest, TheWaitBoxDimsTheWindowWithAChildMask)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    // The first call shows the wait box with its text. The mask is a child of the window covering
    // its whole rect, not a separate top-level window.
    w->ShowWaitBox(false, true, QStringLiteral("Recalculando..."));
    ASSERT_TRUE(w->mask());
    EXPECT_EQ(w->mask()->parentWidget(), w.get());
    EXPECT_FALSE(w->mask()->isWindow());
    EXPECT_EQ(w->mask()->geometry(), w->rect());
    ASSERT_TRUE(w->waitBox());
    EXPECT_EQ(w->waitBox()->findChild<QLabel*>("panInfoLoading")->text(), QStringLiteral("Recalculando..."));
    // The second call hides the box, after which both the mask and the box pointers are null.
    w->ShowWaitBox(true, false, {});
    EXPECT_FALSE(w->mask());
    EXPECT_FALSE(w->waitBox());
}

TEST_F(TFrmPedidosTest, ExportWithoutItemsKeepsTheWindowOpen)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    // Exporting an order without items shows one message and leaves the window open.
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton9"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Operação cancelada.\rO pedido nº: 00000001, não possui item selecionado."));
    // Leaving it removes the empty order.
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    EXPECT_TRUE(f.rows("SELECT ID FROM PEDIDO").isEmpty());
}

TEST_F(TFrmPedidosTest, ExportBelowTheMinimumKeepsTheWindowOpen)
{
    // The demo load blocks orders below their minimum (BLK_PED_INF_MIN "S").
    auto w = openWindow();
    ASSERT_TRUE(w);
    orders::OrderSession& s = w->session();
    // chooseDemoHeader fills the header through the session rather than through the widgets.
    chooseDemoHeader(s);
    // One item at quantity 1 and price 1 keeps the order below the demo minimum.
    f.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, ST) "
                          "VALUES ('%1', 1, 1, 1, 0, 0)").arg(s.orderKey()));
    // The commit that brought the item wrote the header the minimum belongs to.
    w->EdConsultaEnter();
    QTest::mouseClick(w->findChild<QPushButton*>("cxButton9"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    // The refused export leaves ExportRequested unset, and the only message is the minimum
    // warning.
    EXPECT_FALSE(s.ExportRequested);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("não atingiu o valor mínimo")))
        << dialogs.texts().first().toStdString();
}

// A click on "Sair" with the mouse over it runs no exit of the header lookup that had the focus.
TEST_F(TFrmPedidosTest, LeavingByTheMouseRunsNoExitCheck)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    ASSERT_TRUE(w->lookup(HeaderRow::Customer)->hasFocus());
    auto* leave = w->findChild<QPushButton*>("cxButton1");
    // The enter event makes the button hovered before the click, which is the condition for
    // skipping the lookup's exit check.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(leave, &enter);
    QTest::mouseClick(leave, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->exitCount(), 0);
    // The window closes, and no message is raised.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// For scripts/screenshots.sh: the window on the demo load saved as the picture TESSORA_SCREENSHOT.
TESSORA_HELPER_F(TFrmPedidosTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESSORA_SCREENSHOT");
    // The helper cannot run without a target path in the environment.
    ASSERT_FALSE(target.isEmpty());
    auto w = openWindow();
    ASSERT_TRUE(w);
    // The header is set through session calls, each choice followed by its exit, instead of by
    // keyboard.
    w->session().chooseCustomer(10003);
    w->session().customerExit();
    // The branch is the first branch that the database returns for customer 10003.
    w->session().chooseBranch(f.scalar("SELECT FIRST 1 COD_FIL FROM CLIENTE_FILIAL WHERE COD_CLI = 10003").toInt());
    w->session().branchExit();
    w->session().chooseCondition(1);
    w->session().conditionExit();
    // Moving the focus to the condition and then to the search box leaves the search box focused
    // in the picture.
    w->lookup(HeaderRow::Condition)->setFocus();
    w->EdConsulta()->setFocus();
    settle();
    // grab renders the window to a pixmap, which is saved under the target path.
    w->grab().save(target);
}

} // namespace

// With the header filled, a text typed into the search box and Enter open the product panel on
// the priced products of the demo load, with the grid in the focus.
TEST_F(TFrmPedidosTest, TheSearchBoxFindsProductsIntoTheProductGrid)
{
    auto w = openWindow();
    ASSERT_TRUE(w);
    settle();
    fillHeaderFromTheKeyboard(*w);
    ASSERT_TRUE(w->EdConsulta()->hasFocus());

    // The typed text shows up uppercased and without the percent sign.
    QTest::keyClicks(w->EdConsulta(), "dip%");
    EXPECT_EQ(w->EdConsulta()->text(), QStringLiteral("DIP"));
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(w->PinsereProd()->isVisible()) << dialogs.texts().join(u'\n').toStdString();
    const auto& store = w->productSearch().store();
    ASSERT_GT(store.count(), 0);
    // Every product found starts with the search text and has a price above zero.
    for (int i = 0; i < store.count(); ++i) {
        EXPECT_TRUE(store.row(i).DESCRICAO.startsWith(QStringLiteral("DIP")));
        EXPECT_GT(store.row(i).PRECO, platform::os::Money());
    }
    // The grid's model shows exactly the rows held by the search store.
    EXPECT_EQ(w->dbGridProdutos()->model()->rowCount(), store.count());
    EXPECT_TRUE(w->dbGridProdutos()->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}


TEST_F(TFrmPedidosTest, TypedQuantitiesBecomeItemsAndTheOrderManagerWritesThemIntoTheOrderFile)
{
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    // The window keeps a pointer to the cipher. The cipher is declared before the window, so it is
    // destroyed after it.
    w->setPriceCipher(&cipher);
    settle();
    fillHeaderFromTheKeyboard(*w);
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(w->dbGridProdutos()->hasFocus()) << dialogs.texts().join(u'\n').toStdString();

    auto* model = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
    ASSERT_TRUE(model);
    // columnOf returns a negative number when the column is missing, hence the check before use.
    const int quantity = model->columnOf(QStringLiteral("QTDE"));
    ASSERT_GE(quantity, 0);
    // Setting the quantity only marks the product. Moving the focus back to the search box is what
    // turns it into an item row.
    ASSERT_TRUE(model->setData(model->index(0, quantity), 1, Qt::EditRole)) << dialogs.texts().join(u'\n').toStdString();
    w->EdConsulta()->setFocus();
    settle();

    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("1")) << dialogs.texts().join(u'\n').toStdString();
    // The item is stored with a price, either enciphered in CPRECO or plain in PRECO.
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE CPRECO IS NOT NULL OR PRECO > 0"), QStringLiteral("1"));

    // The main road on: the order manager marks it and writes the order JSON file of the
    // standard program, which holds the order and its item once.
    const QString key = w->session().orderKey();
    const QString product = f.scalar("SELECT CD_PROD FROM PEDIDO_ITEM");
    // The window is destroyed before the manager lists orders, so the order it holds is closed
    // first.
    w.reset();
    settle();
    QDir().mkpath(f.folder().file("enviar"));
    core::TDiretivas directives = f.directives();
    // The minimum block is turned off, so the cheap order can be transmitted.
    directives.BLK_PED_INF_MIN = "N";
    core::TConfigCon config;
    core::PathConfig paths;
    orders::OrderManager manager(f.db(), f.sessao(), directives);
    QVector<orders::TransmitRow> rows;
    for (const orders::OrderListRow& row : manager.list())
        rows.push_back(row.order);
    ASSERT_EQ(rows.size(), 1);
    // ENVIADO "1" marks the row for transmitMarked.
    rows[0].ENVIADO = "1";
    // The next yes/no question is preset to No.
    dialogs.answer(platform::ui::Answer::No);
    orders::OrderTransmission(f.db(), f.sessao(), directives, directives, config, paths, {}).transmitMarked(rows);
    const QByteArray json = f.folder().read("enviar/PEDIDO.JSON");
    // Each value in the file ends with CR LF, and the order number occurs once.
    EXPECT_EQ(json.count("NRPEDCLI"), 1) << json.toStdString();
    EXPECT_TRUE(json.contains("\"NRPEDCLI\":\"" + key.toLatin1() + "\"\r\n")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"CDPROD\":\"" + product.toLatin1() + "\"\r\n,\"QTDE\":\"1\"\r\n")) << json.toStdString();
}

// The basket: quantities typed in the product list become items as soon as the items grid takes
// the focus; a quantity typed there is written when Enter posts it; a quantity backspaced to
// empty removes the item only when posted; Delete removes an item at once.
TEST_F(TFrmPedidosTest, TheItemsGridEditsAndRemovesTheOrdersItems)
{
    // Product multiples and maximums are set so that the quantities typed below are accepted.
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    settle();
    fillHeaderFromTheKeyboard(*w);
    QTest::keyClicks(w->EdConsulta(), "DIP");
    QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
    settle();
    auto* products = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
    ASSERT_TRUE(products);
    ASSERT_GE(products->rowCount(), 2) << dialogs.texts().join(u'\n').toStdString();
    const int typed = products->columnOf(QStringLiteral("QTDE"));
    ASSERT_TRUE(products->setData(products->index(0, typed), 1, Qt::EditRole));
    ASSERT_TRUE(products->setData(products->index(1, typed), 2, Qt::EditRole));

    QTableView* grid = w->dbGridItens();
    // Giving the items grid the focus turns both typed quantities into item rows.
    grid->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("2")) << dialogs.texts().join(u'\n').toStdString();
    ASSERT_EQ(grid->model()->rowCount(), 2);

    auto* items = &w->itemsGrid().model();
    const int quantity = items->columnOf(QStringLiteral("QTDE"));
    ASSERT_GE(quantity, 0);
    grid->setCurrentIndex(items->index(0, quantity));
    const QString product = items->index(0, items->columnOf(QStringLiteral("CD_PROD"))).data().toString();
    const QString sql = QStringLiteral("SELECT QTDE FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product);
    const QString price = f.scalar(QStringLiteral("SELECT CPRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product));

    // Typing opens the cell; Enter posts it and gives the search box the focus.
    QTest::keyClick(grid, Qt::Key_4);
    settle();
    QLineEdit* editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_2);
    // Letters are refused key by key, and a pasted text with any letter is refused whole. The
    // database keeps 1 until the edit is posted.
    QTest::keyClick(editor, Qt::Key_A); // refused
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    editor->insert(QStringLiteral("x9999999")); // pasted: refused whole
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    EXPECT_EQ(f.scalar(sql), QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42")) << dialogs.texts().join(u'\n').toStdString();
    // Changing the quantity leaves the stored price untouched.
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT CPRECO FROM PEDIDO_ITEM WHERE CD_PROD = %1").arg(product)), price);
    EXPECT_TRUE(w->EdConsulta()->hasFocus());
    EXPECT_FALSE(w->PinsereProd()->isVisible());
    EXPECT_EQ(w->productSearch().store().twinCount(), 0);

    // Backspaced to empty: nothing goes until the edit is posted; Esc keeps the item.
    auto row = [&] {
        for (int r = 0; r < items->rowCount(); ++r)
            if (items->index(r, items->columnOf(QStringLiteral("CD_PROD"))).data().toString() == product)
                return r;
        return -1;
    };
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(items->index(row(), quantity));
    QTest::keyClick(grid, Qt::Key_F2);
    settle();
    editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42"));
    // The model shows 0 for the emptied editor while the database still holds 42.
    EXPECT_EQ(items->index(row(), quantity).data().toString(), QStringLiteral("0"));
    // Escape drops the edit, and the cell shows the stored 42 again.
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(f.scalar(sql), QStringLiteral("42"));
    EXPECT_EQ(items->index(row(), quantity).data().toString(), QStringLiteral("42"));

    grid->setCurrentIndex(items->index(row(), quantity));
    QTest::keyClick(grid, Qt::Key_F2);
    settle();
    editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // An empty scalar means the row is gone: posting the empty quantity deleted the item.
    EXPECT_EQ(f.scalar(sql), QString());
    ASSERT_EQ(grid->model()->rowCount(), 1);

    // Delete removes the other item at once.
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(items->index(0, 0));
    // Delete removes the current item at once, with no edit to post.
    QTest::keyClick(grid, Qt::Key_Delete);
    settle();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO_ITEM"), QStringLiteral("0"));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    // The order row stays until the window closes, which removes the order without items.
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("1"));
    // Destroying the window closes it, and the order without items is deleted.
    w.reset();
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PEDIDO"), QStringLiteral("0"));
}

TEST_F(TFrmPedidosTest, TheSessionsEndKeepsAnItemsGridEditAndAQuantityStillInItsCell)
{
    f.exec("UPDATE PRODUTO SET MULTIPLO = 1, QTDE_MAX = 0");
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    const QString code = QStringLiteral("CODIGO");
    // A new order with its header and the products found for "DIP" listed.
    const auto orderWithProducts = [&](orders::ProductGridModel*& products) {
        auto w = openWindow();
        if (!w)
            return w;
        w->setPriceCipher(&cipher);
        settle();
        fillHeaderFromTheKeyboard(*w);
        QTest::keyClicks(w->EdConsulta(), "DIP");
        QTest::keyClick(w->EdConsulta(), Qt::Key_Return);
        settle();
        products = qobject_cast<orders::ProductGridModel*>(w->dbGridProdutos()->model());
        return w;
    };

    // An item's quantity being edited in the items grid, not posted yet.
    orders::ProductGridModel* products = nullptr;
    auto w = orderWithProducts(products);
    // Two products are needed: the first for the items-grid case and the second for the
    // product-list case.
    ASSERT_TRUE(w && products && products->rowCount() >= 2);
    const int typed = products->columnOf(QStringLiteral("QTDE"));
    const QString first = products->index(0, products->columnOf(code)).data().toString();
    const QString second = products->index(1, products->columnOf(code)).data().toString();
    ASSERT_TRUE(products->setData(products->index(0, typed), 1, Qt::EditRole));
    QTableView* grid = w->dbGridItens();
    grid->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_EQ(f.rows("SELECT CD_PROD, QTDE FROM PEDIDO_ITEM"), QStringList{first + "|1"});
    auto* items = &w->itemsGrid().model();
    grid->setCurrentIndex(items->index(0, items->columnOf(QStringLiteral("QTDE"))));
    QTest::keyClick(grid, Qt::Key_F2);
    settle();
    QLineEdit* editor = w->itemsGrid().editor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    // The 6 replaces the 1 in the open editor but is not posted, so the database still holds 1.
    QTest::keyClicks(editor, "6");
    settle();
    ASSERT_EQ(f.rows("SELECT CD_PROD, QTDE FROM PEDIDO_ITEM"), QStringList{first + "|1"});
    const QString firstOrder = w->session().orderKey();
    // Closing as the session ends posts the open edit, so the item is stored with 6.
    w->closeAsTheSessionEnds();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    EXPECT_EQ(f.rows("SELECT ID_PEDIDO, CD_PROD, QTDE FROM PEDIDO_ITEM"), QStringList{firstOrder + "|" + first + "|6"})
        << dialogs.texts().join(u'\n').toStdString();

    // A quantity typed into the product list, its cell still open.
    w = orderWithProducts(products);
    ASSERT_TRUE(w && products && products->rowCount() >= 2);
    QTableView* productGrid = w->dbGridProdutos();
    ASSERT_TRUE(productGrid->isVisible());
    int row = -1;
    // The second product is looked up by code, because its row in the new list can differ.
    for (int r = 0; r < products->rowCount(); ++r)
        if (products->index(r, products->columnOf(code)).data().toString() == second)
            row = r;
    ASSERT_GE(row, 0);
    productGrid->setFocus();
    productGrid->setCurrentIndex(products->index(row, typed));
    // The digit opens the cell editor, which takes the focus away from the grid.
    QTest::keyClick(productGrid, Qt::Key_5);
    settle();
    ASSERT_NE(QApplication::focusWidget(), productGrid) << "the cell did not open";
    const QString secondOrder = w->session().orderKey();
    w->closeAsTheSessionEnds();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    // Both orders survive with their quantities, including the 5 that was still in its open cell.
    EXPECT_EQ(f.rows("SELECT ID_PEDIDO, CD_PROD, QTDE FROM PEDIDO_ITEM ORDER BY ID_PEDIDO"),
              (QStringList{firstOrder + "|" + first + "|6", secondOrder + "|" + second + "|5"}))
        << dialogs.texts().join(u'\n').toStdString();
}
