/*
 * Tests the order window's spreadsheet import, started with Ctrl+I, against a demo order folder.
 * The fixture opens a new order, swaps the import's result dialog and folder opener for recorders,
 * and lets ScriptedDialogs answer and record the window's questions. pressCtrlI queues a
 * zero-delay timer before sending the key, so the file dialog is answered from inside its own
 * modal loop. The tests check what lands in PEDIDO_ITEM and its working copy TMP_PEDIDO_ITEM, the
 * log and messages shown, and that the window's mask and header panel come back after each import.
 * Several tests swap in another reader program through setReaderProgram and put the built one back
 * after each press.
 */
#include "../DemoOrderFolder.h"
#include "SheetFiles.h"

#include "core/cipher/PriceCipher.h"
#include "orders/items/TextPrices.h"
#include "orders/window/OrderDialogs.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/db/Statement.h"
#include "platform/os/Settings.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/qt/QtDialogs.h"
#include "support/OrderWindowKeys.h"
#include "support/ShippedCipher.h"
#include "support/TempProgramFolder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orders::TFrmPedidos;
using platform::ui::Answer;
using namespace sheetfiles;

namespace {

class TFrmPedidosSheetTest : public ::testing::Test
{
protected:
    // The documents alert is switched through a static call on OrderSession, so it is turned back
    // on in TearDown for whatever runs after this fixture.
    void SetUp() override { orders::OrderSession::setDocumentsAlertEnabled(false); }
    void TearDown() override { orders::OrderSession::setDocumentsAlertEnabled(true); }

    std::unique_ptr<TFrmPedidos> openWindow()
    {
        // Each call builds its own window on the fixture's database and session, so state from one
        // test's window does not carry into the next.
        auto window = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), f.directives());
        // -1 asks for a new order; a failed open returns null, which each test stops on with
        // ASSERT_TRUE.
        if (!window->openOrder(-1))
            return nullptr;
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        settle();
        // The result dialog records its message and answers 1 when the last flag offers choices,
        // -1 otherwise. The first test's check of `opened` shows that 1 leads to the log's folder
        // being opened.
        window->sheetImportOutside().resultDialog = [this](const QString& message, const QString&, bool, bool choices) {
            results << message;
            return choices ? 1 : -1;
        };
        // Only records the URL and reports success, so no desktop program is started during the
        // tests.
        window->sheetImportOutside().openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        return window;
    }
    void settle()
    {
        // Five passes, so events posted while earlier ones run (zero-delay timers, focus changes)
        // are handled before the test reads any state.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Ctrl+I; the file dialog, when it comes, gets `file` (or is cancelled without one).
    void pressCtrlI(TFrmPedidos& w, const QString& file)
    {
        // Reset on every press, so the count covers only this press's file dialog.
        fileDialogs = 0;
        // A closed modal dialog leaves the window to be activated again by the window system.
        w.activateWindow();
        settle();
        // The timer fires once keyClick has entered the file dialog's modal loop. If the window
        // refuses before asking for a file, no file dialog is active and nothing is counted.
        QTimer::singleShot(0, [this, file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++fileDialogs;
                dialogTitle = dialog->windowTitle();
                dialogFilters = dialog->nameFilters();
                // An empty name stands for the user cancelling the dialog.
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(file);
                    // Read before the dialog closes, so the test can compare it with the file it
                    // asked for.
                    chosen = dialog->selectedFiles();
                    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                }
            }
        });
        // Blocks until every modal dialog the import opens has been closed.
        QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
        settle();
    }

    // The demo database and its folder: the tests read the rows and the log file from it.
    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
    // Holds the spreadsheets and reader scripts written by the tests, removed along with the
    // fixture.
    QTemporaryDir dir;
    QStringList results;
    QList<QUrl> opened;
    int fileDialogs = 0;
    QStringList chosen;
    QString dialogTitle;
    QStringList dialogFilters;
};

