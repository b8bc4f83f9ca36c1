/*
 * Tests addToZip, listZip and extractZip on a temporary folder. makeArchive writes archives
 * straight through libzip, so tests can plant names and attributes such as escaping paths or
 * symlinks. It stores data uncompressed so a test can find and damage the bytes. The tests cover
 * adding and replacing entries and reusing existing folders and files whatever their case. They
 * also cover skipping hostile entries while writing the rest, dropping folder names, and not
 * writing through links already on disk. Finally, they check that damaged data stops extraction
 * without a partial file and that failures come back as errors.
 */
#include "platform/zip/ZipArchive.h"

#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace platform::zip;

namespace {

// A name ending in "/" becomes a folder entry; symlink marks the entry as a Unix link whose data
// is the link target.
struct TestEntry
{
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

// Writes an archive entry by entry, whatever the names; stored uncompressed so that tests can
// find and damage an entry's bytes.
void makeArchive(const QString& path, const QList<TestEntry>& entries)
{
    int code = 0;
    // ZIP_TRUNCATE starts each archive empty even when the file already exists.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const TestEntry& e : entries) {
        zip_int64_t index = -1;
        if (e.name.endsWith('/')) {
            // ZIP_FL_ENC_RAW keeps the name's bytes as given, so backslashes and drive letters
            // reach the archive unchanged.
            index = zip_dir_add(archive, e.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // libzip reads the buffer only at zip_close and does not free it (last argument 0), so
            // e.data must stay alive until then, as the caller's list does.
            zip_source_t* source = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
            index = zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_RAW);
            // Stored uncompressed, so the payload appears verbatim in the file for the
            // damaged-data test.
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        ASSERT_GE(index, 0) << e.name.constData() << ": " << zip_strerror(archive);
        // The Unix mode sits in the high 16 bits of the external attributes; S_IFLNK makes it a
        // symbolic link.
        if (e.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // Entries are written only at zip_close; a nonzero return means no archive was written.
    ASSERT_EQ(zip_close(archive), 0);
}

using testing_support::readFile;
using testing_support::writeFile;

QStringList skippedNames(const ExtractReport& report)
{
    QStringList names;
    for (const SkippedEntry& s : report.skipped)
        names << s.name;
    return names;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZipArchiveTest, FilesAddedUnderBareNamesAndExtractedOverExistingOnes)
{
    writeFile(path("enviar/PEDIDO.XML"), "<pedido/>");
    writeFile(path("versaodisc.ini"), "1.0\r\n");
    // Files are added under their bare names, without the enviar/ folder, as the listing below
    // shows.
    ASSERT_TRUE(addToZip(path("enviar/versao.ZIP"), {path("enviar/PEDIDO.XML"), path("versaodisc.ini")}));

    // Adding to an existing archive keeps its entries and replaces one of the same name.
    writeFile(path("versaodisc.ini"), "2.0\r\n");
    writeFile(path("ControleVersao.ini"), "x");
    ASSERT_TRUE(addToZip(path("enviar/versao.ZIP"), {path("versaodisc.ini"), path("ControleVersao.ini")}));

    const auto entries = listZip(path("enviar/versao.ZIP"));
    ASSERT_TRUE(entries) << entries.error().toStdString();
    QStringList names;
    for (const ZipEntry& e : *entries)
        names << e.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"ControleVersao.ini", "PEDIDO.XML", "versaodisc.ini"}));

