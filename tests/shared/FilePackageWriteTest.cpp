/*
 * These tests write real folders and check the packages that shared::CompressFiles writes, and the
 * counts that shared::ContaArq gives. Each package is read back with the package_bytes helpers,
 * which use zlib independently of the code under test. The folder is listed before and after each
 * call, including hidden entries, to show which files were deleted and that nothing else was left
 * behind. The failure cases check that a refused or broken run leaves the sources, any older
 * package of the same name and the listing unchanged.
 */
#include "PackageBytes.h"
#include "shared/FilePackage.h"
#include "support/Assertions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace package_bytes;

namespace {

QStringList visibleAndHidden(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file with a dot name would
    // show up. The list is sorted by name, so it can be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(CompressFiles, WritesTheKnownBytesAndLeavesItselfOut)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "abc");
    // The package lies in the packed folder and matches the mask.
    const platform::os::Status status = shared::CompressFiles(dir.path(), dir.filePath("PEDIDO.ZIP"), "*.*", false);
    ASSERT_OK(status);
    EXPECT_EQ(readFile(dir.filePath("PEDIDO.ZIP")).toHex(),
              QByteArray("01000000" "05000000" "612e747874" "03000000" "78da4b4c4a0600024d0127"));
    // With deletion off, the source stays beside the package. The package was written into the
    // folder it packs, and it matches "*.*", yet it was not packed into itself.
    EXPECT_EQ(visibleAndHidden(dir.path()), QStringList({"PEDIDO.ZIP", "a.txt"}));
}

TEST(CompressFiles, PackageIsReadableByPlainZlib)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("enviar");
    const QString folder = dir.filePath("enviar");
    // Mixes 300 KB of bytes that deflate can hardly shrink with 500 KB of one repeated byte, so
    // the stream holds both kinds of data.
    const QByteArray big = noise(300 * 1024, 7) + QByteArray(500 * 1024, 'x');
    writeFile(folder + "/Relatório.ini", "a=1\r\n");
    writeFile(folder + "/empty.ini", "");
    writeFile(folder + "/big.INI", big);
    writeFile(folder + "/other.txt", "not taken");
    writeFile(folder + "/.hidden.ini", "not taken");
    QDir(folder).mkdir("sub.ini");
    QFile::link(folder + "/other.txt", folder + "/link.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.ini").constData(), 0600), 0);

    // Only three names are counted. The mask matches "big.INI" regardless of letter case, while
    // the other extension, the hidden file, the folder, the symbolic link and the pipe are all
    // skipped, even where the name ends in ".ini".
    ASSERT_EQ(shared::ContaArq(folder, "versao.ZIP", "*.ini"), 3);
    const QString packagePath = dir.filePath("versao.ZIP");
    ASSERT_TRUE(shared::CompressFiles(folder, packagePath, "*.ini", false).ok());

    const QByteArray bytes = readFile(packagePath);
    const std::vector<Entry> entries = readAll(bytes);
    ASSERT_EQ(entries.size(), 3u);
    // Name order, letter case ignored; names as Windows-1252 bytes.
    EXPECT_EQ(entries[0].name, QByteArray("big.INI"));
    EXPECT_EQ(entries[0].data, big);
    EXPECT_EQ(entries[1].name, QByteArray("empty.ini"));
    EXPECT_EQ(entries[1].data, QByteArray());
    EXPECT_EQ(entries[2].name, QByteArray("Relat\xF3rio.ini"));
    EXPECT_EQ(entries[2].data, QByteArray("a=1\r\n"));
    // Streams are level 9 with a 32 KB window: header 78 DA.
    EXPECT_EQ(bytes.mid(4 + 4 + 7 + 4, 2), QByteArray("\x78\xDA"));
}

TEST(CompressFiles, EmptyFolderGivesAnEmptyPackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(shared::CompressFiles(dir.path(), dir.filePath("x.zip"), "*.*", true).ok());
    // A package with no entries is only its count field, 0, as four zero bytes.
    EXPECT_EQ(readFile(dir.filePath("x.zip")), QByteArray(4, '\0'));
    // With the default mask, the package itself is left out of the count, so the count is 0.
    EXPECT_EQ(shared::ContaArq(dir.path(), "x.zip"), 0);
}

