/*
 * Runs SheetImport over sheets that the test writes in three formats (xlsx, xls, csv) or loads
 * from fixture files, against the database of a demo order folder. Each test opens a demo order
 * and queues Yes/No answers in ScriptedDialogs before calling run. run installs hooks that record
 * the result dialog, the window dimming and the log-opening calls. The test then checks the
 * order's items, the log file in the folder, the dialog texts and the wait panel. The fields
 * shown, dimmed and opened keep growing across runs, so loops clear them before each one.
 */
#include "DemoOrderFolder.h"
#include "SheetFiles.h"

#include "core/cipher/PriceCipher.h"
#include "orders/OrderSession.h"
#include "orders/items/SheetImport.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/Settings.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/WaitPanel.h"
#include "support/ShippedCipher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using orders::OrderSession;
using orders::items::SheetImport;
using platform::ui::Answer;
using namespace sheetfiles;

namespace {

// The demo load's products for customer 10001, branch 2, condition 1 and term 3.
const QString p1001 = QStringLiteral("7899143890547");  // in stock, 218,21 less 4,84 %
const QString p1002 = QStringLiteral("7896919404328");  // in stock, 138,01 less 1,69 %
const QString p1003 = QStringLiteral("7891483298335");  // no stock
const QString p1004 = QStringLiteral("7892569999580");
const QString p1005 = QStringLiteral("7894440435729");
const QString p1006 = QStringLiteral("7893674870689");  // 5,12 %; tiers 12 -> 5,32 %, 24 -> 7,81 %; at most 24
const QString p1007 = QStringLiteral("7895841447571");
const QString p1008 = QStringLiteral("7897916016545");
// A barcode no demo product carries; every test that uses it expects the "not registered" reason
// in the log.
const QString unknown = QStringLiteral("7890000000000");

// One call of the result dialog hook, kept so a test can check the text, the caption, the warning
// flag and whether choices were offered.
struct Shown
{
    QString text, caption;
    bool warning = false, withChoices = false;
};

// Fixture over a DemoOrderFolder; the scripted dialogs and the recording wait panel take the place
// of the import's message boxes and progress panel for the whole test.
class SheetImportTest : public ::testing::Test
{
protected:
    // Copies the demo directives and sets only CPT; the enciphered-price test passes "TAB1", every
    // other test keeps "NULL".
    std::unique_ptr<OrderSession> open(const QString& cpt = QStringLiteral("NULL"))
    {
        core::TDiretivas directives = f.directives();
        directives.CPT = cpt;
        return f.openDemoOrder(directives);
    }

    // Builds a new SheetImport for each call, so each run gets hooks bound to this fixture.
    // resultDialog returns choice only when choices are offered, otherwise -1. With choice 1 the
    // import calls showInFolder (recorded as "pasta:"), with 2 it calls openLog ("arquivo:"). The
    // session keeps that value in ResultChoice.
    SheetImport::Outcome run(OrderSession& s, const QString& file, int choice = 0, const core::PriceCipher* cipher = nullptr)
    {
        SheetImport import(s, cipher, f.folder().path());
        import.hooks().dimWindow = [this](bool on) { dimmed << on; };
        import.hooks().resultDialog = [this, choice](const QString& text, const QString& caption, bool warning,
                                                     bool withChoices) {
            shown << Shown{text, caption, warning, withChoices};
            return withChoices ? choice : -1;
        };
        import.hooks().showInFolder = [this](const QString& log) { opened << QStringLiteral("pasta:") + log; };
        import.hooks().openLog = [this](const QString& log) { opened << QStringLiteral("arquivo:") + log; };
        return import.run(file);
    }

    // One '|'-joined text per item in product order: product, quantity, price, discount,
    // ID_COND_ORIG, unit and CD_KIT. For example "1001|3|218,21|4,84|1|UN|-1".
    QStringList items(const QString& key)
    {
        return f.rows(QStringLiteral("SELECT CD_PROD, QTDE, PRECO, DESCONTO, ID_COND_ORIG, UNIDADE, CD_KIT "
                                     "FROM SP_SEL_ITENS_PEDIDO('%1', -1, 'T') ORDER BY CD_PROD").arg(key));
    }
    // The log always has this fixed name in the order folder; the full-disk test puts a folder at
    // this path so the log cannot be written.
    QString logPath() const { return QDir(f.folder().path()).filePath(QStringLiteral("InconsistenciaPlanilha.log")); }
    // Returns a marker instead of an empty array when the file cannot be opened, so a missing log
    // never matches an expected empty log.
    QByteArray log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<sem log>");
    }

