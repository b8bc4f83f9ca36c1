/*
 * Drives the whole start sequence of MainWindowCreation in a temporary program folder.
 * ScriptedDialogs captures every message the start would show, so a test can require silence or an
 * exact text. Each test first prepares the folder: shipped files, startedOnce for a folder already
 * through one start, an edited db.XML, an ALTER.CFG one-shot script, a damaged database, or
 * settings with other contents or permissions. It then calls run and inspects the result through
 * database(), directives(), priceCipher() and the folder. When a test makes several starts, scoped
 * blocks end each MainWindowCreation before the next is made. The helpers in the middle read
 * transaction and attachment numbers and RDB$RECORD_VERSION to tell which catalogue rows a later
 * start wrote.
 */
#include "core/startsteps/MainWindowCreation.h"

#include "core/startsteps/MainCaption.h"

#include "platform/db/Statement.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/LogCapture.h"
#include "support/StartedFolder.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

using core::MainWindowCreation;
using testing_support::TempProgramFolder;

namespace {

// A first start with only the shipped db.XML and settings.conf, plus the conversion library copied
// in as Convert.so. It must build everything without showing a single dialog.
TEST(MainWindowCreationTest, FirstStartCreatesTheDatabaseAndEverythingElseQuietly)
{
    TempProgramFolder folder;
    folder.ship(QStringLiteral("db.XML"));
    folder.ship(QStringLiteral("settings.conf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_CONVERT_LIBRARY), folder.file(QStringLiteral("Convert.so"))));
    platform::ui::ScriptedDialogs dialogs;
    {
        MainWindowCreation creation;
        ASSERT_TRUE(creation.run());
        EXPECT_TRUE(creation.convertDll().isLoaded());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();

        EXPECT_TRUE(creation.database().db().isOpen());
        EXPECT_TRUE(creation.database().Sessao().isActive());
        platform::db::Statement count(creation.database().db(), creation.database().Sessao(),
                                      QStringLiteral("SELECT COUNT(*) FROM PARAM_PE"));
        count.execute();
        // PARAM_PE exists after the first start but holds no row.
        EXPECT_EQ(count.field(0).asInteger(), 0);

        // With PARAM_PE empty, the directives carry these defaults, and CPT is the text "NULL"
        // rather than an empty value.
        EXPECT_EQ(creation.directives().COR_TELA_PRINCIPAL, QStringLiteral("$C0DCC0"));
        EXPECT_EQ(creation.directives().CPT, QStringLiteral("NULL"));
        EXPECT_TRUE(creation.priceCipher().has_value());
        // The page takes the directive's colour without the "$", as IndiceEmptyPage::htmlColour
        // produces it.
        EXPECT_TRUE(folder.read(QStringLiteral("TEMPLATES/indice_empty.htm")).contains("background-color: #C0DCC0 "));
        EXPECT_TRUE(folder.exists(QStringLiteral("Diagnostico.txt")));
        // The crash marker stays armed for as long as the creation object lives.
        EXPECT_TRUE(folder.exists(QStringLiteral("APPLICATION.LOC")));
    }
    // A second start finds everything in place.
    MainWindowCreation again;
    EXPECT_TRUE(again.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

TEST(MainWindowCreationTest, AOneShotScriptRunsAtTheNextStartAndTheCaptionNamesDistributorAndUser)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    {
        MainWindowCreation first;
        ASSERT_TRUE(first.run());
        core::Database& d = first.database();
        // Before the script, PARAM_PE has no row, so the caption shows only blanks after the
        // version.
        EXPECT_EQ(core::MainCaption::text(QStringLiteral("1.0.0.0."), core::MainCaption::readUser(d.db(), d.Sessao())),
                  QStringLiteral("Tessora - Versão 1.0.0.0.  ->    ->  Usuário:  - "));
    }
    // A version package delivers a script for the existing database; it commits in the middle.
    folder.write(QStringLiteral("ALTER.CFG"),
                 "INSERT INTO PARAM_PE (USUARIO, NOME_USUARIO, NM_DISTRIB) VALUES ('0042', 'JO\xc3\x83O', 'DISTRIBUIDORA')^\r\n"
                 "COMMIT^\r\n"
                 "UPDATE PARAM_PE SET COR_TELA_PRINCIPAL = '$FFFFFF'^\r\n");
    // The script is waiting in the folder when this start begins. Its statements are split on "^"
    // followed by CRLF, and a COMMIT in the middle ends the first part.
    MainWindowCreation next;
    ASSERT_TRUE(next.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    // The script is consumed. No ALTER.CFG.* file is left behind either, such as the .log file
    // read in a later test.
    EXPECT_FALSE(folder.exists(QStringLiteral("ALTER.CFG")));
    EXPECT_TRUE(platform::os::Paths::list(folder.path(), QStringLiteral("ALTER.CFG.*")).isEmpty());
    // The UPDATE after the COMMIT is visible in the directives. The script therefore runs before
    // the directives are read from PARAM_PE.
    EXPECT_EQ(next.directives().COR_TELA_PRINCIPAL, QStringLiteral("$FFFFFF"));
    core::Database& d = next.database();
    EXPECT_EQ(core::MainCaption::text(QStringLiteral("1.0.0.0."), core::MainCaption::readUser(d.db(), d.Sessao())),
              QStringLiteral("Tessora - Versão 1.0.0.0.  ->  DISTRIBUIDORA  ->  Usuário: 0042 - JOÃO"));
}

TEST(MainWindowCreationTest, AOneShotScriptAddsATableAndAFieldAndFillsThem)
{
    // The usual one-off of a version: new structure, then the data that goes into it.
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    // The inserts use a table and a field created earlier in the same script, so the script must
    // apply its statements in order within one start.
    folder.write(QStringLiteral("ALTER.CFG"),
                 "CREATE TABLE AVISO (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40))^\r\n"
                 "INSERT INTO AVISO (ID, TEXTO) VALUES (1, 'Feriado dia 25')^\r\n"
                 "ALTER TABLE GRUPO ADD ORDEM INTEGER^\r\n"
                 "INSERT INTO GRUPO (COD_GRUPO, DESCRICAO, ORDEM) VALUES (7, 'Genéricos', 3)^\r\n"
                 "UPDATE GRUPO SET ORDEM = ORDEM + 1 WHERE COD_GRUPO = 7^\r\n");
    MainWindowCreation next;
    ASSERT_TRUE(next.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("ALTER.CFG")));
    // On failure, this prints the contents of the first leftover ALTER.CFG.*.log, or nothing if
    // there is none, since value(0) then gives an empty string.
    EXPECT_TRUE(platform::os::Paths::list(folder.path(), QStringLiteral("ALTER.CFG.*")).isEmpty())
        << folder.read(platform::os::Paths::list(folder.path(), QStringLiteral("ALTER.CFG.*.log")).value(0)).toStdString();
    core::Database& d = next.database();
    platform::db::Statement query(d.db(), d.Sessao(),
                                  QStringLiteral("SELECT (SELECT TEXTO FROM AVISO WHERE ID = 1), ORDEM FROM GRUPO "
                                                 "WHERE COD_GRUPO = 7"));
    query.execute();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field(0).asString(), u"Feriado dia 25");
    // ORDEM is inserted as 3, and the UPDATE adds one, giving 4.
    EXPECT_EQ(query.field(1).asInteger(), 4);
}

TEST(MainWindowCreationTest, AOneShotScriptFindsTheReceiveFoldersCleaned)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    // Received before the version package: data files not imported yet, a return page, and what
    // an exchange keeps (parameters, imported data, packages).
    const QStringList pending{"CLIENTE.json", "RETORNO.HTM"};
    const QStringList kept{"PRODUTO._json", "paramusu.ini", "cargaJSON._zip"};
    // Writes each pending and kept name into both receive folders, all with the same JSON body.
    const auto receive = [&] {
        for (const char* sub : {"receber/tudo", "receber/pedido"})
            for (const QString& name : pending + kept)
                folder.write(QLatin1String(sub) + u'/' + name, "{\"CAD\":[]}");
    };
    // Lists the files in a receive folder, sorted without regard to case, so the comparison does
    // not depend on directory order.
    const auto left = [&](const char* sub) {
        QStringList names = QDir(folder.file(QLatin1String(sub))).entryList(QDir::Files);
        names.sort(Qt::CaseInsensitive);
        return names;
    };
    QStringList all = pending + kept;
    all.sort(Qt::CaseInsensitive);
    QStringList keptSorted = kept;
    keptSorted.sort(Qt::CaseInsensitive);

    // A start without a script leaves what was received for the load routine.
    receive();
    {
        MainWindowCreation plain;
        ASSERT_TRUE(plain.run());
    }
    // Without a script, all five files stay in both folders for the load routine.
    EXPECT_EQ(left("receber/tudo"), all);
    EXPECT_EQ(left("receber/pedido"), all);

    // The script changes the schema: nothing received for the old one is imported into it.
    folder.write(QStringLiteral("ALTER.CFG"), "UPDATE PARAM_PE SET COR_TELA_PRINCIPAL = '$FFFFFF'^\r\n");
    MainWindowCreation next;
    ASSERT_TRUE(next.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("ALTER.CFG")));
    // With a script, the pending CLIENTE.json and RETORNO.HTM are removed from both folders, and
    // only the three kept names remain.
    EXPECT_EQ(left("receber/tudo"), keptSorted);
    EXPECT_EQ(left("receber/pedido"), keptSorted);
}

TEST(MainWindowCreationTest, ATypoInTheSchemaFileIsNotedForSupportAndEverythingAfterItStillApplied)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    // The file as startedOnce left it. Every later version of Diagnostico.txt must begin with
    // exactly these bytes.
    const QByteArray diagnostico = folder.read(QStringLiteral("Diagnostico.txt"));
    // The next version's file: a new table with an unclosed quote, then a new table, a new field
    // and a new procedure that are fine.
    QByteArray schema = folder.read(QStringLiteral("db.XML"));
    ASSERT_TRUE(schema.contains("</tabelas>") && schema.contains("</alteracoes>") && schema.contains("</procedures>"));
    // The DEFAULT's opening quote is never closed, so this statement cannot be parsed. The next
    // table is valid and must still be created.
    schema.replace("</tabelas>", "<TABELA_TORTA name=\"TABELA_TORTA\"><sql>CREATE TABLE TABELA_TORTA (A VARCHAR(9) DEFAULT 'ZIP=0 x)</sql>"
                                 "</TABELA_TORTA><TABELA_NOVA name=\"TABELA_NOVA\"><sql>CREATE TABLE TABELA_NOVA (A INTEGER)</sql>"
                                 "</TABELA_NOVA></tabelas>");
    schema.replace("</alteracoes>", "<GRUPO name=\"GRUPO\"><cria_campos><C name=\"NOVO\"><sql>ALTER TABLE GRUPO ADD NOVO INTEGER</sql>"
                                    "</C></cria_campos></GRUPO></alteracoes>");
    schema.replace("</procedures>", "<SP_NOVA name=\"SP_NOVA\"><sql>CREATE OR ALTER PROCEDURE SP_NOVA RETURNS (R INTEGER) AS "
                                    "BEGIN R = 7; SUSPEND; END^</sql></SP_NOVA></procedures>");
    folder.write(QStringLiteral("db.XML"), schema);