TEST_F(TFrmPedidosSheetTest, CtrlIImportsTheChosenSpreadsheetIntoTheOpenOrder)
{
    const QString file = dir.filePath(QStringLiteral("pedido.xlsx"));
    writeXlsx(file, {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))},
                     {number(7899143890547.0), number(2)},
                     {text(QStringLiteral("7890000000000")), number(1)}});
    // The demo load enciphers prices, so the window needs the cipher to write and show them.
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);

    // Without a header nothing is asked for: the header check reports the missing customer.
    pressCtrlI(*w, file);
    // The header check stops the import before any file is asked for: one message and no items.
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM")), u"0");

    orders::OrderSession& s = w->session();
    chooseDemoHeader(s);
    dialogs.clear();
    pressCtrlI(*w, QString());  // cancelled: nothing happens
    // One dialog met and cancelled: no message and no items.
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(dialogTitle, u"Importar itens de planilha");
    // Only what the import reads: the workbooks of both formats, their templates, text files.
    EXPECT_EQ(dialogFilters, QStringList{QStringLiteral("Arquivos de planilha(*.xl *.xls *.xlsx *.xlsm *.xlt *.csv)")});
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // One answer for each question of the import: confirming the 2 products found, then importing
    // items without stock.
    dialogs.answer({Answer::Yes, Answer::Yes});
    pressCtrlI(*w, file);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(chosen, QStringList{file});
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Foram encontrados 2 produtos.\rConfirma a importação?"),
                                            QStringLiteral("Importar itens sem estoque?")}))
        << dialogs.texts().join(u'\n').toStdString();
    // The demo load enciphers prices: the item list shows them plain again.
    EXPECT_EQ(f.rows(QStringLiteral("SELECT CD_PROD, QTDE, PRECO, CD_KIT FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T')")
                         .arg(s.orderKey())),
              QStringList{QStringLiteral("1001|2|218,21|-1")});
    // One of the two rows is found, so one item appears in the item grid.
    EXPECT_EQ(w->dbGridItens()->model()->rowCount(), 1);
    const QString log = QDir(f.folder().path()).filePath(QStringLiteral("InconsistenciaPlanilha.log"));
    // Compared byte for byte, including its single-byte accented letters and the CRLF ending.
    EXPECT_EQ(f.folder().read(QStringLiteral("InconsistenciaPlanilha.log")),
              QByteArray("Cd.Barra: 7890000000000; Motivo: Produto n\xe3o cadastrado com o c\xf3"
                         "digo de barras informado; Linha: 3\r\n"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].startsWith(u"Importação concluída.\rTotal de produtos inseridos no pedido: 1 de 2"));
    // "Mostrar na pasta": the folder through the desktop, no command line.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(log).absolutePath())});
    // After the import the dimming mask is gone and the header panel takes input again.
    EXPECT_FALSE(w->mask());
    ASSERT_TRUE(w->findChild<QWidget*>(QStringLiteral("panParametros")));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("panParametros"))->isEnabled());
}