    DemoOrderFolder f;
    platform::ui::ScriptedDialogs dialogs;
    platform::ui::RecordingWaitPanel wait;
    QList<Shown> shown;
    QList<bool> dimmed;
    QStringList opened;
    // Holds the sheets the tests write; fixture files come from the source tree instead.
    QTemporaryDir dir;
};

// The same Rows go through each writer in turn, so one set of expectations covers xlsx, xls and
// csv alike.
const struct Format
{
    const char* suffix;
    std::function<void(const QString&, const Rows&)> write;
} formats[] = {
    {"xlsx", [](const QString& p, const Rows& r) { writeXlsx(p, r); }},
    {"xls", [](const QString& p, const Rows& r) { writeXls(p, r); }},
    {"csv", [](const QString& p, const Rows& r) { writeCsv(p, r); }},
};

TEST_F(SheetImportTest, GoodRowsBecomeItemsAndEveryOtherRowIsLoggedWithItsReason)
{
    const Rows rows = {
        {text(QStringLiteral("produto")), text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))},
        {text(QStringLiteral("a")), number(p1001.toDouble()), number(3)},
        {text(QStringLiteral("b")), text(p1002), formula(2)},
        {text(QStringLiteral("c")), text(unknown), number(1)},
        {text(QStringLiteral("d")), formulaText(p1006), number(12)},
        {text(QStringLiteral("f")), text(p1001), number(1)},
        {text(QStringLiteral("g")), text(p1003), number(4)},
        {text(QStringLiteral("h")), text(p1005), number(0)},
        {text(QStringLiteral("i")), text(p1007), number(7)},
        {text(QStringLiteral("j")), text(p1008), number(11)},
    };
    // The quantity rules of the demo load are on: sold in fives, at most ten.
    f.exec(QStringLiteral("UPDATE PRODUTO SET MULTIPLO = 5 WHERE COD_PROD = 1007"));
    // Product codes match the names: p1007 is product 1007, p1008 is 1008.
    f.exec(QStringLiteral("UPDATE PRODUTO SET QTDE_MAX = 10 WHERE COD_PROD = 1008"));
    for (const Format& format : formats) {
        SCOPED_TRACE(format.suffix);
        const QString file = dir.filePath(QStringLiteral("pedido.") + QLatin1String(format.suffix));
        format.write(file, rows);
        auto s = open();
        dialogs.clear();
        shown.clear();
        opened.clear();
        // Yes confirms the nine rows found. No refuses items without stock, so p1003 is logged as
        // "sem estoque".
        dialogs.answer({Answer::Yes, Answer::No});  // import 9 rows; items without stock refused

        // Choice 1 makes the import show the log's folder, which is checked through opened below.
        const auto out = run(*s, file, 1);
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.found, 9);
        EXPECT_EQ(out.imported, 3);
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Foram encontrados 9 produtos.\rConfirma a importação?"),
                                                QStringLiteral("Importar itens sem estoque?")}));
        // The stock question defaults to No, so pressing Enter leaves items without stock out.
        EXPECT_EQ(dialogs.messages().value(1).defaultAnswer, Answer::No);
        // Prices as the query gives them; the quantity of 12 reaches the 5,32 % tier.
        EXPECT_EQ(items(s->orderKey()), (QStringList{QStringLiteral("1001|3|218,21|4,84|1|UN|-1"),
                                                     QStringLiteral("1002|2|138,01|1,69|1|UN|-1"),
                                                     QStringLiteral("1006|12|171,8|5,32|1|UN|-1")}));
        // One line per row left out, in sheet order, each ending in CR LF, with the reason and the
        // sheet line. The order key inside the duplicate reason is the open order's own key.
        const QByteArray expected =
            "Cd.Barra: 7890000000000; Motivo: Produto n\xe3o cadastrado com o c\xf3" "digo de barras informado; Linha: 4\r\n"
            "Cd.Barra: 7899143890547; Motivo: Produto j\xe1 existe no pedido \"" + s->orderKey().toLatin1() + "\"; Linha: 6\r\n"
            "Cd.Barra: 7891483298335; Motivo: Produto sem estoque.; Linha: 7\r\n"
            "Cd.Barra: 7894440435729; Motivo: Quantidade inv\xe1lida (0); Linha: 8\r\n"
            "Cd.Barra: 7895841447571; Motivo: Quantidade n\xe3o m\xfaltipla de 5; Linha: 9\r\n"
            "Cd.Barra: 7897916016545; Motivo: Quantidade acima do limite de 10 unidades; Linha: 10\r\n";
        EXPECT_EQ(log(), expected);
        ASSERT_EQ(shown.size(), 1);
        // The log path in the result uses native separators; the recorded hook paths do not.
        EXPECT_EQ(shown[0].text, QStringLiteral("Importação concluída.\rTotal de produtos inseridos no pedido: 3 de 9"
                                                "\rArquivo de log \"%1\" foi gerado.").arg(QDir::toNativeSeparators(logPath())));
        EXPECT_EQ(shown[0].caption, u"Importação");
        EXPECT_FALSE(shown[0].warning);
        EXPECT_TRUE(shown[0].withChoices);
        EXPECT_EQ(s->ResultChoice, 1);
        EXPECT_EQ(opened, QStringList{QStringLiteral("pasta:") + logPath()});
        // The wait panel names only the file, not its folder. Its last progress text counts the
        // nine found rows.
        EXPECT_EQ(wait.title(), QStringLiteral("IMPORTANDO DE \"pedido.%1\"").arg(QLatin1String(format.suffix)));
        EXPECT_EQ(wait.texts().last(), u"PROCESSANDO: 9 de 9");
        EXPECT_FALSE(wait.isVisible());
        // The window is dimmed once for the run and restored once at its end.
        EXPECT_EQ(dimmed, (QList<bool>{true, false}));
        dimmed.clear();
        // The order is stamped and everything is committed.
        EXPECT_FALSE(f.scalar(QStringLiteral("SELECT DTULTATU FROM PEDIDO WHERE ID = '%1'").arg(s->orderKey())).isEmpty());
        // Closed so the next format's open() starts a fresh order.
        s->close();
    }
}