    writeFile(path("out/versaodisc.ini"), "old content");
    // Keep recreates the entries' folders; an existing file of the same name is overwritten.
    const auto report = extractZip(path("enviar/versao.ZIP"), path("out"), FolderNames::Keep);
    ASSERT_TRUE(report) << report.error().toStdString();
    EXPECT_EQ(report->written.size(), 3);
    EXPECT_TRUE(report->skipped.isEmpty());
    EXPECT_EQ(readFile(path("out/versaodisc.ini")), "2.0\r\n");
    EXPECT_EQ(readFile(path("out/PEDIDO.XML")), "<pedido/>");
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary left
}

// Archives made on Windows spell names in any letter case: what exists is replaced, not doubled.
TEST_F(ZipArchiveTest, ExistingFoldersAndFilesAreFoundWhateverTheirCase)
{
    writeFile(path("out/receber/tudo/paramusu.ini"), "old");
    writeFile(path("out/TEMPLATES/logo.jpg"), "old");
    // The archive names differ in case and separator from the folders on disk.
    makeArchive(path("files.zip"), {
        {"Receber/Tudo/ParamUsu.ini", "new ini"},
        {"templates\\LOGO.JPG", "new logo"},
        {"templates/Novo.htm", "new page"},
        {"Outra/x.txt", "x"},
    });
    const auto report = extractZip(path("files.zip"), path("out"), FolderNames::Keep);
    ASSERT_TRUE(report) << report.error().toStdString();
    EXPECT_TRUE(report->skipped.isEmpty());
    // Only three top folders exist: Receber and templates matched the existing receber and
    // TEMPLATES, whose spelling on disk is kept, and Outra is new.
    EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Outra", "TEMPLATES", "receber"}));
    EXPECT_EQ(QDir(path("out/receber/tudo")).entryList(QDir::Files | QDir::Hidden), QStringList{"paramusu.ini"});
    EXPECT_EQ(readFile(path("out/receber/tudo/paramusu.ini")), "new ini");
    // Novo.htm joins the existing TEMPLATES folder rather than a new templates one.
    EXPECT_EQ(QDir(path("out/TEMPLATES")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Novo.htm", "logo.jpg"}));
    EXPECT_EQ(readFile(path("out/TEMPLATES/logo.jpg")), "new logo");
    EXPECT_EQ(readFile(path("out/Outra/x.txt")), "x");
}

TEST_F(ZipArchiveTest, HostileEntriesAreSkippedAndTheOthersWritten)
{
    // Each hostile name is skipped on its own while the good entries around it are still written.
    makeArchive(path("hostile.zip"), {
        {"good.txt", "good"},
        {"../evil.txt", "evil"},
        {"sub/../../evil.txt", "evil"},
        {"..\\evil.txt", "evil"},
        {QFile::encodeName(path("absolute.txt")), "evil"},
        {"C:\\evil.txt", "evil"},
        {"link", "/etc/passwd", true},
        {"css\\img\\logo.png", "png"},
        {"empty/", ""},
    });
    const auto report = extractZip(path("hostile.zip"), path("target"), FolderNames::Keep);
    ASSERT_TRUE(report) << report.error().toStdString();
    // written lists names with forward slashes, and the folder entry empty/ is created without
    // being listed.
    EXPECT_EQ(report->written, (QStringList{"good.txt", "css/img/logo.png"}));
    // Skipped names are reported as stored, in archive order; the absolute one is this test
    // folder's own path.
    EXPECT_EQ(skippedNames(*report), (QStringList{"../evil.txt", "sub/../../evil.txt", "..\\evil.txt", path("absolute.txt"),
                                                  "C:\\evil.txt", "link"}));
    EXPECT_EQ(readFile(path("target/css/img/logo.png")), "png");
    EXPECT_TRUE(QFileInfo(path("target/empty")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("absolute.txt")));
    // Neither a link nor a file named link may appear.
    EXPECT_FALSE(QFileInfo(path("target/link")).exists() || QFileInfo(path("target/link")).isSymLink());
}

TEST_F(ZipArchiveTest, DroppingFolderNamesPutsEveryEntryInTheTarget)
{
    makeArchive(path("promo.zip"), {{"site/indice.htm", "<html>"}, {"site\\img\\a.jpg", "jpg"}, {"site/", ""},
                                    {"../b.jpg", "evil"}});
    // Drop writes each file under its last component only, the folder entry site/ creates nothing,
    // and ../b.jpg is still refused.
    const auto report = extractZip(path("promo.zip"), path("tmp_promo"), FolderNames::Drop);
    ASSERT_TRUE(report) << report.error().toStdString();
    EXPECT_EQ(report->written, (QStringList{"indice.htm", "a.jpg"}));
    EXPECT_EQ(skippedNames(*report), QStringList{"../b.jpg"});
    EXPECT_EQ(QDir(path("tmp_promo")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"a.jpg", "indice.htm"}));
}

TEST_F(ZipArchiveTest, LinksOnDiskAreNeverWrittenThrough)
{
    writeFile(path("outside/keep.txt"), "outside");
    QDir().mkpath(path("target"));
    // target/sub links to a folder outside the target, and target/keep.txt to a file outside it.
    ASSERT_TRUE(QFile::link(path("outside"), path("target/sub")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("target/keep.txt")));
    makeArchive(path("a.zip"), {{"sub/x.txt", "via link"}, {"keep.txt", "replaced"}});

    const auto report = extractZip(path("a.zip"), path("target"), FolderNames::Keep);
    ASSERT_TRUE(report) << report.error().toStdString();
    // An entry whose path runs through a linked folder is skipped, so nothing lands outside.
    EXPECT_EQ(skippedNames(*report), QStringList{"sub/x.txt"});
    EXPECT_FALSE(QFileInfo::exists(path("outside/x.txt")));
    // The link named like an entry is replaced by the entry; its target is left alone.
    EXPECT_EQ(readFile(path("outside/keep.txt")), "outside");
    EXPECT_FALSE(QFileInfo(path("target/keep.txt")).isSymLink());
    EXPECT_EQ(readFile(path("target/keep.txt")), "replaced");
}

TEST_F(ZipArchiveTest, DamagedDataEndTheExtractionWithoutAHalfFile)
{
    const QByteArray payload(4000, 'p');
    makeArchive(path("damaged.zip"), {{"first.txt", "first"}, {"second.txt", payload}});
    QByteArray bytes = readFile(path("damaged.zip"));
    const qsizetype at = bytes.indexOf(payload);
    ASSERT_GE(at, 0);
    // One byte of the stored payload is changed, so second.txt's data no longer matches its
    // checksum when read.
    bytes[at + 100] = 'X';
    writeFile(path("damaged.zip"), bytes);
    writeFile(path("target/second.txt"), "previous");

    const auto report = extractZip(path("damaged.zip"), path("target"), FolderNames::Keep);
    // The extraction as a whole fails. first.txt, written earlier, stays, second.txt keeps its
    // previous content, and no temporary file remains, hence the count of 2.
    ASSERT_FALSE(report);
    EXPECT_EQ(readFile(path("target/first.txt")), "first");
    EXPECT_EQ(readFile(path("target/second.txt")), "previous");
    EXPECT_EQ(QDir(path("target")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ZipArchiveTest, FailuresAreErrors)
{
    writeFile(path("not.zip"), "this is not an archive");
    EXPECT_FALSE(listZip(path("not.zip")));
    EXPECT_FALSE(extractZip(path("not.zip"), path("t"), FolderNames::Keep));
    // A missing archive is an error too, not an empty extraction.
    EXPECT_FALSE(extractZip(path("missing.zip"), path("t"), FolderNames::Keep));

    writeFile(path("a.txt"), "a");
    ASSERT_TRUE(addToZip(path("a.zip"), {path("a.txt")}));
    const QByteArray before = readFile(path("a.zip"));
    // One missing file makes the whole add fail and leaves the archive byte for byte as it was.
    EXPECT_FALSE(addToZip(path("a.zip"), {path("a.txt"), path("missing.txt")}));
    EXPECT_EQ(readFile(path("a.zip")), before);
}