    // Two starts on the same broken file. Each logs the entry once, but Diagnostico.txt must carry
    // the note only once in total.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the start after the version" : "the start after that");
        testing_support::LogCapture log("tessora.schema");
        MainWindowCreation next;
        ASSERT_TRUE(next.run());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
        // Once per start, with the entry and the statement.
        ASSERT_EQ(log.messages().size(), 1) << log.messages().join(u'\n').toStdString();
        EXPECT_TRUE(log.messages()[0].contains(QStringLiteral("TABELA_TORTA"))) << log.messages()[0].toStdString();
        EXPECT_TRUE(log.messages()[0].contains(QStringLiteral("DEFAULT 'ZIP=0 x)"))) << log.messages()[0].toStdString();
        core::Database& d = next.database();
        // The row comes from SP_NOVA, so a row at all shows the procedure exists. Selecting from
        // TABELA_NOVA shows the table exists, and the third column checks the new GRUPO field.
        platform::db::Statement applied(d.db(), d.Sessao(),
                                        QStringLiteral("SELECT (SELECT COUNT(*) FROM TABELA_NOVA), R, "
                                                       "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'GRUPO' "
                                                       "AND RDB$FIELD_NAME = 'NOVO') FROM SP_NOVA"));
        applied.execute();
        ASSERT_FALSE(applied.eof());
        EXPECT_EQ(applied.field(1).asInteger(), 7);
        EXPECT_EQ(applied.field(2).asInteger(), 1);
        // Where support looks, once however many starts: the entry, why, the statement's start.
        // The communication client's lines stay first, and its package mode with them.
        const QByteArray now = folder.read(QStringLiteral("Diagnostico.txt"));
        EXPECT_TRUE(now.startsWith(diagnostico)) << now.toStdString();
        // QByteArray::count is case-sensitive. The note carries the statement lowered to "zip", so
        // it does not add to this count.
        EXPECT_EQ(now.count("ZIP"), 1) << now.toStdString();
        const auto lines = platform::os::LineFile::read(folder.file(QStringLiteral("Diagnostico.txt")));
        ASSERT_TRUE(lines.ok());
        // The lines added since the first start: the current file's lines after as many as the
        // original content parses to under the same LineFile rules.
        const QStringList added = lines->mid(platform::os::LineFile::parse(diagnostico).size());
        ASSERT_EQ(added.size(), 2) << added.join(u'\n').toStdString();
        EXPECT_EQ(added[0], QStringLiteral("[ESQUEMA]"));
        EXPECT_TRUE(added[1].startsWith(QStringLiteral("db.XML, Tabelas(TABELA_TORTA): instrução ignorada, não pôde ser lida (")))
            << added[1].toStdString();
        // The note records the statement in lower case, unlike the log message checked above,
        // which keeps the file's own case.
        EXPECT_TRUE(added[1].endsWith(QStringLiteral("CREATE TABLE TABELA_TORTA (A VARCHAR(9) DEFAULT 'zip=0 x)")))
            << added[1].toStdString();
    }

    // The typo mended by the next version: the note goes, the file is as it was.
    schema.replace("DEFAULT 'ZIP=0 x)", "DEFAULT 'x')");
    folder.write(QStringLiteral("db.XML"), schema);
    {
        MainWindowCreation mended;
        ASSERT_TRUE(mended.run());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("Diagnostico.txt")), diagnostico);
}