// TESSORA_SOURCE_DIR comes from the build, so the fixtures are read from the source tree and not
// from the test's working folder.
QString fixture(const QString& name)
{
    return QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/sheet/") + name;
}

// Orders saved by the office suite (tests/fixtures/sheet, make-fixtures.sh): every cell is taken
// as the suite shows it.
TEST_F(SheetImportTest, OrdersSavedByTheOfficeSuiteImportAsTheSuiteShowsThem)
{
    // pedido: rightmost "codbarras"; p1001 as text with 2,6 shown "3"; p1002 as a number with
    // a formula 1+1; p1005's code shown with leading zeros and 1000 shown "1.000"; p1004 in a
    // hidden row; a 14-digit box code; p1006 for 12; a cell holding a line break.
    f.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = '0012345678905' WHERE COD_PROD = 1005"));
    for (const char* suffix : {"xlsx", "xls", "csv"}) {
        SCOPED_TRACE(suffix);
        auto s = open();
        dialogs.clear();
        shown.clear();
        // Both Yes: items without stock are imported too, so only unknown codes reach the log.
        dialogs.answer({Answer::Yes, Answer::Yes});
        const auto out = run(*s, fixture(QStringLiteral("pedido.") + QLatin1String(suffix)));
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        // Seven data rows count as products, the hidden row among them, and five of them import.
        EXPECT_EQ(dialogs.texts().value(0), u"Foram encontrados 7 produtos.\rConfirma a importação?");
        EXPECT_EQ(f.rows(QStringLiteral("SELECT CD_PROD, QTDE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1' ORDER BY CD_PROD")
                             .arg(s->orderKey())),
                  (QStringList{QStringLiteral("1001|3"), QStringLiteral("1002|2"), QStringLiteral("1004|4"),
                               QStringLiteral("1005|1000"), QStringLiteral("1006|12")}));
        // The box code and the cell of two lines: not found, each on one line of the log.
        EXPECT_EQ(log(), QByteArray("Cd.Barra: 17891234567892; Motivo: Produto n\xe3o cadastrado com o c\xf3"
                                    "digo de barras informado; Linha: 6\r\n"
                                    "Cd.Barra: 7890000000000 123; Motivo: Produto n\xe3o cadastrado com o c\xf3"
                                    "digo de barras informado; Linha: 8\r\n"));
        // The two unknown codes are the two lines the log shows above; the line break in the cell
        // became a space, so the log keeps one line per row.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(u"Importação concluída.\rTotal de produtos inseridos no pedido: 5 de 7\r"))
            << shown[0].text.toStdString();
        s->close();
    }
}