TEST_F(TFrmPedidosSheetTest, ImportedItemsBringTheirWorkingCopyAlongSoAShowingFindsNothingStale)
{
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    orders::OrderSession& s = w->session();
    chooseDemoHeader(s);
    const QString key = s.orderKey();
    // Three products, so that two imports can share one barcode and still add a new one.
    const QStringList eans = f.rows(QStringLiteral("SELECT FIRST 3 EAN13 FROM PRODUTO WHERE COD_PROD >= 1001 ORDER BY COD_PROD"));
    ASSERT_EQ(eans.size(), 3);

    // Every item of the order has its row in the working copy, with the same texts and the plain
    // values deciphered from them; the showing's check finds nothing to bring up to date.
    const auto expectCopyCurrent = [&](int items) {
        // The LEFT JOIN keeps an item that has no working copy row, so the NULL check below can
        // report it instead of the item vanishing from the loop.
        platform::db::Statement pairs(f.db(), f.sessao(),
                                      QStringLiteral("SELECT I.CD_PROD, I.CPRECO, I.CDESCONTO, T.CPRECO, T.CDESCONTO, T.PRECO, "
                                                     "T.DESCONTO FROM PEDIDO_ITEM I LEFT JOIN TMP_PEDIDO_ITEM T "
                                                     "ON T.ID_PEDIDO = I.ID_PEDIDO AND T.CD_PROD = I.CD_PROD AND T.CD_KIT = I.CD_KIT "
                                                     "AND T.BONIFICADO = I.BONIFICADO AND T.UNIDADE = I.UNIDADE "
                                                     "WHERE I.ID_PEDIDO = :ID"));
        pairs.param(QStringLiteral("ID")).setString(key);
        int seen = 0;
        for (pairs.execute(); !pairs.eof(); pairs.next(), ++seen) {
            const int product = pairs.field(0).asInteger();
            SCOPED_TRACE(product);
            ASSERT_FALSE(pairs.field(1).isNull());
            ASSERT_FALSE(pairs.field(3).isNull()) << "no working copy row";
            EXPECT_EQ(pairs.field(3).asString().toStdString(), pairs.field(1).asString().toStdString());
            EXPECT_EQ(pairs.field(4).asString().toStdString(), pairs.field(2).asString().toStdString());
            // Deciphers one of the item's stored texts for its product, so the copy's plain values
            // can be compared with it.
            const auto deciphered = [&](int text) {
                return orders::items::decipherItemPrice(&cipher, pairs.field(text).asString(), product).toPlainString().toStdString();
            };
            EXPECT_EQ(pairs.field(5).asMoney().toPlainString().toStdString(), deciphered(1));
            EXPECT_EQ(pairs.field(6).asMoney().toPlainString().toStdString(), deciphered(2));
        }
        pairs.close();
        EXPECT_EQ(seen, items);
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key)),
                  QString::number(items));
        // No stale copies are listed, and bringing the copy up to date updates 0 rows.
        EXPECT_EQ(orders::items::staleWorkingCopies(f.db(), f.sessao()).join(u' ').toStdString(), "");
        EXPECT_EQ(orders::items::bringWorkingCopyCurrent(f.db(), f.sessao(), &cipher), 0);
    };

    // An import stopped by a bad quantity keeps the rows before it, their copy with them; a
    // later import adds to an order that already holds items.
    const struct
    {
        const char* name;
        QByteArray csv;
        const char* told; // part of what the import showed last
        int items;
    } imports[] = {
        {"stopped at its second row", "codbarras;qtde\r\n" + eans[0].toLatin1() + ";2\r\n" + eans[1].toLatin1() + ";dois\r\n",
         "A quantidade da linha 3 (\"dois\") não é um número inteiro.", 1},
        {"whole", "codbarras;qtde\r\n" + eans[1].toLatin1() + ";3\r\n" + eans[2].toLatin1() + ";1\r\n",
         "Total de produtos inseridos no pedido: 2 de 2", 3},
    };
    for (const auto& import : imports) {
        SCOPED_TRACE(import.name);
        // The same file name is written over each round, so each import reads only its own rows.
        const QString file = dir.filePath(QStringLiteral("itens.csv"));
        testing_support::writeFile(file, import.csv);
        dialogs.clear();
        dialogs.answer({Answer::Yes, Answer::Yes});
        pressCtrlI(*w, file);
        // The stop message and the completion summary come through different dialogs, so both
        // records are searched.
        const QString told = (dialogs.texts() + results).join(u'\n');
        EXPECT_TRUE(told.contains(QString::fromUtf8(import.told))) << told.toStdString();
        ASSERT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key)),
                  QString::number(import.items));
        expectCopyCurrent(import.items);
    }
}

