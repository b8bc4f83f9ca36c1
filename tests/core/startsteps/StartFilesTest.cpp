/*
 * These tests check the steps that prepare the program folder at start. StartFiles::prepare
 * creates Diagnostico.txt and the working folders, and StartFiles::note appends timestamped notes
 * under the package mode. PendingArchives::extractAll unpacks each received archive into its
 * target folder. ExtractZipFile unpacks a single archive, and UpdaterReplacement::run takes a new
 * updater from it. Each test builds a fresh TempProgramFolder, which also becomes the current
 * directory, and the steps under test resolve their relative paths against it. An empty returned
 * list means that no step failed.
 */
#include "core/startsteps/PendingArchives.h"
#include "core/startsteps/StartFiles.h"
#include "core/startup/UpdaterReplacement.h"
#include "commclient/CommClientStartup.h"
#include "platform/os/Clock.h"

#include "support/ReceivedArchives.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>


using core::PendingArchives;
using core::StartFiles;
using testing_support::TempProgramFolder;

namespace {

// An archive written entry by entry, whatever the names.
void makeArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on and
    // fails later on the missing files.
    ASSERT_TRUE(testing_support::writeRawZip(path, entries)) << path.toStdString();
}

TEST(StartFilesTest, FirstStartWritesDiagnosticoAndTheFolders)
{
    TempProgramFolder folder;
    // On an empty folder prepare writes the default package mode ZIP=1 and creates every listed
    // folder, including the nested receiving folders.
    EXPECT_TRUE(StartFiles::prepare().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Diagnostico.txt")), "[COMPATIBILIDADE]\r\nZIP=1\r\n");
    for (const char* sub : {"DB", "IMG", "TEMPLATES", "RETORNOS", "enviar", "receber/tudo", "receber/pedido"})
        EXPECT_TRUE(QFileInfo(folder.file(QString::fromLatin1(sub))).isDir()) << sub;
    EXPECT_TRUE(folder.exists(QStringLiteral("APPLICATION.LOC")));
    // The path is canonicalized because the temporary path may pass through a link, while
    // currentPath reports the resolved one.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
}

TEST(StartFilesTest, AnExistingDiagnosticoAndFoldersInAnyCaseAreKept)
{
    TempProgramFolder folder;
    // The lowercase name still counts as Diagnostico.txt, so prepare neither rewrites its ZIP=0
    // nor adds a second file beside it.
    folder.write(QStringLiteral("diagnostico.TXT"), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    // Because "db" already exists, prepare treats the DB folder as present and creates no DB
    // beside it.
    folder.write(QStringLiteral("db/SB1.gdb"), "database");
    EXPECT_TRUE(StartFiles::prepare().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("diagnostico.TXT")), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    EXPECT_FALSE(folder.exists(QStringLiteral("Diagnostico.txt")));
    EXPECT_FALSE(folder.exists(QStringLiteral("DB")));
}

// What support is told goes into Diagnostico.txt below the package mode, which the
// communication client still reads as before; each note on a line of its own, after the time.
TEST(StartFilesTest, NotesForSupportKeepThePackageModeWhereTheClientReadsIt)
{
    // The fixed clock pins every note's timestamp to the text "17/12/2026 17:30:05", so whole
    // files can be compared byte for byte.
    const platform::os::Clock::Fixed now(QDateTime(QDate(2026, 12, 17), QTime(17, 30, 5)));
    struct Case
    {
        const char* name;
        std::optional<QByteArray> before; // Diagnostico.txt before (none: missing)
        QString note;
        int mode;                         // the client's package mode afterwards
        QByteArray after;
    };
    // The cases cover several situations. A missing file gets the default header first. An
    // existing ZIP=0 survives. A file without the section gets the header put before its old
    // content. Notes that contain "ZIP=" text never change the mode the client reads.
    const QList<Case> cases{
        {"missing", std::nullopt, QStringLiteral("a.zip: x"), 1,
         "[COMPATIBILIDADE]\r\nZIP=1\r\n17/12/2026 17:30:05 a.zip: x\r\n"},
        {"mode 0 kept", QByteArray("[COMPATIBILIDADE]\r\nZIP=0\r\n"), QStringLiteral("A.ZIP=1: x"), 0,
         "[COMPATIBILIDADE]\r\nZIP=0\r\n17/12/2026 17:30:05 A.ZIP=1: x\r\n"},
        {"no mode: the default first", QByteArray("[OUTRO]\r\n"), QStringLiteral("B.ZIP=0: x"), 1,
         "[COMPATIBILIDADE]\r\nZIP=1\r\n[OUTRO]\r\n17/12/2026 17:30:05 B.ZIP=0: x\r\n"},
        {"control characters shown", QByteArray("[COMPATIBILIDADE]\r\nZIP=1\r\n"),
         QStringLiteral("\"a\r\nZIP=0\x1b\u202e.txt\""), 1,
         "[COMPATIBILIDADE]\r\nZIP=1\r\n17/12/2026 17:30:05 \"a<0D><0A>ZIP=0<1B><202E>.txt\"\r\n"},
    };
    // Each case gets its own folder, so a file left by one case never feeds the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        if (c.before)
            folder.write(QStringLiteral("Diagnostico.txt"), *c.before);
        // note takes a list of notes and returns a result object; only its ok() is checked here.
        ASSERT_TRUE(StartFiles::note({c.note}).ok());
        EXPECT_EQ(folder.read(QStringLiteral("Diagnostico.txt")), c.after);
        // The client reads the file as Latin-1 with a default of 1, so a missing section would
        // also read as 1. The byte comparison above is what proves the header was written.
        EXPECT_EQ(commclient::packageModeFromDiagnostico(QString::fromLatin1(folder.read(QStringLiteral("Diagnostico.txt"))), 1), c.mode);
    }

    // A server that keeps sending refused entries costs the file its oldest notes, never its mode.
    TempProgramFolder folder;
    folder.write(QStringLiteral("Diagnostico.txt"), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    // Six calls of 100 notes each write 600 notes in all, numbered 0 to 599.
    for (int i = 0; i < 6; ++i) {
        QStringList notes;
        for (int n = 0; n < 100; ++n)
            notes << QStringLiteral("nota %1").arg(i * 100 + n);
        ASSERT_TRUE(StartFiles::note(notes).ok());
    }
    // Splitting on '\n' leaves the '\r' on each line, and the file's final "\r\n" adds one empty
    // element at the end.
    const QList<QByteArray> lines = folder.read(QStringLiteral("Diagnostico.txt")).split('\n');
    // That gives two header lines, the kept notes, and the trailing empty element.
    ASSERT_EQ(lines.size(), 2 + StartFiles::MaxNotes + 1);
    EXPECT_EQ(lines.at(1), "ZIP=0\r");
    // The first kept note is 100 and the last is 599, so the assertions only hold when MaxNotes is
    // 500: the oldest 100 notes are dropped.
    EXPECT_EQ(lines.at(2), "17/12/2026 17:30:05 nota 100\r");
    EXPECT_EQ(lines.at(lines.size() - 2), "17/12/2026 17:30:05 nota 599\r");
}

TEST(PendingArchivesTest, EachArchiveGoesToItsFolderAndIsDeleted)
{
    TempProgramFolder folder;
    // Both support archives unpack into the program folder itself. The receiving folder differs,
    // and the "._zip" extension is accepted.
    makeArchive(folder.file(QStringLiteral("receber/tudo/filesauxatu._zip")), {{"aux.txt", "tudo"}});
    makeArchive(folder.file(QStringLiteral("receber/pedido/filesaux._zip")), {{"aux.txt", "pedido"}});
    makeArchive(folder.file(QStringLiteral("Estilo.zip")), {{"estilo.css", "css"}});
    makeArchive(folder.file(QStringLiteral("ICONS.zip")), {{"EDIT.BMP", "bmp"}});
    makeArchive(folder.file(QStringLiteral("ATUVERSAO.zip")), {{"TEMPLATES/TITULOC.XHTML", "x"}});

    EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

    // aux.txt holds "pedido", so the archive from receber/pedido is extracted after the one from
    // receber/tudo and overwrites its copy.
    EXPECT_EQ(folder.read(QStringLiteral("aux.txt")), "pedido");
    // Estilo.zip goes to TEMPLATES/CSS and ICONS.zip to Icons, while ATUVERSAO.zip keeps its own
    // paths under the program folder.
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/CSS/estilo.css")), "css");
    EXPECT_EQ(folder.read(QStringLiteral("Icons/EDIT.BMP")), "bmp");
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOC.XHTML")), "x");
    // Every archive that extracted cleanly is deleted afterwards.
    for (const char* archive : {"receber/tudo/filesauxatu._zip", "receber/pedido/filesaux._zip", "Estilo.zip",
                                "ICONS.zip", "ATUVERSAO.zip"})
        EXPECT_FALSE(folder.exists(QString::fromLatin1(archive))) << archive;
}

TEST(PendingArchivesTest, TwoLogoArchivesEmptyImgTwiceAndTheSecondWins)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("IMG/old.jpg"), "old");
    folder.write(QStringLiteral("IMG/PROMO/promo.jpg"), "promo");
    makeArchive(folder.file(QStringLiteral("receber/tudo/logo.zip")), {{"logo.jpg", "tudo"}, {"only-tudo.jpg", "t"}});
    // Each logo archive empties IMG before it unpacks. only-tudo.jpg from the first archive is
    // therefore gone after the second, but the PROMO subfolder is left alone.
    makeArchive(folder.file(QStringLiteral("receber/pedido/logo.zip")), {{"logo.jpg", "pedido"}});

    EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

    EXPECT_EQ(folder.read(QStringLiteral("IMG/logo.jpg")), "pedido");
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/old.jpg")));
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/only-tudo.jpg")));
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/promo.jpg")));
}