TEST_F(SheetImportTest, AQuantityThatShowsNoWholeNumberStopsTheImportAtItsRow)
{
    // A date in the quantity column, or a row left empty: the rows before it stay imported, the
    // error names the row's barcode, no log is written and no result shown.
    const struct { const char* file; const char* barcode; const char* quantity; } cases[] = {
        {"quantidade-data", "7896919404328", "04/03/2024"},
        {"linha-vazia", "", ""},
    };
    // Each case runs in every format. The quantity error is the third dialog, after the
    // confirmation and the stock question, and it stops the import there.
    for (const auto& c : cases) {
        for (const char* suffix : {"xlsx", "xls", "csv"}) {
            const QString name = QLatin1String(c.file) + u'.' + QLatin1String(suffix);
            SCOPED_TRACE(name.toStdString());
            auto s = open();
            dialogs.clear();
            shown.clear();
            dialogs.answer({Answer::Yes, Answer::Yes});
            const auto out = run(*s, fixture(name));
            EXPECT_EQ(dialogs.texts(),
                      (QStringList{QStringLiteral("Foram encontrados 3 produtos.\rConfirma a importação?"),
                                   QStringLiteral("Importar itens sem estoque?"),
                                   QStringLiteral("Erro na importação de itens da planilha(%1)\rCodigo de barras: %2\r"
                                                  "Descrição: \rA quantidade da linha 3 (\"%3\") não é um número inteiro.")
                                       .arg(name, QLatin1String(c.barcode), QLatin1String(c.quantity))}));
            EXPECT_EQ(dialogs.messages().value(2).caption, u"Falha na importação");
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_FALSE(QFile::exists(logPath()));
            // The row before the error stays imported with its normal price and discount, even
            // though the import stopped.
            EXPECT_EQ(items(s->orderKey()), QStringList{QStringLiteral("1001|2|218,21|4,84|1|UN|-1")});
            EXPECT_EQ(out.imported, 1);
            s->close();
        }
    }
}

// A cell of megabytes is quoted by its start: in the message that stops the import and in the
// log of the rows left out (which the user opens from the result), so neither hangs the window.
TEST_F(SheetImportTest, AHugeCellIsQuotedByItsStartInTheMessageAndTheLog)
{
    // Eight mebi-characters of one digit, far beyond what a message box or log line should carry.
    const QString huge(8 * 1024 * 1024, u'7');
    // The expected quote: the first QuotedLength characters and an ellipsis.
    const QString quoted = QString(platform::os::QuotedLength, u'7') + QStringLiteral("…");
    const auto sheet = [](const Rows& body) { return Rows{{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}} + body; };
    // In this sheet the huge text is a quantity, so the import stops on it; in the next sheet it
    // is a barcode, so it only reaches the log.
    writeCsv(dir.filePath("quantidade.csv"), sheet({{text(p1001), number(1)}, {text(p1002), text(huge)}}));
    writeCsv(dir.filePath("codigo.csv"), sheet({{text(p1001), number(1)}, {text(huge), number(2)}}));

    auto s = open();
    dialogs.answer({Answer::Yes, Answer::Yes});
    run(*s, dir.filePath("quantidade.csv"));
    // Confirmation, stock question and the quantity error; the error quotes the cell, shortened.
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_EQ(dialogs.texts()[2], QStringLiteral("Erro na importação de itens da planilha(quantidade.csv)\rCodigo de barras: %1\r"
                                                 "Descrição: \rA quantidade da linha 3 (\"%2\") não é um número inteiro.")
                                      .arg(p1002, quoted));
    s->close();

    s = open();
    dialogs.clear();
    dialogs.answer({Answer::Yes, Answer::Yes});
    run(*s, dir.filePath("codigo.csv"));
    // The log line holds the same shortened code: QuotedLength digits and the ellipsis in the
    // log's code page.
    EXPECT_EQ(log(), "Cd.Barra: " + QByteArray(platform::os::QuotedLength, '7') + "\x85; Motivo: Produto n\xe3o cadastrado com o c\xf3"
                     "digo de barras informado; Linha: 3\r\n");
    s->close();
}

