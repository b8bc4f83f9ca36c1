/*
 * Tests for the exchange-file steps of commclient: building the upload packages in enviar, in
 * package mode and in ZIP mode; expanding and unpacking what arrived under receber; and installing
 * and removing the promo page. Each test lays out files in a fresh TempProgramFolder, calls one
 * commclient function, and then checks folder listings, file bytes or archive entries. The fixture
 * helpers make the inputs in two ways. writePackage builds a file package with
 * shared::CompressFiles. writeZip builds a plain zip with platform::zip::addToZip. packageEntries
 * reads a package back by unpacking it into a temporary folder.
 */
#include "commclient/ExchangeFiles.h"
#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"
#include "support/TempProgramFolder.h"

#include "support/LoadMarkState.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using testing_support::TempProgramFolder;

namespace {

class ExchangeFilesTest : public ::testing::Test
{
protected:
    // Names only files, sorted by name ignoring case, so expected lists follow that order:
    // "old.zip", "PEDIDO.ZIP", "versao.ZIP". A folder that does not exist lists as empty.
    QStringList files(const QString& folder) const
    {
        return QDir(m_folder.file(folder)).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    // The entries of a file package, unpacked into a folder of their own.
    QStringList packageEntries(const QString& relative) const
    {
        // The temporary folder and its unpacked entries are removed when out leaves scope, after
        // the listing below is taken.
        QTemporaryDir out;
        const QFileInfo info(m_folder.file(relative));
        // UnpackFilePackage takes the package's folder and file name apart, so the relative path
        // is split through QFileInfo.
        shared::UnpackFilePackage(info.absolutePath(), info.fileName(), out.path());
        return QDir(out.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    // Writes a file package at relative from name → content pairs.
    void writePackage(const QString& relative, const QList<std::pair<QString, QByteArray>>& entries) const
    {
        QTemporaryDir source;
        for (const auto& [name, bytes] : entries) {
            QFile f(source.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        // The target's folder is made first so that nested targets such as
        // receber/pedido/carga.zip can be written.
        QDir().mkpath(QFileInfo(m_folder.file(relative)).absolutePath());
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on and
        // fails later on what is missing.
        ASSERT_TRUE(shared::CompressFiles(source.path(), m_folder.file(relative), QStringLiteral("*.*"), false));
    }
    // Unlike writePackage, entry names may hold sub-folders, such as "img/logo_new.png"; each
    // folder is made in the source before the file is written.
    void writeZip(const QString& relative, const QList<std::pair<QString, QByteArray>>& entries) const
    {
        QTemporaryDir source;
        QStringList paths;
        for (const auto& [name, bytes] : entries) {
            QDir().mkpath(QFileInfo(source.filePath(name)).absolutePath());
            QFile f(source.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            // fileName() is the full path given to QFile, so addToZip receives absolute source
            // paths.
            paths << f.fileName();
        }
        QDir().mkpath(QFileInfo(m_folder.file(relative)).absolutePath());
        ASSERT_TRUE(platform::zip::addToZip(m_folder.file(relative), paths));
    }

    // gtest builds a new fixture for each test, so every test starts from an empty program folder.
    TempProgramFolder m_folder;
};

// Expected in package mode: TESSPED.PED and PEDIDO.XML go into PEDIDO.ZIP and the ped.ok marker is
// removed. The three version .ini files go into versao.ZIP, while DtCargaUsu.ini is left out. The
// leftover old.zip is kept as it was.
TEST_F(ExchangeFilesTest, PackageModePacksOrdersWithoutMarkerOrLeftoverArchives)
{
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "orders");
    m_folder.write(QStringLiteral("enviar/PEDIDO.XML"), "<xml/>");
    m_folder.write(QStringLiteral("enviar/ped.ok"), "");
    m_folder.write(QStringLiteral("enviar/old.zip"), "left from before");
    m_folder.write(QStringLiteral("versaodisc.ini"), "1.0.0.0\r\n");
    m_folder.write(QStringLiteral("versaotessora.ini"), "1\r\n");
    m_folder.write(QStringLiteral("ControleVersao.ini"), "1\r\n");
    m_folder.write(QStringLiteral("DtCargaUsu.ini"), "XX\r\n");
    ASSERT_TRUE(commclient::BuildPackageUploads());
    // The order is case-insensitive by name, which is why "old.zip" comes before "PEDIDO.ZIP".
    EXPECT_EQ(files(QStringLiteral("enviar")), (QStringList{QStringLiteral("old.zip"), QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
    EXPECT_EQ(packageEntries(QStringLiteral("enviar/PEDIDO.ZIP")), (QStringList{QStringLiteral("PEDIDO.XML"), QStringLiteral("TESSPED.PED")}));
    EXPECT_EQ(packageEntries(QStringLiteral("enviar/versao.ZIP")),
              (QStringList{QStringLiteral("ControleVersao.ini"), QStringLiteral("versaodisc.ini"), QStringLiteral("versaotessora.ini")}));
    // The originals in the program folder stay.
    EXPECT_TRUE(m_folder.exists(QStringLiteral("versaotessora.ini")));
}

TEST_F(ExchangeFilesTest, AnUnsentOrderPackageIsNeverPackedOver)
{
    writePackage(QStringLiteral("enviar/PEDIDO.ZIP"), {{QStringLiteral("TESSPED.PED"), "first orders"}});
    // The bytes are taken before building, so any rewrite of the waiting package shows as a
    // difference.
    const QByteArray waiting = m_folder.read(QStringLiteral("enviar/PEDIDO.ZIP"));
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "second orders");
    m_folder.write(QStringLiteral("enviar/ped.ok"), "");
    ASSERT_TRUE(commclient::BuildPackageUploads());
    EXPECT_EQ(m_folder.read(QStringLiteral("enviar/PEDIDO.ZIP")), waiting);
    EXPECT_EQ(m_folder.read(QStringLiteral("enviar/TESSPED.PED")), "second orders");
    EXPECT_TRUE(m_folder.exists(QStringLiteral("enviar/ped.ok")));

    // The same in ZIP mode.
    m_folder.write(QStringLiteral("enviar/PEDIDO.XML"), "<xml/>");
    // The ZIP-mode builder must also leave the waiting package alone and keep the new PEDIDO.XML
    // unpacked.
    ASSERT_TRUE(commclient::BuildZipUploads());
    EXPECT_EQ(m_folder.read(QStringLiteral("enviar/PEDIDO.ZIP")), waiting);
    EXPECT_TRUE(m_folder.exists(QStringLiteral("enviar/PEDIDO.XML")));
}

// Without ped.ok the orders are not packed: TESSPED.PED stays loose and only versao.ZIP is built.
TEST_F(ExchangeFilesTest, WithoutMarkerOnlyVersionsArePacked)
{
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "orders");
    m_folder.write(QStringLiteral("versaotessora.ini"), "1\r\n");
    ASSERT_TRUE(commclient::BuildPackageUploads());
    EXPECT_EQ(files(QStringLiteral("enviar")), (QStringList{QStringLiteral("TESSPED.PED"), QStringLiteral("versao.ZIP")}));
}

// ZIP mode stores each entry under its bare name. Unlike package mode, it keeps ped.ok while the
// loose TESSPED.PED is removed.
TEST_F(ExchangeFilesTest, ZipModeBuildsArchivesOfBareNames)
{
    m_folder.write(QStringLiteral("enviar/TESSPED.PED"), "orders");
    m_folder.write(QStringLiteral("enviar/ped.ok"), "");
    m_folder.write(QStringLiteral("versaodisc.ini"), "1.0.0.0\r\n");
    ASSERT_TRUE(commclient::BuildZipUploads());
    const auto orders = platform::zip::listZip(m_folder.file(QStringLiteral("enviar/PEDIDO.ZIP")));
    ASSERT_TRUE(orders.ok());
    ASSERT_EQ(orders->size(), 1);
    EXPECT_EQ(orders->at(0).name, QStringLiteral("TESSPED.PED"));
    const auto versions = platform::zip::listZip(m_folder.file(QStringLiteral("enviar/versao.ZIP")));
    ASSERT_TRUE(versions.ok());
    EXPECT_EQ(versions->at(0).name, QStringLiteral("versaodisc.ini"));
    EXPECT_EQ(files(QStringLiteral("enviar")), (QStringList{QStringLiteral("ped.ok"), QStringLiteral("PEDIDO.ZIP"), QStringLiteral("versao.ZIP")}));
}

// The load package arrives in receber/pedido. Expected afterwards: CLIENTE.xml, PRODUTO.XMOLD and
// PRECO._json are cleared from receber/tudo, keep.ini is kept, and carga.zip is replaced by its
// entry.
TEST_F(ExchangeFilesTest, ALoadPackageInPedidoClearsTheOldLoadFilesOfTudo)
{
    m_folder.write(QStringLiteral("receber/tudo/CLIENTE.xml"), "old");
    m_folder.write(QStringLiteral("receber/tudo/PRODUTO.XMOLD"), "old");
    m_folder.write(QStringLiteral("receber/tudo/PRECO._json"), "old");
    m_folder.write(QStringLiteral("receber/tudo/keep.ini"), "keep");
    writePackage(QStringLiteral("receber/pedido/carga.zip"), {{QStringLiteral("PRODUTO.json"), "new"}});
    commclient::ExpandReceivedPackages();
    EXPECT_EQ(files(QStringLiteral("receber/tudo")), QStringList{QStringLiteral("keep.ini")});
    EXPECT_EQ(files(QStringLiteral("receber/pedido")), QStringList{QStringLiteral("PRODUTO.json")});
}

// A package cut short must change nothing: the old CLIENTE.xml stays, the damaged package is gone,
// and no folder is left behind, hidden ones included.
TEST_F(ExchangeFilesTest, ADamagedLoadPackageKeepsTheOldLoad)
{
    m_folder.write(QStringLiteral("receber/tudo/CLIENTE.xml"), "old");
    writePackage(QStringLiteral("receber/tudo/carga.zip"), {{QStringLiteral("A.json"), QByteArray(5000, 'a')}, {QStringLiteral("B.json"), "b"}});
    QByteArray bytes = m_folder.read(QStringLiteral("receber/tudo/carga.zip"));
    // Dropping the last 6 bytes makes the package unreadable to the end.
    m_folder.write(QStringLiteral("receber/tudo/carga.zip"), bytes.left(bytes.size() - 6));
    commclient::ExpandReceivedPackages();
    EXPECT_EQ(files(QStringLiteral("receber/tudo")), QStringList{QStringLiteral("CLIENTE.xml")});
    EXPECT_TRUE(QDir(m_folder.file(QStringLiteral("receber/tudo"))).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// An entry whose name holds a folder part is written neither into that folder nor anywhere else.
// The other package in receber/tudo still unpacks, and paramusu.ini lands in receber/pedido.
TEST_F(ExchangeFilesTest, PackageEntriesLandOnlyUnderBareNames)
{
    QDir().mkpath(m_folder.file(QStringLiteral("receber/tudo/sub")));
    QDir().mkpath(m_folder.file(QStringLiteral("receber/pedido")));
    writePackage(QStringLiteral("receber/tudo/retorno.zip"), {{QStringLiteral("RETORNO.HTM"), "r"}});
    // A package naming a sub-folder: written by hand, the writer only takes bare names.
    QByteArray package = m_folder.read(QStringLiteral("receber/tudo/retorno.zip"));
    package.replace("RETORNO.HTM", "sub\\ETORNO.HTM");
    package[4] = char(14);
    // The patched bytes replace the package written just above.
    m_folder.write(QStringLiteral("receber/tudo/retorno.zip"), package);
    writePackage(QStringLiteral("receber/tudo/paramusu.zip"), {{QStringLiteral("paramusu.ini"), "ZIP=1\r\n"}});
    commclient::ExpandReceivedPackages();
    EXPECT_TRUE(QDir(m_folder.file(QStringLiteral("receber/tudo/sub"))).isEmpty());
    EXPECT_EQ(files(QStringLiteral("receber/tudo")), QStringList{QStringLiteral("paramusu.ini")});
    // Expected: paramusu.ini from a package in receber/tudo is placed in receber/pedido, and only
    // its package name stays listed in receber/tudo.
    EXPECT_EQ(m_folder.read(QStringLiteral("receber/pedido/paramusu.ini")), "ZIP=1\r\n");
}

// With 1, carga.zip is read as a file package that replaces the old load, and logo.zip as a zip
// whose image replaces the old logo in IMG. An empty return means no error.
TEST_F(ExchangeFilesTest, OnCloseLoadPackageAndLogoArchiveEachGoTheirWay)
{
    m_folder.write(QStringLiteral("IMG/logo_old.png"), "old logo");
    m_folder.write(QStringLiteral("receber/tudo/CLIENTE.xml"), "old");
    writePackage(QStringLiteral("receber/tudo/carga.zip"), {{QStringLiteral("PRODUTO.json"), "new"}});
    writeZip(QStringLiteral("receber/tudo/logo.zip"), {{QStringLiteral("img/logo_new.png"), "new logo"}});
    EXPECT_EQ(commclient::UnpackOnClose(1), QString());
    // The package read whole leaves the load's mark naming its data files.
    EXPECT_EQ(files(QStringLiteral("receber/tudo")), (QStringList{QStringLiteral("carga.lst"), QStringLiteral("PRODUTO.json")}));
    // The mark left in receber/tudo is expected to name exactly the data file the package brought.
    EXPECT_EQ(testing_support::loadMarkState(m_folder.file(QStringLiteral("receber/tudo"))), QStringLiteral("PRODUTO.json"));
    // The entry's "img/" folder is dropped: the image lands directly in IMG and logo_old.png is
    // gone.
    EXPECT_EQ(files(QStringLiteral("IMG")), QStringList{QStringLiteral("logo_new.png")});
}

// With 0, carga.zip is read as a zip. Its "a/b/" path is flattened to PRODUTO.json, the old
// CLIENTE.xml is not cleared, and carga.lst is still written.
TEST_F(ExchangeFilesTest, InZipModeTheLoadIsAnArchiveAndNothingIsCleared)
{
    m_folder.write(QStringLiteral("receber/tudo/CLIENTE.xml"), "old");
    writeZip(QStringLiteral("receber/tudo/carga.zip"), {{QStringLiteral("a/b/PRODUTO.json"), "new"}});
    EXPECT_EQ(commclient::UnpackOnClose(0), QString());
    EXPECT_EQ(files(QStringLiteral("receber/tudo")), (QStringList{QStringLiteral("carga.lst"), QStringLiteral("CLIENTE.xml"), QStringLiteral("PRODUTO.json")}));
    // The archive placed its data file whole: the mark names it.
    EXPECT_EQ(testing_support::loadMarkState(m_folder.file(QStringLiteral("receber/tudo"))), QStringLiteral("PRODUTO.json"));
}

// A promo.zip under receber/PEDIDO unpacks by bare names into the program folder. The program
// "tessora" and settings.conf must keep their bytes, also against the differently cased
// "Settings.conf". The .gdb entry is not written, banner.jpg is, and the archive itself ends in
// the program folder.
TEST_F(ExchangeFilesTest, APromoArchiveNeverReplacesProgramsOrSettings)
{
    m_folder.write(QStringLiteral("tessora"), "the program");
    m_folder.write(QStringLiteral("settings.conf"), "[database]\n");
    writeZip(QStringLiteral("receber/PEDIDO/promo.zip"), {{QStringLiteral("tessora"), "not a program"},
                                                          {QStringLiteral("Settings.conf"), "[database]\npassword=x\n"},
                                                          {QStringLiteral("x/SB1.gdb"), "no database"},
                                                          {QStringLiteral("pics/banner.jpg"), "banner"}});
    EXPECT_EQ(commclient::UnpackOnClose(1), QString());
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), "the program");
    EXPECT_EQ(m_folder.read(QStringLiteral("settings.conf")), "[database]\n");
    EXPECT_FALSE(m_folder.exists(QStringLiteral("SB1.gdb")));
    EXPECT_EQ(m_folder.read(QStringLiteral("banner.jpg")), "banner");
    // The archive is moved out of receber/PEDIDO into the program folder.
    EXPECT_TRUE(m_folder.exists(QStringLiteral("promo.zip")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("receber/PEDIDO/promo.zip")));
}

// The same rule as the support files Tessora extracts: only a version package brings code, the
// schema, the mapping or a version's extra files.
TEST_F(ExchangeFilesTest, APromoArchiveBringsNoCodeSchemaOrMapping)
{
    // Each name is written first as "shipped" and sent again in the archive as "received". Only
    // the unrelated oferta.png may arrive.
    const QStringList own{QStringLiteral("Convert.so"), QStringLiteral("Brevanto.so"), QStringLiteral("CONF.json"),
                          QStringLiteral("db.XML")};
    QList<std::pair<QString, QByteArray>> entries;
    for (const QString& name : own) {
        m_folder.write(name, "shipped");
        entries.push_back({name, "received"});
    }
    entries.push_back({QStringLiteral("ATUVERSAO.zip"), "received"});
    entries.push_back({QStringLiteral("ALTER.CFG"), "received"});
    entries.push_back({QStringLiteral("oferta.png"), "image"});
    writeZip(QStringLiteral("receber/PEDIDO/promo.zip"), entries);
    EXPECT_EQ(commclient::UnpackOnClose(1), QString());
    for (const QString& name : own)
        EXPECT_EQ(m_folder.read(name), "shipped") << name.toStdString();
    // Neither name existed before, so these checks show the archive did not create them.
    EXPECT_FALSE(m_folder.exists(QStringLiteral("ATUVERSAO.zip")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("ALTER.CFG")));
    EXPECT_EQ(m_folder.read(QStringLiteral("oferta.png")), "image");
}

// The content begins with the zip signature but holds no archive. The error text is expected to
// start with "Erro descompactando;" and a carriage return, and the file stays in place.
TEST_F(ExchangeFilesTest, ADamagedArchiveIsReportedAndStays)
{
    m_folder.write(QStringLiteral("receber/tudo/extra.zip"), "PK\x03\x04 not really");
    const QString message = commclient::UnpackOnClose(1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Erro descompactando;\rErro: "))) << message.toStdString();
    EXPECT_TRUE(m_folder.exists(QStringLiteral("receber/tudo/extra.zip")));
}

// The page's a.jpg, which the archive brings, is installed under a 14-digit prefixed name. b.jpg,
// which is absent, and ../x.jpg, which is not a bare name, get their src turned into source. The
// old page is kept as OLD_INDICE.HTM.
TEST_F(ExchangeFilesTest, PromoPageInstallsStampedImagesAndKeepsOneGeneration)
{
    QDir().mkpath(m_folder.file(QStringLiteral("IMG/Promo")));
    m_folder.write(QStringLiteral("IMG/Promo/INDICE.HTM"), R"(<img src="old.jpg">)");
    m_folder.write(QStringLiteral("IMG/Promo/old.jpg"), "old");
    writeZip(QStringLiteral("receber/tudo/promo.zip"),
             {{QStringLiteral("INDICE.HTM"), R"(<img src="a.jpg"><img src="b.jpg"><img src="../x.jpg">)"},
              {QStringLiteral("a.jpg"), "A"}});
    EXPECT_EQ(commclient::UnpackOnClose(1), QString());
    const QString promo = QStringLiteral("IMG/Promo");
    const QByteArray page = m_folder.read(promo + QStringLiteral("/INDICE.HTM"));
    // Matches src="<14 digits>a.jpg"; the captured name is the installed file's name.
    const QRegularExpression stamped(QStringLiteral(R"re(src="(\d{14}a\.jpg)")re"));
    const auto match = stamped.match(QString::fromLatin1(page));
    ASSERT_TRUE(match.hasMatch()) << page.toStdString();
    EXPECT_TRUE(page.contains(R"(source="b.jpg")"));
    EXPECT_TRUE(page.contains(R"(source="../x.jpg")"));
    EXPECT_EQ(m_folder.read(promo + QLatin1Char('/') + match.captured(1)), "A");
    EXPECT_EQ(m_folder.read(promo + QStringLiteral("/OLD_INDICE.HTM")), R"(<img src="old.jpg">)");
    // files() also lists a removed folder as empty, so this passes whether receber/tmp_promo was
    // emptied or deleted.
    EXPECT_TRUE(files(QStringLiteral("receber/tmp_promo")).isEmpty());

    // The next close removes the page before last with its images; names that are not bare
    // images of the folder are never deleted.
    m_folder.write(QStringLiteral("tessora"), "program");
    // The old page now also names ../../tessora, which points out of IMG/Promo at the program
    // file.
    m_folder.write(promo + QStringLiteral("/OLD_INDICE.HTM"), R"(<img src="old.jpg"><img src="../../tessora">)");
    // Given the absolute Promo folder: expected to delete OLD_INDICE.HTM and the bare images it
    // names, here old.jpg.
    commclient::RemoveOldPromoPage(m_folder.file(promo));
    EXPECT_FALSE(m_folder.exists(promo + QStringLiteral("/old.jpg")));
    EXPECT_FALSE(m_folder.exists(promo + QStringLiteral("/OLD_INDICE.HTM")));
    // The path that reaches outside the folder is not followed, so the program keeps its content.
    EXPECT_EQ(m_folder.read(QStringLiteral("tessora")), "program");
}

// A page naming no images is not installed: no INDICE.HTM appears in the program folder, and the
// page stays in tmp_promo.
TEST_F(ExchangeFilesTest, APageWithoutImagesInstallsNothing)
{
    m_folder.write(QStringLiteral("receber/tmp_promo/INDICE.HTM"), "<p>no images</p>");
    // The first argument is the program folder where an installed page would appear.
    commclient::InstallPromoPage(m_folder.path(), m_folder.file(QStringLiteral("receber/tmp_promo")));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("INDICE.HTM")));
    EXPECT_TRUE(m_folder.exists(QStringLiteral("receber/tmp_promo/INDICE.HTM")));
}

} // namespace