TEST(PendingArchivesTest, EntriesStayInsideTheirTargetAndABrokenArchiveIsKept)
{
    TempProgramFolder folder;
    // Entries that climb out with ".." or carry an absolute path are dropped, while the remaining
    // entry is still extracted and the archive is still deleted.
    makeArchive(folder.file(QStringLiteral("Estilo.zip")),
                {{"../../evil.css", "evil"}, {"/tmp/abs.css", "evil"}, {"good.css", "good"}});
    // A file that is not an archive is reported, with its name after the "Erro descompactando"
    // prefix, and left in place for a later try.
    folder.write(QStringLiteral("ICONS.zip"), "not an archive");

    const QStringList failures = PendingArchives::extractAll();

    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/CSS/good.css")), "good");
    EXPECT_FALSE(folder.exists(QStringLiteral("evil.css")));
    // This checks one level above the program folder, where the relative entry would have landed.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("../evil.css"))));
    EXPECT_FALSE(folder.exists(QStringLiteral("Estilo.zip")));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("Erro descompactando ICONS.zip")));
    EXPECT_TRUE(folder.exists(QStringLiteral("ICONS.zip")));
}

TEST(PendingArchivesTest, AnArchiveForTheProgramFolderNeverReplacesProgramsSettingsOrDatabase)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("tessora"), "program");
    folder.write(QStringLiteral("settings.conf"), "settings");
    folder.write(QStringLiteral("DB/SB1.gdb"), "database");
    // The entry names differ in case from the files on disk ("Tessora", "db"), so the protection
    // compares names without regard to case. VANDREL is refused even though no such file exists.
    makeArchive(folder.file(QStringLiteral("ATUVERSAO.zip")),
                {{"Tessora", "evil"}, {"settings.conf", "evil"}, {"db/SB1.gdb", "evil"}, {"VANDREL", "evil"},
                 {"TEMPLATES/TITULOC.XHTML", "template"}, {"Convert.so", "library"}});

    EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

    EXPECT_EQ(folder.read(QStringLiteral("tessora")), "program");
    EXPECT_EQ(folder.read(QStringLiteral("settings.conf")), "settings");
    EXPECT_EQ(folder.read(QStringLiteral("DB/SB1.gdb")), "database");
    EXPECT_FALSE(folder.exists(QStringLiteral("VANDREL")));
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOC.XHTML")), "template");
    EXPECT_EQ(folder.read(QStringLiteral("Convert.so")), "library");
}