TEST_F(SheetImportTest, WholeImportsFailedImportsAndRefusedSheets)
{
    const QList<QList<Cell>> header = {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}};
    auto sheet = [&](const QList<QList<Cell>>& body) { return header + body; };

    // Every row imported: an old log is deleted and the dialog offers no choices.
    {
        // An old log is placed first, to show that an import leaving no row out deletes it.
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("antigo\r\n");
        old.close();
        auto s = open();
        writeXlsx(dir.filePath("todos.xlsx"), sheet({{text(p1001), number(1)}, {text(p1003), number(2)}}));
        dialogs.answer({Answer::Yes, Answer::Yes});  // items without stock imported too
        const auto out = run(*s, dir.filePath("todos.xlsx"));
        // Both rows import, p1003 included, because the second answer accepts items without stock.
        EXPECT_EQ(out.imported, 2);
        EXPECT_FALSE(QFile::exists(logPath()));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, u"Importação concluída.\rTotal de produtos inseridos no pedido: 2 de 2");
        EXPECT_FALSE(shown[0].withChoices);
        // No choices were offered, so the hook returned -1 and the session keeps it.
        EXPECT_EQ(s->ResultChoice, -1);
        EXPECT_TRUE(opened.isEmpty());

        // Nothing imported (both already in the order): the warning names the log and "Abrir arquivo" opens it.
        shown.clear();
        dialogs.answer({Answer::Yes, Answer::Yes});
        // The same sheet again: both products now exist in the order. Choice 2 opens the log file
        // itself.
        const auto again = run(*s, dir.filePath("todos.xlsx"), 2);
        EXPECT_EQ(again.imported, 0);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QStringLiteral("Nenhum produto foi inserido!\rArquivo de log \"%1\" foi gerado.")
                                     .arg(QDir::toNativeSeparators(logPath())));
        EXPECT_TRUE(shown[0].warning);
        EXPECT_TRUE(shown[0].withChoices);
        EXPECT_EQ(opened, QStringList{QStringLiteral("arquivo:") + logPath()});
        // Both rows are logged as already in the order, and the order still has just its two
        // items.
        EXPECT_EQ(log().count("Produto j\xe1 existe no pedido"), 2) << log().toStdString();
        EXPECT_EQ(items(s->orderKey()).size(), 2);
        s->close();
    }

    // Sheets refused before anything is asked or written.
    const QString missing = QStringLiteral("Não foram detectadas todas as colunas obrigatórias para a importação da "
                                           "planilha.\rFavor verificar a nomenclatura correta.\rColunas obrigatórias:\r"
                                           "\"codbarras\"\r\"qtde\"");
    // "Codbarras" with a capital letter is not taken as the required title, so this sheet is
    // refused as missing a column.
    writeXlsx(dir.filePath("titulo.xlsx"), {{text(QStringLiteral("Codbarras")), text(QStringLiteral("qtde"))},
                                            {text(p1001), number(1)}});
    // Only the header and two empty rows: no item to import.
    writeXls(dir.filePath("vazia.xls"), sheet({{}, {}}));
    auto tooFar = xlsxParts(sheet({{text(p1001), number(1)}}));
    // Adds a row one past the 1048576-row limit to the last part of the zip, the one the workbook
    // part is replaced in below.
    tooFar.last().second.replace("</sheetData>", "<row r=\"1048577\"><c r=\"B1048577\"><v>1</v></c></row></sheetData>");
    writeZip(dir.filePath("enorme.xlsx"), tooFar);
    writeCsv(dir.filePath("lista.csv"), sheet({{text(p1001), number(1)}}));
    auto noWorksheet = xlsxParts(sheet({{text(p1001), number(1)}}));
    // A workbook that lists no sheets at all: refused with the one-tab message.
    noWorksheet[2].second = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>";
    writeZip(dir.filePath("graficos.xlsx"), noWorksheet);
    // nada.xlsx is never written, so its message carries the reader's "does not exist" reason with
    // the full path.
    const struct { const char* file; QString message; } refused[] = {
        {"titulo.xlsx", missing},
        {"graficos.xlsx", QStringLiteral("Planilha deve conter apenas 1 aba \rcontendo as colunas obrigatórias:\r"
                                         "\"codbarras\"\r\"qtde\"")},
        {"vazia.xls", QStringLiteral("Planilha deve conter pelo menos 1 item!")},
        {"enorme.xlsx", QStringLiteral("Erro na importação de itens da planilha(enorme.xlsx)\rDescrição: \r"
                                       "A planilha passa do limite de 1048576 linhas.")},
        {"nada.xlsx", QStringLiteral("Erro na importação de itens da planilha(nada.xlsx)\rDescrição: \r"
                                     "Não foi possível ler a planilha: o arquivo %1 não existe.").arg(dir.filePath("nada.xlsx"))},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        auto s = open();
        dialogs.clear();
        shown.clear();
        const auto out = run(*s, dir.filePath(QLatin1String(c.file)));
        // Each refusal comes before the confirmation: one error dialog, with no result dialog and
        // no items.
        EXPECT_FALSE(out.confirmed);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.messages().value(0).caption, u"Falha na importação");
        EXPECT_EQ(dialogs.messages().value(0).icon, platform::ui::Icon::Error);
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_TRUE(items(s->orderKey()).isEmpty());
        s->close();
    }

    // "No" to the confirmation: nothing written, no wait panel.
    auto s = open();
    dialogs.clear();
    dialogs.answer(Answer::No);
    wait.hide();
    const auto out = run(*s, dir.filePath("lista.csv"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Foram encontrados 1 produtos.\rConfirma a importação?")});
    EXPECT_TRUE(items(s->orderKey()).isEmpty());
    EXPECT_EQ(out.imported, 0);
    s->close();
}

TEST_F(SheetImportTest, AFailingWriteIsShownOnceKeepsTheItemsBeforeItAndWritesNoLog)
{
    f.exec("CREATE EXCEPTION E_ITEM_TESTE 'item recusado'");
    // The trigger refuses product 1002 on insert, so the second row fails after the first is
    // written.
    f.exec("CREATE TRIGGER T_ITEM_TESTE FOR PEDIDO_ITEM BEFORE INSERT AS BEGIN "
           "IF (NEW.CD_PROD = 1002) THEN EXCEPTION E_ITEM_TESTE; END");
    auto s = open();
    writeXlsx(dir.filePath("falha.xlsx"), {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))},
                                           {text(p1001), number(5)}, {text(p1002), number(1)}, {text(unknown), number(1)}});
    dialogs.answer({Answer::Yes, Answer::Yes});
    const auto out = run(*s, dir.filePath("falha.xlsx"));
    EXPECT_TRUE(out.error.contains(u"item recusado")) << out.error.toStdString();
    // Confirmation, stock question and the write error. This message has no barcode line, unlike
    // the failing query below.
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_TRUE(dialogs.texts()[2].startsWith(u"Erro na importação de itens da planilha(falha.xlsx)\rDescrição: \r"))
        << dialogs.texts()[2].toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
    // Rolling back the open work still leaves 1001, so the import committed it before the failure.
    f.sessao().rollbackRetaining();
    EXPECT_EQ(items(s->orderKey()), QStringList{QStringLiteral("1001|5|218,21|4,84|1|UN|-1")});
    s->close();
}

