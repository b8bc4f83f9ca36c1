/*
 * Tests how paths written with Windows or Unix separators, in any case, are found under the
 * program folder, which TempProgramFolder replaces with a temporary one while it lives.
 * Paths::components splits the text, and resolve walks the components, matching each against the
 * existing entries without regard to case. Components that do not exist take a canonical spelling
 * when they are standard program folders, or stay as written otherwise. The same rules drive
 * folder creation, mask matching and sorted listings.
 */
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::os::ListOptions;
using platform::os::Paths;
using testing_support::TempProgramFolder;

TEST(Paths, SplitsWindowsAndUnixSeparators)
{
    EXPECT_EQ(Paths::components(u"Receber\\Tudo\\ParamUsu.ini"),
              (QStringList{"Receber", "Tudo", "ParamUsu.ini"}));
    // Both separators split the text, and empty and "." components are dropped, so doubled and
    // trailing separators leave nothing behind.
    EXPECT_EQ(Paths::components(u"/tmp/x\\.\\y//z\\"), (QStringList{"tmp", "x", "y", "z"}));
    EXPECT_TRUE(Paths::components(u"").isEmpty());
}

TEST(Paths, ResolvesExistingComponentsWhateverTheirCase)
{
    TempProgramFolder folder;
    folder.write("receber/tudo/paramusu.ini", "x");
    folder.write("IMG/promo/Sorvanel.exe", "x");
    folder.write("DB/DADOS.FDB", "x");

    struct Case { const char* written; const char* found; };
    // Upper-case, mixed and exact spellings all find the same entry, and ".." steps back out of a
    // component before the next one is matched.
    const Case cases[] = {
        {"Receber\\Tudo\\ParamUsu.ini", "receber/tudo/paramusu.ini"},
        {"RECEBER\\TUDO\\PARAMUSU.INI", "receber/tudo/paramusu.ini"},
        {"receber/tudo/paramusu.ini", "receber/tudo/paramusu.ini"},
        {"img\\PROMO\\sorvanel.EXE", "IMG/promo/Sorvanel.exe"},
        {"db\\dados.fdb", "DB/DADOS.FDB"},
        {"Receber\\Tudo\\..\\Tudo\\ParamUsu.ini", "receber/tudo/paramusu.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Paths::resolve(QString::fromLatin1(c.written)), folder.file(c.found)) << c.written;
        EXPECT_TRUE(Paths::exists(QString::fromLatin1(c.written))) << c.written;
    }
    // An absolute path under the program folder resolves the same way.
    EXPECT_EQ(Paths::resolve(folder.path() + "/RECEBER\\tudo\\PARAMUSU.ini"),
              folder.file("receber/tudo/paramusu.ini"));
    // The empty path resolves to the program folder itself.
    EXPECT_EQ(Paths::resolve(u""), folder.path());
    EXPECT_TRUE(Paths::isFolder(u"Receber\\TUDO"));
    // isFolder is false for a regular file even though its path resolves.
    EXPECT_FALSE(Paths::isFolder(u"Receber\\TUDO\\paramusu.ini"));
}

TEST(Paths, ExactSpellingWinsWhenSeveralExist)
{
    TempProgramFolder folder;
    folder.write("Dados.txt", "a");
    folder.write("dados.txt", "b");
    folder.write("DADOS.TXT", "c");
    EXPECT_EQ(Paths::resolve(u"dados.txt"), folder.file("dados.txt"));
    EXPECT_EQ(Paths::resolve(u"DADOS.TXT"), folder.file("DADOS.TXT"));
    // No exact spelling: the first in name order.
    EXPECT_EQ(Paths::resolve(u"dAdOs.TxT"), folder.file("DADOS.TXT"));

    // A link is an entry of its own, whether or not it leads anywhere.
    folder.write("LINK.TXT", "d");
    // link.txt points at a file that does not exist, yet it is matched ahead of LINK.TXT because
    // its spelling is exact.
    ASSERT_TRUE(QFile::link(folder.file("nowhere"), folder.file("link.txt")));
    EXPECT_EQ(Paths::resolve(u"link.txt"), folder.file("link.txt"));
    // findEntry returns the entry's name as it is spelled on disk, or an empty string when no
    // entry matches in any case.
    EXPECT_EQ(Paths::findEntry(folder.path(), "link.txt"), QStringLiteral("link.txt"));
    EXPECT_EQ(Paths::findEntry(folder.path(), "Link.Txt"), QStringLiteral("LINK.TXT"));
    EXPECT_EQ(Paths::findEntry(folder.path(), "other.txt"), QString());
}

TEST(Paths, MissingComponentsTakeTheCanonicalSpelling)
{
    TempProgramFolder folder;
    folder.write("Receber/outro.txt", "x");   // an existing folder keeps its own spelling

    struct Case { const char* written; const char* created; };
    // An existing component keeps its spelling on disk, and a missing one takes the canonical
    // spelling of a standard folder at that place. That spelling depends on the parent, so tudo is
    // lower case under receber but stays as written under enviar. The file name itself is kept as
    // written.
    const Case cases[] = {
        {"db\\Dados.fdb", "DB/Dados.fdb"},
        {"ENVIAR\\tessped.ped", "enviar/tessped.ped"},
        {"Receber\\Tudo\\ParamUsu.ini", "Receber/tudo/ParamUsu.ini"},
        {"RECEBER\\PEDIDO", "Receber/pedido"},
        {"receber\\TMP_PROMO\\a.jpg", "Receber/tmp_promo/a.jpg"},
        {"Retornos\\RETORNO.HTM", "RETORNOS/RETORNO.HTM"},
        {"relatorios\\titulos.html", "RELATORIOS/titulos.html"},
        {"img\\promo\\Sorvanel.exe", "IMG/PROMO/Sorvanel.exe"},
        {"Img\\Logo", "IMG/LOGO"},
        {"templates\\css\\a.css", "TEMPLATES/CSS/a.css"},
        {"ICONS\\ok.png", "Icons/ok.png"},
        {"Outra\\Pasta\\X.txt", "Outra/Pasta/X.txt"},   // not a standard folder: as written
        {"enviar\\tudo", "enviar/tudo"},                // "tudo" is canonical only under receber
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::resolve(QString::fromLatin1(c.written)), folder.file(c.created)) << c.written;
}

TEST(Paths, MakesTheStandardFolders)
{
    TempProgramFolder folder;
    folder.write("img/x.txt", "x");
    // makeStandardFolders creates the canonical tree but reuses the existing img folder, so
    // img/PROMO is made and no IMG appears beside it.
    ASSERT_TRUE(Paths::makeStandardFolders());
    for (const char* created : {"DB", "enviar", "receber/tudo", "receber/pedido", "receber/tmp_promo",
                                "RETORNOS", "RELATORIOS", "img/PROMO", "img/LOGO", "TEMPLATES/CSS", "Icons"})
        EXPECT_TRUE(QDir(folder.file(created)).exists()) << created;
    EXPECT_FALSE(QDir(folder.file("IMG")).exists());

    // makeFolder matches like resolve, so Receber and Tudo follow the existing receber/tudo while
    // the new Novo keeps its spelling.
    const auto made = Paths::makeFolder(u"Receber\\Tudo\\Novo");
    ASSERT_TRUE(made);
    EXPECT_EQ(made.value(), folder.file("receber/tudo/Novo"));

    folder.write("arquivo", "x");
    // A path that runs through a regular file cannot become a folder, and makeFolder reports
    // failure.
    EXPECT_FALSE(Paths::makeFolder(u"arquivo\\sub"));
}

TEST(Paths, MasksMatchInAnyCase)
{
    struct Case { const char* name; const char* mask; bool match; };
    // Matching ignores case, also outside ASCII. "*.*" matches a name without a dot, "?" stands
    // for exactly one character, "*" matches the empty name, and an empty mask matches nothing.
    const Case cases[] = {
        {"PEDIDO.ZIP", "*.zip", true},
        {"pedido.zip", "*.ZIP", true},
        {"pedido.zipx", "*.zip", false},
        {"versao.ini", "*.*", true},
        {"LEIAME", "*.*", true},
        {"LEIAME", "*", true},
        {"ped1.txt", "ped?.txt", true},
        {"ped12.txt", "ped?.txt", false},
        {"Sorvanel._zip", "*._*", true},
        {"a.b.c", "*.c", true},
        {"abc", "a*b*c", true},
        {"abxc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"ação.txt", "AÇÃO.*", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " ~ " << c.mask;
}

TEST(Paths, ListingsAreSortedAndFiltered)
{
    TempProgramFolder folder;
    for (const char* name : {"DB/b.NTX", "DB/A.ntx", "DB/c.ntx", "DB/d.fdb", "DB/.e.ntx", "DB/Sub.NTX/x"})
        folder.write(name, "x");
    // A pipe is no folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("DB/pipe.ntx")).constData(), 0600), 0);

    // By default a listing leaves out hidden names and folders, keeps other entries such as the
    // pipe, and sorts without regard to case, so A.ntx comes before b.NTX.
    EXPECT_EQ(Paths::list(u"db", u"*.NTX"), (QStringList{"A.ntx", "b.NTX", "c.ntx", "pipe.ntx"}));
    // With every option set, the hidden .e.ntx and the folder Sub.NTX join the list, and the dot
    // name sorts first.
    EXPECT_EQ(Paths::list(u"db", u"*.NTX", ListOptions{true, true, true}),
              (QStringList{".e.ntx", "A.ntx", "b.NTX", "c.ntx", "pipe.ntx", "Sub.NTX"}));
    // With these options and "*", only the folder is left.
    EXPECT_EQ(Paths::list(u"db", u"*", ListOptions{false, true, false}), (QStringList{"Sub.NTX"}));
    // listPaths takes the folder and the mask as one path, resolves the folder in any case and
    // returns full paths.
    EXPECT_EQ(Paths::listPaths(u"Db\\*.ntx"),
              (QStringList{folder.file("DB/A.ntx"), folder.file("DB/b.NTX"), folder.file("DB/c.ntx"),
                           folder.file("DB/pipe.ntx")}));
    // A missing folder or an empty pattern gives an empty list.
    EXPECT_TRUE(Paths::list(u"naoexiste", u"*.*").isEmpty());
    EXPECT_TRUE(Paths::listPaths(u"").isEmpty());
}

TEST(ProgramFiles, ReceivedNamesResolveWhateverTheServersCase)
{
    TempProgramFolder folder;
    folder.write("img/PROMO/sorvanel.EXE", "x");
    // The constant finds the received file whatever case the server gave its name.
    EXPECT_EQ(Paths::resolve(platform::os::ProgramFiles::PromoUpdater), folder.file("img/PROMO/sorvanel.EXE"));
}