TEST_F(TFrmPedidosSheetTest, AFileThatBreaksTheReaderEndsAsAMessageAndTheWindowGoesOn)
{
    const QString file = dir.filePath(QStringLiteral("pedido.xlsx"));
    writeXlsx(file, {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}, {number(7899143890547.0), number(2)}});
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    chooseDemoHeader(w->session());
    auto* header = w->findChild<QWidget*>(QStringLiteral("panParametros"));
    ASSERT_TRUE(header);

    // A reader that crashes on the file (as a library can on a crafted one), and, read by the
    // real reader, a file crafted to make FreeXL read far past its buffer.
    const QString builtReader = platform::sheet::readerProgram();
    const QString crashing = dir.filePath(QStringLiteral("leitor.sh"));
    // The script kills itself with SIGSEGV, which the window sees as a reader crash.
    testing_support::writeFile(crashing, "#!/bin/sh\nkill -SEGV $$\n");
    // Made executable, since it is run as the reader program.
    QFile::setPermissions(crashing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString crafted = dir.filePath(QStringLiteral("nome.xls"));
    ASSERT_TRUE(QFile::copy(testing_support::fixturePath(QStringLiteral("sheet/hostile/long-name.xls")), crafted));
    const struct { const char* name; QString reader; QString file; } cases[] = {
        {"crash", crashing, file},
        {"crafted", builtReader, crafted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sheet::setReaderProgram(c.reader);
        dialogs.clear();
        pressCtrlI(*w, c.file);
        // Restored before any assertion, so a failed check cannot leave the crashing reader in
        // place for later steps.
        platform::sheet::setReaderProgram(builtReader);
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
        // Both the crash and the crafted file end in the same single message naming the file.
        EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Erro na importação de itens da planilha(%1)\rDescrição: \r"
                                                     "Não foi possível ler a planilha: o arquivo está danificado.")
                                          .arg(QFileInfo(c.file).fileName()));
        EXPECT_EQ(dialogs.messages()[0].caption, u"Falha na importação");
        EXPECT_TRUE(results.isEmpty());
        EXPECT_FALSE(w->mask());
        EXPECT_TRUE(header->isEnabled());
        // Nothing from the failed reads reaches the order.
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM")), u"0");
    }

    // The window goes on: the next import reads its file.
    dialogs.clear();
    dialogs.answer({Answer::Yes, Answer::Yes});
    pressCtrlI(*w, file);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Foram encontrados 1 produtos.\rConfirma a importação?"));
    EXPECT_EQ(w->dbGridItens()->model()->rowCount(), 1);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].startsWith(u"Importação concluída."));
}