TEST_F(SheetImportTest, BarcodesTheDatabaseCannotHoldAreNotRegisteredAndTheRowsAroundThemImported)
{
    // codigo-estranho: two good rows, then 漢字, ✓ and an emoji as barcodes, then one more good row.
    for (const char* suffix : {"xlsx", "xls", "csv"}) {
        SCOPED_TRACE(suffix);
        auto s = open();
        dialogs.clear();
        shown.clear();
        dialogs.answer({Answer::Yes, Answer::Yes});
        // Six data rows: two good, three with characters the database cannot hold as a barcode,
        // one good. Only two dialogs appear, so these rows are logged rather than stopping the
        // import.
        const auto out = run(*s, fixture(QStringLiteral("codigo-estranho.") + QLatin1String(suffix)));
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(u'\n').toStdString();
        // The last good row, after the odd codes, is still imported, with the 12-unit tier.
        EXPECT_EQ(items(s->orderKey()), (QStringList{QStringLiteral("1001|2|218,21|4,84|1|UN|-1"),
                                                     QStringLiteral("1002|1|138,01|1,69|1|UN|-1"),
                                                     QStringLiteral("1006|12|171,8|5,32|1|UN|-1")}));
        // The log is in the system's code page: what it lacks is written "?".
        EXPECT_EQ(log(), QByteArray("Cd.Barra: ??; Motivo: Produto n\xe3o cadastrado com o c\xf3" "digo de barras informado; Linha: 4\r\n"
                                    "Cd.Barra: ?; Motivo: Produto n\xe3o cadastrado com o c\xf3" "digo de barras informado; Linha: 5\r\n"
                                    "Cd.Barra: ?; Motivo: Produto n\xe3o cadastrado com o c\xf3" "digo de barras informado; Linha: 6\r\n"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(u"Importação concluída.\rTotal de produtos inseridos no pedido: 3 de 6\r"))
            << shown[0].text.toStdString();
        s->close();
    }
}

TEST_F(SheetImportTest, AFailingQueryStopsTheImportAndKeepsTheRowsTakenBeforeIt)
{
    // The tier query fails for the second row's product.
    f.exec("CREATE EXCEPTION E_FAIXA_TESTE 'faixa ilegivel'");
    // Replaces the tier procedure: it raises for product 1002 and returns no rows for the products
    // of this sheet, so 1001 takes its standard discount.
    f.exec("CREATE OR ALTER PROCEDURE SP_QT_DESC_PROGRESS (P_COD_PROD INTEGER, P_COD_COND INTEGER, P_COD_CLI INTEGER, "
           "P_COD_EMPRESA INTEGER, P_PRAZO INTEGER) RETURNS (QT INTEGER, DESCONTO NUMERIC(9,4), ORIGEMDESCONTO VARCHAR(1), "
           "ST NUMERIC(18,4)) AS BEGIN IF (P_COD_PROD = 1002) THEN EXCEPTION E_FAIXA_TESTE; IF (P_COD_PROD < 0) THEN SUSPEND; END");
    auto s = open();
    writeXlsx(dir.filePath("faixa.xlsx"), {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))},
                                           {text(p1001), number(5)}, {text(p1002), number(1)}, {text(p1006), number(1)}});
    dialogs.answer({Answer::Yes, Answer::Yes});
    const auto out = run(*s, dir.filePath("faixa.xlsx"));
    EXPECT_TRUE(out.error.contains(u"faixa ilegivel")) << out.error.toStdString();
    ASSERT_EQ(dialogs.texts().size(), 3);
    // Unlike a failing write, a failing query names the barcode of the row it stopped on.
    EXPECT_TRUE(dialogs.texts()[2].startsWith(u"Erro na importação de itens da planilha(faixa.xlsx)\rCodigo de barras: "
                                              "7896919404328\rDescrição: \r"))
        << dialogs.texts()[2].toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
    // Only the first row counts as imported; the third row is never reached.
    EXPECT_EQ(out.imported, 1);
    f.sessao().rollbackRetaining();
    EXPECT_EQ(items(s->orderKey()), QStringList{QStringLiteral("1001|5|218,21|4,84|1|UN|-1")});
    s->close();
}