TEST(CompressFiles, DeletesItsSourcesOnlyAfterThePackageIsInPlace)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "first");
    writeFile(dir.filePath("b.txt"), "second");
    ASSERT_TRUE(shared::CompressFiles(dir.path(), dir.filePath("PEDIDO.ZIP"), "*.*", true).ok());
    // Both sources are gone and only the package remains.
    EXPECT_EQ(visibleAndHidden(dir.path()), QStringList({"PEDIDO.ZIP"}));
    const std::vector<Entry> entries = readAll(readFile(dir.filePath("PEDIDO.ZIP")));
    ASSERT_EQ(entries.size(), 2u);
    // Entries come in name order, so the second one holds b.txt's data.
    EXPECT_EQ(entries[1].data, QByteArray("second"));
}

// A failure half-way leaves the sources, an older package of that name and nothing else.
TEST(CompressFiles, FailureLeavesSourcesAndOldPackageUntouched)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("PEDIDO.ZIP"), "older package");
    writeFile(dir.filePath("a.txt"), "stored first");
    // 2 GB do not fit the size field (a sparse file takes no room).
    QFile tooBig(dir.filePath("z.bin"));
    // 1 << 31 is 2147483648, one more than the largest qint32 (2147483647).
    ASSERT_TRUE(tooBig.open(QIODevice::WriteOnly) && tooBig.resize(qint64(1) << 31));
    tooBig.close();
    // The snapshot holds the older package, a.txt and z.bin. The listing after the failed run must
    // equal it exactly.
    const QStringList before = visibleAndHidden(dir.path());

    const platform::os::Status status = shared::CompressFiles(dir.path(), dir.filePath("PEDIDO.ZIP"), "*.*", true);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(visibleAndHidden(dir.path()), before);
    EXPECT_EQ(readFile(dir.filePath("PEDIDO.ZIP")), QByteArray("older package"));
    EXPECT_EQ(readFile(dir.filePath("a.txt")), QByteArray("stored first"));

    // The source folder does not exist.
    EXPECT_FALSE(shared::CompressFiles(dir.filePath("missing"), dir.filePath("x.zip"), "*.*", true).ok());
    // The folder meant to hold the package does not exist.
    EXPECT_FALSE(shared::CompressFiles(dir.path(), dir.filePath("missing/x.zip"), "*.*", true).ok());
    EXPECT_EQ(visibleAndHidden(dir.path()), before);
}

// A file whose name the reader would refuse (or split into folders) is not packed as if it
// would arrive: the package is refused and the file named.
TEST(CompressFiles, RefusesANameItsReaderWouldRefuse)
{
    // One name carries a colon, one a control character and one a backslash.
    for (const QString& name : {QStringLiteral("a:b.txt"), QStringLiteral("tab\tname.txt"), QStringLiteral("pasta\\x.txt")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        writeFile(dir.filePath("PEDIDO.ZIP"), "older package");
        writeFile(dir.filePath("a.txt"), "fine");
        writeFile(dir.filePath(name), "refused");
        const QStringList before = visibleAndHidden(dir.path());
        const platform::os::Status status = shared::CompressFiles(dir.path(), dir.filePath("PEDIDO.ZIP"), "*.*", true);
        ASSERT_FALSE(status.ok());
        // The error message must name the refused file.
        EXPECT_TRUE(status.error().contains(name)) << status.error().toStdString();
        EXPECT_EQ(visibleAndHidden(dir.path()), before);
        EXPECT_EQ(readFile(dir.filePath("PEDIDO.ZIP")), QByteArray("older package"));
    }
}

TEST(ContaArq, CountsMatchingFilesAndReportsAnUnreadableFolder)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("A.INI"), "");
    writeFile(dir.filePath("b.ini"), "");
    writeFile(dir.filePath("noext"), "");
    writeFile(dir.filePath("versao.ZIP"), "");
    EXPECT_EQ(shared::ContaArq(dir.path(), "versao.ZIP", "*.ini"), 2);
    // "*.*" takes names without a dot too; the package's name is compared exactly.
    EXPECT_EQ(shared::ContaArq(dir.path(), "versao.ZIP"), 3);
    // Only the exact package name is excluded. "VERSAO.ZIP" differs in letter case, so versao.ZIP
    // is counted along with A.INI, b.ini and noext, giving 4.
    EXPECT_EQ(shared::ContaArq(dir.path(), "VERSAO.ZIP"), 4);
    try {
        shared::ContaArq(dir.filePath("missing"), "x.zip");
        FAIL() << "no error";
    } catch (const shared::FilePackageError& e) {
        EXPECT_TRUE(e.message().startsWith("\rErro em \"ContaArq\": ")) << e.what();
    }
}