TEST(MainWindowCreationTest, AColumnRenamedByAVersionIsQuietAndTheGeneratedProceduresFollowIt)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    // The next version renames a column; the table's element asks for nothing else.
    QByteArray schema = folder.read(QStringLiteral("db.XML"));
    ASSERT_TRUE(schema.contains("<alteracoes>"));
    // The only change to GRUPO is the rename of DESCRICAO to NOME_GRUPO, recorded as modification
    // 1.
    schema.replace("<alteracoes>", "<alteracoes><GRUPO name=\"GRUPO\"><modificacoes><campo name=\"DESCRICAO\" id=\"1\">"
                                   "<sql>ALTER TABLE GRUPO ALTER DESCRICAO TO NOME_GRUPO</sql></campo></modificacoes></GRUPO>");
    folder.write(QStringLiteral("db.XML"), schema);

    MainWindowCreation next;
    ASSERT_TRUE(next.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    core::Database& d = next.database();
    auto scalar = [&](const char* sql) {
        platform::db::Statement query(d.db(), d.Sessao(), QString::fromUtf8(sql));
        query.execute();
        return query.eof() ? QString() : query.field(0).asString();
    };
    // Both CRUJ procedures must still accept the group's name after the rename, so they must be
    // generated from the renamed column.
    EXPECT_EQ(scalar("SELECT RET_CRUJ FROM CRUJ_GRUPO(1, 7, 'Genéricos')"), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT RET_CRUJ FROM CRUJ2_GRUPO(1, 8, 'Similares')"), QStringLiteral("1"));
    // Reads back, under the new column name, the row written by CRUJ_GRUPO.
    EXPECT_EQ(scalar("SELECT NOME_GRUPO FROM GRUPO WHERE COD_GRUPO = 7"), QStringLiteral("Genéricos"));
}

TEST(MainWindowCreationTest, ATableWhoseCreationFailsHalfWayIsMadeWholeAtTheNextStart)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    const QByteArray shipped = folder.read(QStringLiteral("db.XML"));
    ASSERT_TRUE(shipped.contains("</tabelas>"));
    // A new table of the next version whose third statement fails (the same key twice).
    auto withNewTable = [&](const char* lastKey) {
        QByteArray schema = shipped;
        schema.replace("</tabelas>", QByteArray("<TABELA_NOVA name=\"TABELA_NOVA\">"
                                                "<sql>CREATE TABLE TABELA_NOVA (A INTEGER NOT NULL PRIMARY KEY); CREATE SEQUENCE GEN_TABELA_NOVA</sql>"
                                                "<sql>INSERT INTO TABELA_NOVA VALUES (1)</sql>"
                                                "<sql>INSERT INTO TABELA_NOVA VALUES (")
                                         + lastKey + ")</sql></TABELA_NOVA></tabelas>");
        folder.write(QStringLiteral("db.XML"), schema);
    };
    auto scalar = [](MainWindowCreation& creation, const char* sql) {
        core::Database& d = creation.database();
        platform::db::Statement query(d.db(), d.Sessao(), QString::fromUtf8(sql));
        query.execute();
        return query.eof() ? QString() : query.field(0).asString();
    };
    // The FULL JOIN on 1 = 0 never matches, so each catalogue row appears once with the other side
    // null. The count is how many of the two objects exist: 0, 1 or 2.
    const char* const made = "SELECT COUNT(*) FROM RDB$RELATIONS R FULL JOIN RDB$GENERATORS G ON 1 = 0 "
                             "WHERE R.RDB$RELATION_NAME = 'TABELA_NOVA' OR G.RDB$GENERATOR_NAME = 'GEN_TABELA_NOVA'";

    withNewTable("1");
    {
        MainWindowCreation failing;
        // The failed table does not fail the start: run returns true, and one dialog names the
        // entry.
        ASSERT_TRUE(failing.run());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Erro criando Tabelas(TABELA_NOVA): ")))
            << dialogs.texts().first().toStdString();
        // Neither the table nor the sequence is left behind, so the element's statements were
        // undone together.
        EXPECT_EQ(scalar(failing, made), QStringLiteral("0"));
    }
    dialogs.clear();
    // With "2", the same element succeeds at the next start: both rows and both objects exist.
    withNewTable("2");
    MainWindowCreation next;
    ASSERT_TRUE(next.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(scalar(next, "SELECT COUNT(*) FROM TABELA_NOVA"), QStringLiteral("2"));
    EXPECT_EQ(scalar(next, made), QStringLiteral("2"));
}

// Returns an empty string when the query yields no row.
QString scalarOf(MainWindowCreation& creation, const QString& sql)
{
    core::Database& d = creation.database();
    platform::db::Statement query(d.db(), d.Sessao(), sql);
    query.execute();
    return query.eof() ? QString() : query.field(0).asString();
}

// The current transaction's number in the creation's session. Transaction numbers only grow, so
// catalogue rows with a higher RDB$RECORD_VERSION were written after this point.
qint64 currentTransaction(MainWindowCreation& creation)
{
    return scalarOf(creation, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")).toLongLong();
}

// The engine numbers attachments in the order they are made.
qint64 currentAttachment(MainWindowCreation& creation)
{
    return scalarOf(creation, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}

// The procedures whose catalogue row a transaction after `transaction` wrote (RDB$RECORD_VERSION
// is the transaction that wrote the row's version), by name.
QStringList proceduresWrittenSince(MainWindowCreation& creation, qint64 transaction, bool generated = false)
{
    // Names starting with CRUJ are excluded unless generated is true. ORDER BY 1 returns the names
    // sorted, so lists compare in a fixed order.
    core::Database& d = creation.database();
    platform::db::Statement query(d.db(), d.Sessao(),
                                  QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                                                 "WHERE RDB$RECORD_VERSION > :T AND RDB$SYSTEM_FLAG = 0 "
                                                 "AND (RDB$PROCEDURE_NAME NOT STARTING WITH 'CRUJ' OR :GERADOS = 1) ORDER BY 1"));
    query.param(QStringLiteral("T")).setInteger(transaction);
    query.param(QStringLiteral("GERADOS")).setInteger(generated ? 1 : 0);
    QStringList names;
    for (query.execute(); !query.eof(); query.next())
        names.append(query.field(0).asString());
    return names;
}

QStringList fileProcedures(MainWindowCreation& creation)
{
    // With 0 as the bound, every non-CRUJ user procedure qualifies, whenever it was written.
    return proceduresWrittenSince(creation, 0);
}

// A program folder as the first start on the shipped files leaves it.
class StartedFolder : public TempProgramFolder
{
public:
    StartedFolder() { testing_support::startedOnce(*this); }
};

TEST(MainWindowCreationTest, ASecondStartOnTheShippedSchemaWritesNoMetadataAndEndsFewTransactions)
{
    StartedFolder folder;
    platform::ui::ScriptedDialogs dialogs;
    qint64 before = 0;
    {
        MainWindowCreation first;
        ASSERT_TRUE(first.run());
        // Taken at the end of the first start. Anything the second start writes has a higher
        // record version.
        before = currentTransaction(first);
        EXPECT_GE(fileProcedures(first).size(), 36);
    }
    MainWindowCreation second;
    ASSERT_TRUE(second.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
    // Neither a procedure of the file nor a generated one, nor tables, fields, parameters or
    // dependencies: nothing of the schema was written again.
    EXPECT_EQ(proceduresWrittenSince(second, before, true), QStringList());
    {
        core::Database& d = second.database();
        platform::db::Statement written(
            d.db(), d.Sessao(),
            QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$RECORD_VERSION > :T) + "
                           "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RECORD_VERSION > :T) + "
                           "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RECORD_VERSION > :T) + "
                           "(SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$RECORD_VERSION > :T) + "
                           "(SELECT COUNT(*) FROM RDB$DEPENDENCIES WHERE RDB$RECORD_VERSION > :T) + "
                           "(SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RECORD_VERSION > :T) FROM RDB$DATABASE"));
        // One parameter serves all six subqueries.
        written.param(QStringLiteral("T")).setInteger(before);
        written.execute();
        EXPECT_EQ(written.field(0).asInteger(), 0);
    }
    // A transaction or two per section, the index step and the working session: none per table or
    // procedure (the shipped file has some fifty tables and thirty-six procedures of its own).
    EXPECT_LE(currentTransaction(second) - before, 12);
}

TEST(MainWindowCreationTest, AProcedureThatDiffersFromTheFileIsReplacedAndThoseCallingItAreCompiledAgain)
{
    // change alters the folder or the database after the first start. written is the sorted list
    // of procedures the next start must rewrite.
    struct Case
    {
        const char* what;
        std::function<void(TempProgramFolder&, MainWindowCreation&)> change;
        QStringList written;
    };
    // Replaces one fragment of db.XML. The count check makes sure the edit lands in exactly one
    // place.
    const auto editFile = [](const char* from, const char* to) {
        return [from, to](TempProgramFolder& folder, MainWindowCreation&) {
            QByteArray schema = folder.read(QStringLiteral("db.XML"));
            ASSERT_EQ(schema.count(from), 1) << from;
            folder.write(QStringLiteral("db.XML"), schema.replace(from, to));
        };
    };
    // Runs the statement in the first creation's session and keeps it with commitRetaining, so the
    // change persists before that creation closes.
    const auto inDatabase = [](const char* statement) {
        return [statement](TempProgramFolder&, MainWindowCreation& creation) {
            core::Database& d = creation.database();
            platform::db::Statement change(d.db(), d.Sessao(), QString::fromUtf8(statement));
            change.execute();
            d.Sessao().commitRetaining();
        };
    };
    // In the first case the edited procedure is listed with its callers and their callers, all in
    // name order as proceduresWrittenSince returns them.
    const Case cases[] = {
        {"the tax procedure's body in a new version: its callers, and theirs, follow it",
         editFile("IF (E < 0) THEN", "IF (E <= 0) THEN"),
         {"SP_CALCULA_ST", "SP_CONSULTA_PRODUTO", "SP_GET_KIT_PROMOCAO", "SP_GET_KIT_PROMOCAO_PRODUTO", "SP_RETORNA_INFO_PROD"}},
        {"a parameter's default in a new version", editFile("P_LISTA INTEGER = 1)", "P_LISTA INTEGER = 2)"), {"SP_GET_PRAZOS"}},
        {"a parameter's size in a new version", editFile("P_TABELA   VARCHAR(60))", "P_TABELA   VARCHAR(80))"), {"SP_CARREGA_TABS_CPT"}},
        {"a procedure changed in the database by hand",
         inDatabase("ALTER PROCEDURE FORMAT_VR (P_VALOR NUMERIC(18,4)) RETURNS (VRFORMAT VARCHAR(30)) AS BEGIN VRFORMAT = 'x'; SUSPEND; END"),
         {"FORMAT_VR"}},
        {"a procedure dropped by hand", inDatabase("DROP PROCEDURE SP_GERA_DIC2"), {"SP_GERA_DIC2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedFolder folder;
        platform::ui::ScriptedDialogs dialogs;
        qint64 before = 0;
        qint64 attachment = 0;
        QStringList all;
        {
            MainWindowCreation first;
            ASSERT_TRUE(first.run());
            // Taken before the change, so the check below can show that a dropped procedure is
            // back and none is extra.
            all = fileProcedures(first);
            c.change(folder, first);
            // Both numbers are read after the change, so what the change itself wrote does not
            // count as written by the next start.
            before = currentTransaction(first);
            attachment = currentAttachment(first);
        }
        qint64 changed = 0;
        qint64 attachments = 0;
        {
            MainWindowCreation next;
            ASSERT_TRUE(next.run());
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
            EXPECT_EQ(proceduresWrittenSince(next, before, true), c.written);
            EXPECT_EQ(fileProcedures(next), all);
            changed = currentTransaction(next);
            // Attachments made by the next start, from the first start's attachment up to the one
            // its session uses.
            attachments = currentAttachment(next) - attachment;
            attachment = currentAttachment(next);
        }
        // The start after holds the file's procedures as they are and leaves them alone.
        MainWindowCreation after;
        ASSERT_TRUE(after.run());
        // changed is the next start's last transaction. The third start must rewrite nothing after
        // it.
        EXPECT_EQ(proceduresWrittenSince(after, changed, true), QStringList());
        // After a change the session starts on a connection of its own, made after it; with
        // nothing changed the upgrade's connection serves: one opening of the database, not two
        // (each opening counts as the same number of attachments).
        EXPECT_EQ(attachments, 2 * (currentAttachment(after) - attachment));
        // FORMAT_VR is back to the file's body, not the hand-made one that returned 'x'.
        EXPECT_EQ(scalarOf(after, QStringLiteral("SELECT VRFORMAT FROM FORMAT_VR(1234.5)")), QStringLiteral("1234,50"));
        // SP_GERA_DIC2 exists again and can be selected from.
        EXPECT_EQ(scalarOf(after, QStringLiteral("SELECT COUNT(*) FROM SP_GERA_DIC2")), QStringLiteral("0"));
    }
}

// A version that changes tables, through the schema file or a one-shot script, has every
// procedure of the file compiled again at that start, as every start used to do.
TEST(MainWindowCreationTest, AVersionThatChangesATableCompilesEveryProcedureOfTheFileAgain)
{
    struct Case
    {
        const char* what;
        // The change is made between the first and the next start, with no creation open.
        std::function<void(TempProgramFolder&)> change;
    };
    const Case cases[] = {
        {"a field added by the schema file",
         [](TempProgramFolder& folder) {
             QByteArray schema = folder.read(QStringLiteral("db.XML"));
             // Into PARAM_PE's block of new fields, the first of the file.
             const QByteArray end = "</cria_campos>";
             // indexOf finds the first "</cria_campos>", and the replace puts the new field entry
             // just before it.
             schema.replace(schema.indexOf(end), end.size(),
                            "<NOVO name=\"NOVO\"><sql>ALTER TABLE PARAM_PE ADD NOVO INTEGER</sql></NOVO></cria_campos>");
             folder.write(QStringLiteral("db.XML"), schema);
         }},
        {"a field added by a one-shot script",
         [](TempProgramFolder& folder) { folder.write(QStringLiteral("ALTER.CFG"), "ALTER TABLE PARAM_PE ADD NOVO INTEGER^\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedFolder folder;
        platform::ui::ScriptedDialogs dialogs;
        qint64 before = 0;
        {
            MainWindowCreation first;
            ASSERT_TRUE(first.run());
            before = currentTransaction(first);
        }
        c.change(folder);
        MainWindowCreation next;
        ASSERT_TRUE(next.run());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
        // Every non-CRUJ procedure has been written since before, so the whole set was compiled
        // again.
        EXPECT_EQ(proceduresWrittenSince(next, before), fileProcedures(next));
        // COUNT(NOVO) only runs if the column exists, and 0 shows it holds no value yet.
        EXPECT_EQ(scalarOf(next, QStringLiteral("SELECT COUNT(NOVO) FROM PARAM_PE")), QStringLiteral("0"));
    }
}

// settings.conf but no db.XML: run returns false, and the last dialog says the database could not
// be opened.
TEST(MainWindowCreationTest, WithoutADatabaseTheStartEndsWithAClearMessage)
{
    TempProgramFolder folder;
    folder.ship(QStringLiteral("settings.conf"));
    platform::ui::ScriptedDialogs dialogs;
    MainWindowCreation creation;
    EXPECT_FALSE(creation.run());
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Não foi possível abrir o banco de dados.")));
}

TEST(MainWindowCreationTest, LaterStepsAreGuardedOneByOne)
{
    TempProgramFolder folder;
    folder.ship(QStringLiteral("db.XML"));
    // No cipher tables in the settings, and a colour that must not reach the page.
    folder.write(QStringLiteral("settings.conf"), "[database]\npassword=quillfern\n");
    // Owner-only permissions keep the readable-by-others warning from adding a second dialog.
    QFile::setPermissions(folder.file(QStringLiteral("settings.conf")), QFile::ReadOwner | QFile::WriteOwner);
    platform::ui::ScriptedDialogs dialogs;
    MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    // Without the cipher keys, run still succeeds and priceCipher stays empty.
    EXPECT_FALSE(creation.priceCipher().has_value());
    // One message names the file, each missing key and what will not work.
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    const QString message = dialogs.texts().first();
    for (const char* part : {"settings.conf", "PriceCipher/PlainSymbols", "PriceCipher/SymbolCodes", "PriceCipher/CellCodes",
                             "PriceCipher/KeySymbols", "preços cifrados não podem ser lidos nem gravados"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << part << "\n" << message.toStdString();
    EXPECT_TRUE(message.contains(folder.file(QStringLiteral("settings.conf")))) << message.toStdString();
    // The step after the failed one still ran.
    EXPECT_TRUE(folder.exists(QStringLiteral("TEMPLATES/indice_empty.htm")));
}

TEST(MainWindowCreationTest, WithoutTheSettingsFileOrItsPasswordNoDatabaseIsOpened)
{
    // An empty settings array means no file is written at all. An empty password must be treated
    // the same as a missing file.
    const struct { const char* name; QByteArray settings; } cases[] = {
        {"no settings file", {}},
        {"empty password", "[database]\npassword=\n"},
    };
    for (const auto& c : cases) {
        TempProgramFolder folder;
        folder.ship(QStringLiteral("db.XML"));
        if (!c.settings.isEmpty()) {
            folder.write(QStringLiteral("settings.conf"), c.settings);
            QFile::setPermissions(folder.file(QStringLiteral("settings.conf")), QFile::ReadOwner | QFile::WriteOwner);
        }
        platform::ui::ScriptedDialogs dialogs;
        MainWindowCreation creation;
        EXPECT_FALSE(creation.run()) << c.name;
        ASSERT_EQ(dialogs.texts().size(), 1) << c.name << dialogs.texts().join(u'\n').toStdString();
        const QString message = dialogs.texts().first();
        EXPECT_TRUE(message.contains(folder.file(QStringLiteral("settings.conf")))) << c.name << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("database/password"))) << c.name << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("o banco de dados não é aberto"))) << c.name << message.toStdString();
        // Neither case creates a database file.
        EXPECT_FALSE(folder.exists(QStringLiteral("DB/SB1.gdb"))) << c.name;
    }
}

TEST(MainWindowCreationTest, ASettingsFileOthersCanReadIsWarnedAbout)
{
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    // Adds group and other read bits, the condition the start warns about.
    QFile::setPermissions(folder.file(QStringLiteral("settings.conf")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    platform::ui::ScriptedDialogs dialogs;
    MainWindowCreation creation;
    EXPECT_TRUE(creation.run());
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(folder.file(QStringLiteral("settings.conf"))));
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("pode ser lido por outros usuários")));
    // The warning does not stop later steps: the cipher is still loaded.
    EXPECT_TRUE(creation.priceCipher().has_value());
}

} // namespace

namespace {

TEST(MainWindowCreationTest, TheDatabaseFileIsJudgedByTheEngineAndADamagedOneIsToldInPortugueseAndNotWrittenTo)
{
    // What becomes of a database file on a failing disk, an interrupted copy or a disk that
    // filled up. The engine checks a copy before the start writes anything: a file it finds
    // damaged gets one message and stays byte for byte as it was; a file it reads whole is used,
    // whatever its size.
    constexpr qsizetype Page = 16384;
    const struct { const char* name; std::function<void(QByteArray&)> damage; bool damaged; } cases[] = {
        {"cut short within a page", [](QByteArray& b) { b.truncate(b.size() / 2 + 1000); }, true},
        {"cut short at a page", [](QByteArray& b) { b.truncate(b.size() / 2 / Page * Page); }, true},
        {"empty", [](QByteArray& b) { b.clear(); }, true},
        {"header overwritten", [](QByteArray& b) { b.replace(0, 64, QByteArray(64, 'Z')); }, true},
        {"header zeroed", [](QByteArray& b) { b.replace(0, Page, QByteArray(Page, '\0')); }, true},
        {"a page overwritten", [](QByteArray& b) { b.replace(3 * Page, Page, QByteArray(Page, '\x5A')); }, true},
        {"half a page more, as a full disk leaves it", [](QByteArray& b) { b.append(QByteArray(Page / 2, '\0')); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        testing_support::startedOnce(folder);
        platform::ui::ScriptedDialogs dialogs;
        const QString database = QStringLiteral("DB/SB1.gdb");
        QByteArray bytes = folder.read(database);
        c.damage(bytes);
        folder.write(database, bytes);
        // A one-shot script waiting does not open it either.
        folder.write(QStringLiteral("ALTER.CFG"), "UPDATE PARAM_PE SET COR_TELA_PRINCIPAL = '$FFFFFF'^\r\n");
        {
            MainWindowCreation start;
            // run returns true exactly when the file is not damaged.
            EXPECT_EQ(start.run(), !c.damaged);
        }
        if (!c.damaged) {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
            // On the usable file the script ran and was removed.
            EXPECT_FALSE(folder.exists(QStringLiteral("ALTER.CFG")));
            continue;
        }
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
        EXPECT_EQ(dialogs.texts()[0],
                  QStringLiteral("O banco de dados \"%1\" está danificado e não pode ser usado.\r"
                                 "O Tessora não grava mais nada nele e será fechado.\r"
                                 "Não apague o arquivo: ele pode conter pedidos ainda não transmitidos. "
                                 "Guarde uma cópia dele e procure o suporte para recuperá-lo.")
                      .arg(folder.file(database)));
        // The message is shown with the error icon.
        EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Error);
        // Compared with the damaged bytes written above, so the start wrote nothing to the file.
        EXPECT_TRUE(folder.read(database) == bytes);
        EXPECT_TRUE(folder.exists(QStringLiteral("ALTER.CFG")));
    }

    // An existing file the engine cannot open at all is not reported as being created.
    TempProgramFolder folder;
    testing_support::startedOnce(folder);
    platform::ui::ScriptedDialogs dialogs;
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("DB/SB1.gdb"))));
    // A directory with the database's name: the engine cannot open it. The message must be the one
    // about opening, not the damaged one and not one about creating.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("DB/SB1.gdb"))));
    {
        MainWindowCreation start;
        EXPECT_FALSE(start.run());
    }
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Não foi possível abrir o banco de dados \"%1\".\r"
                                                             "Verifique se o arquivo não está em uso por outro programa")
                                                  .arg(folder.file(QStringLiteral("DB/SB1.gdb")))))
        << dialogs.texts()[0].toStdString();
}

} // namespace