TEST_F(SheetImportTest, ALogThatCannotBeWrittenIsAWarningAfterTheResultAndTheRowsStayImported)
{
    // Where the log goes stands a folder: the log cannot be written, as on a full disk.
    ASSERT_TRUE(QDir(f.folder().path()).mkdir(QStringLiteral("InconsistenciaPlanilha.log")));
    // The lines counted as Portuguese counts them, and the system's reason in Portuguese alone.
    const struct { const char* name; QList<QList<Cell>> rows; int imported; QString result; bool warning; const char* lines; } cases[] = {
        {"some imported", {{text(p1001), number(1)}, {text(unknown), number(1)}}, 1,
         QStringLiteral("Importação concluída.\rTotal de produtos inseridos no pedido: 1 de 2"), false, "a 1 linha não importada"},
        {"none imported", {{text(unknown), number(1)}}, 0, QStringLiteral("Nenhum produto foi inserido!"), true,
         "a 1 linha não importada"},
        {"two refused", {{text(unknown), number(1)}, {text(QStringLiteral("7890000000001")), number(2)}}, 0,
         QStringLiteral("Nenhum produto foi inserido!"), true, "as 2 linhas não importadas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = open();
        dialogs.clear();
        shown.clear();
        writeXlsx(dir.filePath("cheio.xlsx"), QList<QList<Cell>>{{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}} + c.rows);
        dialogs.answer({Answer::Yes, Answer::Yes});
        // Choice 1 is offered to the hook, but the result offers no choices, so nothing opens.
        const auto out = run(*s, dir.filePath("cheio.xlsx"), 1);
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.imported, c.imported);
        EXPECT_EQ(items(s->orderKey()).size(), c.imported);
        // The result as it is, naming no log and offering none.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, c.result);
        EXPECT_EQ(shown[0].warning, c.warning);
        EXPECT_FALSE(shown[0].withChoices);
        EXPECT_TRUE(opened.isEmpty());
        // Then the log on its own, with the reason.
        ASSERT_EQ(dialogs.texts().size(), 3) << dialogs.texts().join(u'\n').toStdString();
        // The warning comes after the result dialog, as the third message, and gives the system's
        // reason for the failed write.
        EXPECT_EQ(dialogs.texts()[2],
                  QStringLiteral("O arquivo de log \"%1\" com %2 não pôde ser gravado.\r"
                                 "Há uma pasta com o nome do arquivo a gravar. Renomeie ou remova essa pasta e tente de novo.")
                      .arg(QDir::toNativeSeparators(logPath()), QString::fromUtf8(c.lines)));
        EXPECT_EQ(dialogs.messages()[2].icon, platform::ui::Icon::Warning);
        EXPECT_EQ(dialogs.messages()[2].caption, u"Importação");
        s->close();
    }
}