// The support files, extracted with a version's extra files, may bring what those may: the
// conversion libraries, any other library, the schema with its one-shot script and the mapping;
// never the installation's settings, nor a version's extra files, which come only inside a
// version package.
TEST(PendingArchivesTest, TheSupportFilesBringLibrariesSchemaAndMappingButNoSettings)
{
    // "Receber" is capitalized to show that the receiving folders are matched without regard to
    // case.
    for (const char* archive : {"Receber/tudo/filesauxatu._zip", "Receber/pedido/filesaux._zip"}) {
        SCOPED_TRACE(archive);
        TempProgramFolder folder;
        const QList<QByteArray> brought{"Convert.so", "Brevanto.so", "CONF.json", "db.XML", "ALTER.CFG", "platforms/libqxcb.so", "libextra.so.6"};
        const QList<QByteArray> kept{"settings.conf", "tessora.ini", "qt.conf"};
        QList<std::pair<QByteArray, QByteArray>> entries;
        for (const QByteArray& name : brought + kept) {
            // Shipped copies are written only for plain names in the program folder root.
            // ALTER.CFG, qt.conf, subfolder paths and lib* files are left absent, to show they are
            // created rather than merely replaced.
            if (name != "ALTER.CFG" && name != "qt.conf" && !name.contains('/') && !name.startsWith("lib"))
                folder.write(QString::fromLatin1(name), "shipped " + name);
            entries.push_back({name, "received " + name});
        }
        makeArchive(folder.file(QStringLiteral("extras.zip")), {{"Convert.so", "received library"}});
        // The nested version package is built on disk only to get its bytes, then removed, so it
        // exists only as an entry of the support archive.
        entries.push_back({"ATUVERSAO.zip", folder.read(QStringLiteral("extras.zip"))});
        QFile::remove(folder.file(QStringLiteral("extras.zip")));
        entries.push_back({"Manual.pdf", "manual"});
        entries.push_back({"TEMPLATES/TITULOM.XHTML", "template"});
        makeArchive(folder.file(QLatin1String(archive)), entries);

        EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

        for (const QByteArray& name : brought)
            EXPECT_EQ(folder.read(QString::fromLatin1(name)), "received " + name) << name.constData();
        for (const QByteArray& name : kept) {
            // qt.conf is refused even when no copy exists yet, while the other kept names keep
            // their shipped content.
            if (name == "qt.conf")
                EXPECT_FALSE(folder.exists(QString::fromLatin1(name)));
            else
                EXPECT_EQ(folder.read(QString::fromLatin1(name)), "shipped " + name) << name.constData();
        }
        EXPECT_FALSE(folder.exists(QStringLiteral("ATUVERSAO.zip")));
        EXPECT_EQ(folder.read(QStringLiteral("Manual.pdf")), "manual");
        EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOM.XHTML")), "template");
        EXPECT_FALSE(folder.exists(QLatin1String(archive)));
    }
}

