/*
 * Tests the other program's dictionary, price and inconsistency files against golden fixture
 * files. Each test uses use() to point the CONFIG and PROGRAMAS rows of a demo order database at a
 * temporary folder, then builds a DictionaryFiles for a fixed day and calls one writer. It checks
 * the returned DictionaryOutcome's kind and message, the bytes written and the files left in the
 * folder. DictionaryMenu is checked through the scripted dialogs it raises, and priceLine is
 * checked on its own as a static function.
 */
#include "exchange/otherprogram/DictionaryFiles.h"
#include "exchange/otherprogram/DictionaryMenu.h"

#include "orders/DemoOrderFolder.h"
#include "platform/db/Statement.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using exchange::DictionaryFiles;
using exchange::DictionaryOutcome;
using Kind = DictionaryOutcome::Kind;

namespace {

// A fixed day keeps the date stamp that priceLine adds to each price line, and with it the golden
// price file, the same on every run.
const QDate Today(2024, 3, 20);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker text rather than as empty bytes, so a missing
    // output can never match an empty fixture.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString goldenPath(const char* name)
{
    return testing_support::fixturePath(QStringLiteral("otherprogram/") + QLatin1String(name));
}

QByteArray golden(const char* name)
{
    return readAll(goldenPath(name));
}

// Compares with a file of tests/fixtures/otherprogram; TESSORA_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const QByteArray& actual, const char* name)
{
    // With the variable set, the fixture is overwritten with the actual bytes before the
    // comparison, so that comparison passes and the new fixture can be inspected. Without it, the
    // comparison is the only effect.
    if (qEnvironmentVariableIsSet("TESSORA_UPDATE_GOLDEN")) {
        QFile out(goldenPath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    EXPECT_TRUE(golden(name) == actual) << "differs from " << goldenPath(name).toStdString();
}

// The demo load with the given program in use and its dictionary folder in a fresh temporary folder.
class DictionaryFilesTest : public ::testing::Test
{
protected:
    // Row 1 of CONFIG selects the program. That program's PROGRAMAS row gets the folder and file
    // name. commitRetaining commits both on the shared session before any writer is built.
    void use(int programa, const QString& dictionaryFolder, const QString& arqDiciona = QStringLiteral("DICIONARIO.TXT"))
    {
        m_demo.exec(QStringLiteral("UPDATE CONFIG SET PROGRAMA = %1 WHERE ID_CONFIG = 1").arg(programa));
        platform::db::Statement update(m_demo.db(), m_demo.sessao(),
                                       QStringLiteral("UPDATE PROGRAMAS SET DIRDICIONA = :D, ARQDICIONA = :A WHERE CODIGO = :C"));
        update.param(QStringLiteral("D")).setString(dictionaryFolder);
        update.param(QStringLiteral("A")).setString(arqDiciona);
        update.param(QStringLiteral("C")).setInteger(programa);
        update.execute();
        m_demo.sessao().commitRetaining();
    }
    QString folder() const { return m_out.path(); }
    QString out(const char* name) const { return m_out.filePath(QLatin1String(name)); }
    // A new writer for each action, so each call in a test starts from a fresh object on the same
    // session and day.
    DictionaryFiles files() { return DictionaryFiles(m_demo.db(), m_demo.sessao(), Today); }

    DemoOrderFolder m_demo;
    QTemporaryDir m_out;
};

TEST_F(DictionaryFilesTest, StandardDictionaryAndPricesMatchTheGoldenFiles)
{
    // The folder is stored with a trailing backslash here; the next test stores it without one,
    // and both must resolve to the same files.
    use(2, folder() + u'\\');
    const DictionaryOutcome outcome = files().WriteDictionaryFiles(true);
    ASSERT_EQ(outcome.kind, Kind::Written) << outcome.message.toStdString();
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO.TXT");
    expectGolden(readAll(out("PRECOS_012_1.TXT")), "PRECOS_012_1.TXT");
    EXPECT_EQ(outcome.message, QStringLiteral("Arquivo(s): \r- DICIONARIO.TXT; \r- PRECOS_012_1.TXT; \rgerado(s) em \"%1\".")
                                   .arg(folder()));
    // Only the two files: no temporary name is left behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Quiet when not asked to speak.
    EXPECT_TRUE(files().WriteDictionaryFiles(false).message.isEmpty());
}

TEST_F(DictionaryFilesTest, LundakGetsItsOwnNamesAndAFolderWithoutFinalSeparatorWorks)
{
    // Program 3 gives its files other lower-case names but the same content: the dictionary goes
    // to precos_154_2.txt and the prices to precos_154_1.txt, both compared with the standard
    // fixtures.
    use(3, folder());
    const DictionaryOutcome outcome = files().WriteDictionaryFiles(true);
    ASSERT_EQ(outcome.kind, Kind::Written) << outcome.message.toStdString();
    expectGolden(readAll(out("precos_154_2.txt")), "DICIONARIO.TXT");
    expectGolden(readAll(out("precos_154_1.txt")), "PRECOS_012_1.TXT");
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("- precos_154_2.txt; \r- precos_154_1.txt;")));
}

TEST_F(DictionaryFilesTest, OtherDictionariesAndInconsistenciesMatchTheGoldenFiles)
{
    use(2, folder() + u'\\');
    DictionaryOutcome outcome = files().writeDictionary2();
    ASSERT_EQ(outcome.kind, Kind::Written) << outcome.message.toStdString();
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO2.TXT");
    expectGolden(readAll(out("PRECOS_012_1.TXT")), "PRECOS_012_1.TXT");
    EXPECT_EQ(outcome.message, QStringLiteral("Arquivo DICIONARIO.TXT gerado em %1.").arg(folder()));

    // Packaging UN has its own fixture, while CX below gives the same bytes as dictionary 2.
    outcome = files().writeDictionary3(QStringLiteral("UN"));
    ASSERT_EQ(outcome.kind, Kind::Written);
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO3_UN.TXT");
    outcome = files().writeDictionary3(QStringLiteral("CX"));
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO2.TXT");
    outcome = files().writeDictionary4();
    ASSERT_EQ(outcome.kind, Kind::Written);
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO4.TXT");
    EXPECT_EQ(outcome.message, QStringLiteral("Arquivo DICIONARIO.TXT gerado em %1").arg(folder()));

    // The demo load has no faulty product: say so and write nothing.
    outcome = files().writeInconsistency();
    // With nothing faulty, the outcome is Nothing with a message, and no file is created.
    EXPECT_EQ(outcome.kind, Kind::Nothing);
    EXPECT_EQ(outcome.message, QStringLiteral("Não existe inconsistência"));
    EXPECT_FALSE(QFile::exists(out("INCOSISTENCIA.TXT")));

    // One product loses its EAN13 and another gets a three-character one, so the check has faulty
    // products to write.
    m_demo.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = NULL WHERE COD_PROD = (SELECT MIN(COD_PROD) FROM PRODUTO)"));
    m_demo.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = '123' WHERE COD_PROD = (SELECT MAX(COD_PROD) FROM PRODUTO)"));
    outcome = files().writeInconsistency();
    ASSERT_EQ(outcome.kind, Kind::Written) << outcome.message.toStdString();
    expectGolden(readAll(out("INCOSISTENCIA.TXT")), "INCOSISTENCIA.TXT");
    // This message adds a backslash after the folder, unlike the dictionary 2 and 4 messages,
    // which quote the folder as given.
    EXPECT_EQ(outcome.message, QStringLiteral("Arquivo INCOSISTENCIA.TXT gerado em %1\\").arg(folder()));
}

TEST_F(DictionaryFilesTest, NoDictionaryLineWritesNothingAndSaysNothing)
{
    use(2, folder() + u'\\');
    // With no product carrying an EAN13 there is no dictionary line. Even when asked to speak, the
    // action gives Nothing with an empty message and creates no file.
    m_demo.exec(QStringLiteral("UPDATE PRODUTO SET EAN13 = NULL"));
    const DictionaryOutcome outcome = files().WriteDictionaryFiles(true);
    EXPECT_EQ(outcome.kind, Kind::Nothing);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DictionaryFilesTest, MissingFolderGivesTheActionsMessage)
{
    // A subfolder that was never created. Each action fills the shared template with its own kind
    // of file.
    use(2, folder() + QStringLiteral("/naoexiste\\"));
    struct Case { DictionaryOutcome outcome; const char* what; };
    // The four outcomes are computed in initializer order before any check runs.
    const Case cases[] = {{files().WriteDictionaryFiles(true), "do dicionário padrão"},
                          {files().writeDictionary2(), "do dicionário 2"},
                          {files().writeDictionary4(), "do dicionário"},
                          {files().writeInconsistency(), "de inconsistência"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.outcome.kind, Kind::NoFolder);
        EXPECT_TRUE(c.outcome.isError());
        EXPECT_EQ(c.outcome.message,
                  QStringLiteral("Diretório para geração %1 não existe.\rVá em \"Configuração\", e verifique se o diretório "
                                 "está correto,\rou se existe a pasta no diretório cadastrado.")
                      .arg(QString::fromUtf8(c.what)));
    }
}

TEST_F(DictionaryFilesTest, ADictionaryNameThatLeavesTheFolderIsRefused)
{
    QDir(folder()).mkpath(QStringLiteral("dic"));
    // A relative name that climbs out, with either separator, and an absolute path are each
    // refused with Failed. The message names the file, and nothing appears in the dictionary
    // folder or its parent.
    for (const QString& name : {QStringLiteral("..\\FORA.TXT"), QStringLiteral("../FORA.TXT"), QStringLiteral("/tmp/FORA.TXT")}) {
        use(2, folder() + QStringLiteral("/dic\\"), name);
        const DictionaryOutcome outcome = files().writeDictionary2();
        EXPECT_EQ(outcome.kind, Kind::Failed) << name.toStdString();
        EXPECT_TRUE(outcome.message.contains(name));
        EXPECT_FALSE(QFile::exists(out("FORA.TXT")));
        EXPECT_TRUE(QDir(folder() + QStringLiteral("/dic")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(DictionaryFilesTest, AFileThatCannotBeWrittenIsReported)
{
    use(2, folder() + u'\\');
    // A folder in the dictionary file's place: the rename over it fails (even for root).
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("DICIONARIO.TXT/ocupado")));
    const DictionaryOutcome outcome = files().WriteDictionaryFiles(true);
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_TRUE(outcome.isError());
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Não foi possível gerar o arquivo.\r"))) << outcome.message.toStdString();
    // The folder that blocks the file is left in place with its content.
    EXPECT_TRUE(QDir(out("DICIONARIO.TXT")).exists(QStringLiteral("ocupado")));
    // Nothing else written, no temporary file left.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(DictionaryFilesTest, PriceFileGoesToThePriceFolder)
{
    use(2, folder() + u'\\');
    QDir(folder()).mkpath(QStringLiteral("precos"));
    // DIRPRECO is a setting separate from the dictionary folder, and writePriceFile writes
    // PRECOS.TXT there.
    platform::db::Statement update(m_demo.db(), m_demo.sessao(),
                                   QStringLiteral("UPDATE PROGRAMAS SET DIRPRECO = :D WHERE CODIGO = 2"));
    update.param(QStringLiteral("D")).setString(folder() + QStringLiteral("/precos"));
    update.execute();
    m_demo.sessao().commitRetaining();
    const DictionaryOutcome outcome = files().writePriceFile();
    ASSERT_EQ(outcome.kind, Kind::Written) << outcome.message.toStdString();
    // The raw price lines, undated.
    QByteArray expected;
    // Cutting each golden line to 30 characters drops what priceLine appends after the price text,
    // leaving the undated lines, each ended with CRLF.
    for (const QByteArray& line : golden("PRECOS_012_1.TXT").split('\n'))
        if (!line.isEmpty())
            expected += line.left(30) + "\r\n";
    EXPECT_EQ(readAll(folder() + QStringLiteral("/precos/PRECOS.TXT")), expected);
}

TEST_F(DictionaryFilesTest, MenuShowsWhatCameOfEachAction)
{
    using namespace platform::ui;
    use(2, folder() + u'\\');
    ScriptedDialogs dialogs;
    exchange::DictionaryMenu menu(m_demo.db(), m_demo.sessao());

    menu.writeDictionary1();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).caption, QStringLiteral("Informação"));
    EXPECT_EQ(dialogs.messages().at(0).icon, Icon::Information);
    EXPECT_TRUE(dialogs.messages().at(0).text.startsWith(QStringLiteral("Arquivo(s): \r- DICIONARIO.TXT;")));

    // First button: per unit.
    dialogs.clear();
    // The scripted Yes stands for the first button, Unidade, so the per-unit file is written. The
    // Cancel below gives the same file as dictionary 2.
    dialogs.answer(Answer::Yes);
    menu.writeDictionary3();
    ASSERT_EQ(dialogs.buttonDialogs().size(), 1);
    EXPECT_EQ(dialogs.buttonDialogs().at(0).text, QStringLiteral("Informe a embalagem à ser utilizada:"));
    EXPECT_EQ(dialogs.buttonDialogs().at(0).buttonCaptions, (QStringList{QStringLiteral("&Unidade"), QStringLiteral("&Caixa")}));
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO3_UN.TXT");
    dialogs.answer(Answer::Cancel);
    menu.writeDictionary3();
    expectGolden(readAll(out("DICIONARIO.TXT")), "DICIONARIO2.TXT");

    // A folder that is gone: an error on top of everything.
    dialogs.clear();
    // Removing the temporary folder makes the next action meet a missing folder, which the menu
    // shows as a top-most error.
    ASSERT_TRUE(m_out.remove());
    menu.writeInconsistencyFile();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).caption, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.messages().at(0).icon, Icon::Error);
    EXPECT_TRUE(dialogs.messages().at(0).topMost);
}

TEST(DictionaryPriceLine, TakesThirtyCharactersAndTheDate)
{
    struct Case { QString line; QString expected; };
    // priceLine keeps at most 30 characters of the line and then appends the day as DDMMYY
    // followed by M. A 40-character line keeps 30, and an empty line gives only the stamp.
    const Case cases[] = {
        {QStringLiteral("0123456789"), QStringLiteral("0123456789200324M")},
        {QString(40, u'x'), QString(30, u'x') + QStringLiteral("200324M")},
        {QString(), QStringLiteral("200324M")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictionaryFiles::priceLine(c.line, Today), c.expected);
    // A single-digit day and month are zero-padded in the stamp.
    EXPECT_EQ(DictionaryFiles::priceLine(QStringLiteral("A"), QDate(2009, 1, 5)), QStringLiteral("A050109M"));
}

} // namespace