TEST_F(SheetImportTest, EncipheredPricesAreWrittenAsTextsAndReadBackPlain)
{
    const core::PriceCipher cipher = testing_support::shippedPriceCipher();
    auto s = open(QStringLiteral("TAB1"));
    // A title twice: the rightmost column counts.
    writeCsv(dir.filePath("cifrado.csv"),
             {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde")), text(QStringLiteral("codbarras"))},
              {text(unknown), number(24), text(p1006)}});
    dialogs.answer({Answer::Yes, Answer::Yes});
    const auto out = run(*s, dir.filePath("cifrado.csv"), 0, &cipher);
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(items(s->orderKey()), QStringList{QStringLiteral("1006|24|171,8|7,81|1|UN|-1")});
    const QStringList raw = f.rows(QStringLiteral("SELECT PRECO, DESCONTO, CPRECO FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'")
                                       .arg(s->orderKey()));
    ASSERT_EQ(raw.size(), 1);
    // With enciphering on, the plain PRECO and DESCONTO columns are 0 and the price lives only in
    // the text column.
    EXPECT_TRUE(raw[0].startsWith(u"0|0|"));
    // The stored text deciphers to the padded form with two decimals, while the item query reads
    // it back as 171,8.
    EXPECT_EQ(cipher.decipherPriceText(raw[0].section(u'|', 2, 2), core::DecipherMode::WholeText).value(), u"0171,80");
    s->close();
}

} // namespace
