#include "core/startsteps/PendingArchives.h"
#include "core/startsteps/StartFiles.h"

#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <zip.h>

using core::PendingArchives;
using core::StartFiles;
using testing_support::TempProgramFolder;

namespace {

// An archive written entry by entry, whatever the names.
void makeArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(StartFilesTest, FirstStartWritesDiagnosticoAndTheFolders)
{
    TempProgramFolder folder;
    EXPECT_TRUE(StartFiles::prepare().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Diagnostico.txt")), "[COMPATIBILIDADE]\r\nZIP=1\r\n");
    for (const char* sub : {"DB", "IMG", "TEMPLATES", "RETORNOS", "enviar", "receber/tudo", "receber/pedido"})
        EXPECT_TRUE(QFileInfo(folder.file(QString::fromLatin1(sub))).isDir()) << sub;
    EXPECT_TRUE(folder.exists(QStringLiteral("APPLICATION.LOC")));
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
}

TEST(StartFilesTest, AnExistingDiagnosticoAndFoldersInAnyCaseAreKept)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("diagnostico.TXT"), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    folder.write(QStringLiteral("db/SB1.gdb"), "database");
    EXPECT_TRUE(StartFiles::prepare().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("diagnostico.TXT")), "[COMPATIBILIDADE]\r\nZIP=0\r\n");
    EXPECT_FALSE(folder.exists(QStringLiteral("Diagnostico.txt")));
    EXPECT_FALSE(folder.exists(QStringLiteral("DB")));
}

TEST(PendingArchivesTest, EachArchiveGoesToItsFolderAndIsDeleted)
{
    TempProgramFolder folder;
    makeArchive(folder.file(QStringLiteral("receber/tudo/filesauxatu._zip")), {{"aux.txt", "tudo"}});
    makeArchive(folder.file(QStringLiteral("receber/pedido/filesaux._zip")), {{"aux.txt", "pedido"}});
    makeArchive(folder.file(QStringLiteral("Estilo.zip")), {{"estilo.css", "css"}});
    makeArchive(folder.file(QStringLiteral("ICONS.zip")), {{"EDIT.BMP", "bmp"}});
    makeArchive(folder.file(QStringLiteral("ATUVERSAO.zip")), {{"TEMPLATES/TITULOC.XHTML", "x"}});

    EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

    EXPECT_EQ(folder.read(QStringLiteral("aux.txt")), "pedido");
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/CSS/estilo.css")), "css");
    EXPECT_EQ(folder.read(QStringLiteral("Icons/EDIT.BMP")), "bmp");
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOC.XHTML")), "x");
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
    makeArchive(folder.file(QStringLiteral("Estilo.zip")),
                {{"../../evil.css", "evil"}, {"/tmp/abs.css", "evil"}, {"good.css", "good"}});
    folder.write(QStringLiteral("ICONS.zip"), "not an archive");

    const QStringList failures = PendingArchives::extractAll();

    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/CSS/good.css")), "good");
    EXPECT_FALSE(folder.exists(QStringLiteral("evil.css")));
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

// The support files bring plain files only: code, the schema, the mapping and the settings
// arrive with a version package, and a version's extra files, which may bring libraries, come
// only inside one.
TEST(PendingArchivesTest, TheSupportFilesBringNoCodeSchemaMappingOrSettings)
{
    TempProgramFolder folder;
    const QList<QByteArray> own{"Convert.so", "Brevanto.so", "CONF.json", "db.XML", "ALTER.CFG", "settings.conf", "tessora.ini", "qt.conf"};
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (const QByteArray& name : own) {
        if (name != "ALTER.CFG" && name != "qt.conf")
            folder.write(QString::fromLatin1(name), "shipped " + name);
        entries.push_back({name, "received " + name});
    }
    makeArchive(folder.file(QStringLiteral("extras.zip")), {{"Convert.so", "received library"}});
    entries.push_back({"ATUVERSAO.zip", folder.read(QStringLiteral("extras.zip"))});
    QFile::remove(folder.file(QStringLiteral("extras.zip")));
    entries.push_back({"platforms/libqxcb.so", "plug-in"});
    entries.push_back({"libextra.so.6", "library"});
    entries.push_back({"Manual.pdf", "manual"});
    entries.push_back({"TEMPLATES/TITULOM.XHTML", "template"});
    makeArchive(folder.file(QStringLiteral("Receber/tudo/filesauxatu._zip")), entries);

    EXPECT_TRUE(PendingArchives::extractAll().isEmpty());

    for (const QByteArray& name : own) {
        if (name == "ALTER.CFG" || name == "qt.conf")
            EXPECT_FALSE(folder.exists(QString::fromLatin1(name))) << name.constData();
        else
            EXPECT_EQ(folder.read(QString::fromLatin1(name)), "shipped " + name) << name.constData();
    }
    for (const char* refused : {"ATUVERSAO.zip", "platforms/libqxcb.so", "libextra.so.6"})
        EXPECT_FALSE(folder.exists(QLatin1String(refused))) << refused;
    EXPECT_EQ(folder.read(QStringLiteral("Manual.pdf")), "manual");
    EXPECT_EQ(folder.read(QStringLiteral("TEMPLATES/TITULOM.XHTML")), "template");
    EXPECT_FALSE(folder.exists(QStringLiteral("Receber/tudo/filesauxatu._zip")));
}

TEST(PendingArchivesTest, ThePromotionalArchiveIsKeptAfterExtraction)
{
    TempProgramFolder folder;
    makeArchive(folder.file(QStringLiteral("IMG/PROMO/promo.zip")), {{"index.htm", "page"}});
    EXPECT_TRUE(PendingArchives::ExtractZipFile(QStringLiteral("IMG\\PROMO\\promo.zip"), QStringLiteral("IMG\\PROMO")).ok());
    EXPECT_EQ(folder.read(QStringLiteral("IMG/PROMO/index.htm")), "page");
    EXPECT_TRUE(folder.exists(QStringLiteral("IMG/PROMO/promo.zip")));
}

} // namespace