// The promotional page's archive is the one archive the start extracts that may bring a new
// updater, into IMG\PROMO, where the next start takes it.
TEST(PendingArchivesTest, ThePromotionalArchiveBringsANewUpdaterThatTheNextStartPutsInPlace)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("sorvanel"), "own updater");
    makeArchive(folder.file(QStringLiteral("IMG/PROMO/promo.zip")), {{"indice.htm", "page"}, {"Sorvanel.exe", "new updater"}});

    // ExtractZipFile takes backslash-separated paths relative to the program folder. run then
    // moves Sorvanel.exe out of IMG/PROMO onto the existing updater.
    EXPECT_TRUE(PendingArchives::ExtractZipFile(QStringLiteral("IMG\\PROMO\\promo.zip"), QStringLiteral("IMG\\PROMO")).ok());
    EXPECT_TRUE(core::UpdaterReplacement::run().isEmpty());

    EXPECT_EQ(folder.read(QStringLiteral("sorvanel")), "new updater");
    EXPECT_FALSE(folder.exists(QStringLiteral("IMG/PROMO/Sorvanel.exe")));
}

TEST(PendingArchivesTest, ThePromotionalArchiveIsKeptAfterExtraction)
{
    TempProgramFolder folder;
    makeArchive(folder.file(QStringLiteral("IMG/PROMO/promo.zip")), {{"index.htm", "page"}});
    // Unlike extractAll, ExtractZipFile leaves the archive in place after a successful extraction.
    EXPECT_TRUE(PendingArchives::ExtractZipFile(QStringLiteral("IMG\\PROMO\\promo.zip"), QStringLiteral("IMG\\PROMO")).ok());
    EXPECT_EQ(folder.read(QStringLiteral("IMG/PROMO/index.htm")), "page");
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/promo.zip")));
}

} // namespace