TEST_F(TFrmPedidosSheetTest, WhileTheReaderRunsTheWindowPaintsAndTakesNoSecondImport)
{
    const QString file = dir.filePath(QStringLiteral("pedido.xlsx"));
    writeXlsx(file, {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}, {number(7899143890547.0), number(2)}});
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto w = openWindow();
    ASSERT_TRUE(w);
    w->setPriceCipher(&cipher);
    chooseDemoHeader(w->session());

    // A reader that goes on only once the named pipe is opened: the window's own events (a
    // timer, a repaint, the import asked for again) run meanwhile, the last of them opens the pipe.
    const QString builtReader = platform::sheet::readerProgram();
    // The reader script opens this pipe with cat, which blocks until a writer opens it. Once the
    // writer closes, cat reads end of file and prints nothing.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("vai")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString waiting = dir.filePath(QStringLiteral("leitor.sh"));
    testing_support::writeFile(waiting, "#!/bin/sh\nexec cat '" + fifo + "'\n");
    QFile::setPermissions(waiting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    bool dimmed = false, updated = false, pressed = false, released = false;
    int strayDialogs = 0;
    QTimer during;
    during.setInterval(0);
    // Runs each time the event loop turns while the import waits. First it waits for the mask to
    // appear, then asks for a repaint and waits for it to arrive. Then it requests a second import
    // once, and finally releases the reader.
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!w->mask())
            return;  // the reading has not begun
        if (!updated) {
            // Taken once the mask exists, to show the window is dimmed while reading.
            dimmed = w->mask()->isVisible();
            w->installEventFilter(&painted);
            w->update();
            updated = true;
            return;
        }
        if (!painted.paints)
            return;
        if (!pressed) {
            pressed = true;
            // A second import would ask for a file: any file dialog is counted and cancelled.
            QTimer::singleShot(0, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    ++strayDialogs;
                    dialog->reject();
                }
            });
            w->ImportItemsFromSpreadsheet();  // as Ctrl+I would
        }
        // O_NONBLOCK makes the write-side open fail at once while no reader has the pipe open, so
        // the GUI thread is never blocked. The next tick tries again.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;  // the reader has not opened it yet
        ::close(fd);
        released = true;
        during.stop();
    });
    platform::sheet::setReaderProgram(waiting);
    during.start();
    pressCtrlI(*w, file);
    // Stopped here too, in case the import returned before the pipe was released.
    during.stop();
    w->removeEventFilter(&painted);
    platform::sheet::setReaderProgram(builtReader);

    EXPECT_TRUE(dimmed);
    EXPECT_GT(painted.paints, 0);
    EXPECT_TRUE(released);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(strayDialogs, 0);
    // The reader wrote nothing, which the window reports as an invalid answer from the reader,
    // naming the file.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro na importação de itens da planilha(pedido.xlsx)\rDescrição: \r"
                                                          "Não foi possível ler a planilha: o leitor de planilhas devolveu "
                                                          "uma resposta inválida.")})
        << dialogs.texts().join(u'\n').toStdString();
    EXPECT_FALSE(w->mask());
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM")), u"0");
}


// An order without items filled from a spreadsheet: once the import's file dialog, questions and
// result are closed with the keyboard, what the user types at once goes to the search box, as on
// any order with items; not to "Consulta", where Enter would only search again.
TEST_F(TFrmPedidosSheetTest, AfterAnImportIntoAnEmptyOrderTheSearchBoxTakesTheNextKeys)
{
    const QString file = dir.filePath(QStringLiteral("pedido.xlsx"));
    writeXlsx(file, {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}, {number(7899143890547.0), number(2)}});
    // Real Qt dialogs for the length of this test, so focus moves as it does for a user.
    platform::ui::QtDialogs shown;
    platform::ui::DialogsScope real(shown);
    auto w = std::make_unique<TFrmPedidos>(f.db(), f.sessao(), f.plainDirectives());
    ASSERT_TRUE(w->openOrder(-1));
    w->resize(1366, 768);
    w->show();
    w->activateWindow();
    settle();
    testing_support::fillHeaderFromTheKeyboard(*w);
    ASSERT_FALSE(w->session().hasItems());

    // Each dialog answered as its user would: the file chosen, "Sim" to the questions, Enter on
    // the result.
    QStringList met;
    QTimer answering;
    // Every 5 ms the timer looks for a modal dialog that is not the order window itself and
    // answers it.
    answering.setInterval(5);
    QObject::connect(&answering, &QTimer::timeout, [&met, &file] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() == u"FrmPedidos" || !modal->isVisible())
            return;
        met << modal->windowTitle();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::Yes)) {
            box->button(QMessageBox::Yes)->click();
        } else {
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        }
    });
    answering.start();
    QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
    answering.stop();
    ASSERT_TRUE(w->session().hasItems()) << met.join(u", ").toStdString();
    // Dialog titles in the order they were met: the file dialog, two confirmations, then the
    // result.
    EXPECT_EQ(met, (QStringList{"Importar itens de planilha", "Confirmação", "Confirmação", "Importação"}));

    // The window's focus widget after all dialogs are closed decides where typed keys go.
    QWidget* focus = w->focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName(), QStringLiteral("EdConsulta"));
    QTest::keyClicks(focus, QStringLiteral("dip"));
    EXPECT_EQ(w->EdConsulta()->text().toUpper(), QStringLiteral("DIP"));
}

} // namespace
