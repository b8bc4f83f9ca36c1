/*
 * Tests reading file packages. A package is a little-endian 32-bit entry count, then for each
 * entry a 32-bit name length, the name, a 32-bit size and a zlib stream. UnpackFilePackage finds
 * the package by name in a folder and writes its entries into a destination. readFilePackage feeds
 * an open package to a PackageFolderSink; subclasses here override its outputCreated and
 * bringToDisk hooks to stop a child process mid-entry or to count syncs. The tests cover zlib
 * headers, 64 KB block boundaries, where entry names may write, damaged packages, permissions,
 * leftovers of a killed unpack and sync counts.
 */
#include "PackageBytes.h"
#include "shared/FilePackage.h"
#include "shared/FilePackageReader.h"
#include "shared/PackageFolderSink.h"
#include "support/Helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>

using namespace package_bytes;

namespace {

// A package file "in/p._zip" and an empty destination "out" in a fresh folder.
class Unpacking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(m_dir.path()).mkpath("in");
        QDir(m_dir.path()).mkpath("out");
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Each call rewrites the package in place, so one test can unpack several packages into the
    // same out folder.
    void unpack(const QByteArray& package) const
    {
        writeFile(path("in/p._zip"), package);
        shared::UnpackFilePackage(path("in"), "p._zip", path("out"));
    }
    QStringList outFiles(const QString& sub = "out") const
    {
        // Hidden and system entries are listed too, sorted by name, so leftover temporary files
        // starting with a dot show up in the checks.
        return QDir(path(sub)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Streams made elsewhere with other levels and windows carry other headers (78 01, 78 9C, 28 ..).
TEST_F(Unpacking, ReadsStreamsWithAnyValidZlibHeader)
{
    // 300 KB in all, spanning several of the reader's 64 KB blocks, half of it noise that barely
    // compresses.
    const QByteArray big = noise(200 * 1024, 3) + QByteArray(100 * 1024, 'y');
    // The third argument of entry is the compression level, 0 storing the data. The fourth, 9,
    // asks for a 512-byte window. So the streams begin with different zlib headers.
    unpack(package({entry("one.txt", "level one", 1), entry("six.txt", "level six", 6),
                    entry("small-window.txt", "window of 512 bytes", 9, 9), entry("big.bin", big, 0),
                    entry("empty.txt", "", 1), entry("last.txt", "after everything", 9)}));
    EXPECT_EQ(outFiles(), QStringList({"big.bin", "empty.txt", "last.txt", "one.txt", "six.txt", "small-window.txt"}));
    EXPECT_EQ(readFile(path("out/one.txt")), QByteArray("level one"));
    EXPECT_EQ(readFile(path("out/six.txt")), QByteArray("level six"));
    EXPECT_EQ(readFile(path("out/small-window.txt")), QByteArray("window of 512 bytes"));
    EXPECT_EQ(readFile(path("out/big.bin")), big);
    EXPECT_EQ(readFile(path("out/empty.txt")), QByteArray());
    EXPECT_EQ(readFile(path("out/last.txt")), QByteArray("after everything"));
}

TEST_F(Unpacking, RoundTripKeepsWindows1252NamesAndReplacesDuplicates)
{
    QDir(path("src")).mkpath(".");
    writeFile(path("src/Relatório.ini"), "x=ç\r\n");
    ASSERT_TRUE(shared::CompressFiles(path("src"), path("in/p._zip"), "*.*", false).ok());
    // The package is asked for as "P._ZIP" but was written as p._zip, so its name is matched
    // without regard to letter case.
    shared::UnpackFilePackage(path("in"), "P._ZIP", path("out"));
    EXPECT_EQ(readFile(path("out/Relatório.ini")), QByteArray("x=ç\r\n"));

    writeFile(path("out/paramusu.ini"), "old");
    // Both entry names match the existing paramusu.ini without regard to case. Each replaces it in
    // turn, the file keeps its name on disk, and it ends holding "second".
    unpack(package({entry("ParamUsu.ini", "first"), entry("PARAMUSU.INI", "second")}));
    // The file that exists under another letter case is replaced, not doubled.
    EXPECT_EQ(outFiles(), QStringList({"Relatório.ini", "paramusu.ini"}));
    EXPECT_EQ(readFile(path("out/paramusu.ini")), QByteArray("second"));
}

TEST_F(Unpacking, CountZeroWritesNothing)
{
    // Four zero bytes make a count of zero entries.
    unpack(QByteArray(4, '\0'));
    EXPECT_TRUE(outFiles().isEmpty());
}

// The reader works in 64 KB blocks: a stream ending on a block boundary, and a trailer cut by
// one, must both leave the reader right at the next entry.
TEST_F(Unpacking, StreamsEndingAtOrAcrossABlockBoundary)
{
    constexpr qsizetype block = 64 * 1024;
    const QByteArray data = noise(block - 200, 11);
    const qsizetype streamLength = zlibStream(data).size();
    for (const qsizetype streamEnd : {block, block - 2, block + 1, block + 3}) {
        // The name's length puts the end of the first stream where wanted.
        const qsizetype nameLength = streamEnd - 4 - 4 - 4 - streamLength;
        // The assertion keeps every chosen end reachable with a name of 5 to 250 bytes.
        ASSERT_TRUE(nameLength >= 5 && nameLength <= 250) << nameLength;
        // ".bin" takes 4 of the name's bytes.
        const QByteArray name = QByteArray(nameLength - 4, 'n') + ".bin";
        unpack(package({entry(name, data), entry("next.txt", "next entry")}));
        EXPECT_EQ(readFile(path("out/" + QString::fromLatin1(name))), data) << streamEnd;
        EXPECT_EQ(readFile(path("out/next.txt")), QByteArray("next entry")) << streamEnd;
        // The out folder is emptied between runs, so each run's files are checked alone.
        for (const QString& f : outFiles())
            QFile::remove(path("out/" + f));
    }
}

TEST_F(Unpacking, EntryNamesAreConfinedToTheDestination)
{
    QDir(path("out")).mkpath("Receber/Pedido");
    QDir(path(".")).mkpath("outside");
    // out/link points at a folder outside the destination, and out/victim.txt at a file there;
    // neither may be written through.
    QFile::link(path("outside"), path("out/link"));
    writeFile(path("outside/victim.txt"), "untouched");
    QFile::link(path("outside/victim.txt"), path("out/victim.txt"));
    // As long as a file name may be: its temporary name while unpacking must fit too.
    const QByteArray longName = QByteArray(251, 'n') + ".txt";

    // The refused names cover parent steps, drive and root prefixes, and empty or
    // trailing-separator names. They also cover empty or "." components, control bytes, a byte
    // with no Windows-1252 character, and a path through the link. Accepted names may differ in
    // case from the existing Receber/Pedido and may use either separator.
    const struct {
        QByteArray name;
        const char* writes; // relative to out, or nullptr when refused
    } cases[] = {
        {"..\\evil.txt", nullptr},
        {"../evil.txt", nullptr},
        {"Receber\\..\\..\\evil.txt", nullptr},
        {"C:\\evil.txt", nullptr},
        {"C:evil.txt", nullptr},
        {"\\evil.txt", nullptr},
        {"/evil.txt", nullptr},
        {"", nullptr},
        {"Receber\\", nullptr},
        {"Receber\\\\evil.txt", nullptr},
        {".\\evil.txt", nullptr},
        {QByteArray("ev\0il.txt", 9), nullptr},
        {"ev\til.txt", nullptr},
        {"ev\x81il.txt", nullptr},
        {"link\\evil.txt", nullptr},
        {"receber\\pedido\\ok.txt", "Receber/Pedido/ok.txt"},
        {"Receber/Pedido/ok2.txt", "Receber/Pedido/ok2.txt"},
        {"victim.txt", "victim.txt"},
        {longName, longName.constData()},
    };
    for (const auto& c : cases) {
        // The entry after each case holds the case's name as data. Reading it back shows that the
        // unpack went on past a refused entry.
        unpack(package({entry(c.name, "payload"), entry("after.txt", c.name)}));
        EXPECT_EQ(readFile(path("out/after.txt")), c.name) << c.name.toStdString();
        if (c.writes) {
            EXPECT_EQ(readFile(path("out/") + c.writes), QByteArray("payload")) << c.name.toStdString();
        }
    }
    // No evil.txt appears anywhere, and the folder holding the destination still has only in, out
    // and outside.
    EXPECT_EQ(outFiles(), QStringList({"Receber", "after.txt", "link", QString::fromLatin1(longName), "victim.txt"}));
    EXPECT_EQ(outFiles("out/Receber/Pedido"), QStringList({"ok.txt", "ok2.txt"}));
    EXPECT_EQ(outFiles("outside"), QStringList({"victim.txt"}));
    EXPECT_EQ(readFile(path("outside/victim.txt")), QByteArray("untouched"));
    // victim.txt is now a regular file written in place of the link, while the file the link
    // pointed at is untouched.
    EXPECT_FALSE(QFileInfo(path("out/victim.txt")).isSymLink());
    EXPECT_EQ(outFiles("."), QStringList({"in", "out", "outside"}));
}

// Each damaged package raises; the entries before the damage are written, the damaged one is not.
TEST_F(Unpacking, TruncatedOrDamagedPackagesRaiseAfterTheCompleteEntries)
{
    const QByteArray first = entry("first.txt", "complete");
    const QByteArray secondStream = zlibStream(QByteArray(5000, 'z'));
    const QByteArray secondHead = int32le(10) + "second.txt";
    // whole holds first.txt and a second entry built by hand, so each case can cut or change the
    // second entry at a known offset.
    const QByteArray whole = int32le(2) + first + secondHead + int32le(5000) + secondStream;
    QByteArray badAdler = whole;
    // Flipping bits in the last byte damages only the Adler-32 trailer.
    badAdler[badAdler.size() - 1] = static_cast<char>(badAdler[badAdler.size() - 1] ^ 0x55);
    QByteArray badDeflate = whole;
    // The offset skips the count, the first entry, the second header and size, and the stream's
    // 2-byte zlib header, landing on the first deflate byte.
    badDeflate[4 + first.size() + secondHead.size() + 4 + 2] = '\xFF';

    // With a count of 3 over two entries, both entries are written before the missing third one
    // raises. A size off by one either way is damage even though the stream itself is sound.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList written;
    } cases[] = {
        {"empty file", QByteArray(), {}},
        {"cut in the count", QByteArray(2, '\0'), {}},
        {"negative count", int32le(-1), {}},
        {"negative name length", int32le(1) + int32le(-5) + "x", {}},
        {"name length over the cap", int32le(1) + int32le(100000) + QByteArray(100000, 'a') + int32le(0) + zlibStream(""), {}},
        {"name length past the end", int32le(1) + int32le(900) + "short", {}},
        {"negative size", int32le(1) + int32le(1) + "a" + int32le(-1) + zlibStream(""), {}},
        {"count above the entries", int32le(3) + first + secondHead + int32le(5000) + secondStream, {"first.txt", "second.txt"}},
        {"cut in the second header", whole.left(4 + first.size() + 6), {"first.txt"}},
        {"cut in the second size", whole.left(4 + first.size() + secondHead.size() + 2), {"first.txt"}},
        {"cut in the second stream", whole.left(whole.size() - 20), {"first.txt"}},
        {"cut in the Adler-32 trailer", whole.left(whole.size() - 2), {"first.txt"}},
        {"stream yields fewer bytes", int32le(2) + first + secondHead + int32le(5001) + secondStream, {"first.txt"}},
        {"stream yields more bytes", int32le(2) + first + secondHead + int32le(4999) + secondStream, {"first.txt"}},
        {"bad Adler-32", badAdler, {"first.txt"}},
        {"bad deflate data", badDeflate, {"first.txt"}},
        {"no zlib header", int32le(2) + first + secondHead + int32le(5) + "hello", {"first.txt"}},
    };
    for (const auto& c : cases) {
        for (const QString& f : outFiles())
            QFile::remove(path("out/" + f));
        // Every case must throw FilePackageError, leave exactly the listed complete entries, and
        // keep the package file byte for byte.
        EXPECT_THROW(unpack(c.bytes), shared::FilePackageError) << c.what;
        EXPECT_EQ(outFiles(), c.written) << c.what;
        EXPECT_TRUE(readFile(path("in/p._zip")) == c.bytes) << c.what << ": the package stays";
    }
    // The undamaged package then unpacks fully, so each failure came from the damage and not from
    // the second entry's content.
    unpack(whole);
    EXPECT_EQ(readFile(path("out/second.txt")), QByteArray(5000, 'z'));
}

TEST_F(Unpacking, MissingPackageOrDestinationFolderRaises)
{
    // A missing package, a missing destination and an entry in a missing subfolder all raise. The
    // last writes nothing, unlike the refused names above, which are skipped.
    EXPECT_THROW(shared::UnpackFilePackage(path("in"), "none._zip", path("out")), shared::FilePackageError);
    writeFile(path("in/p._zip"), package({entry("a.txt", "a")}));
    EXPECT_THROW(shared::UnpackFilePackage(path("in"), "p._zip", path("missing")), shared::FilePackageError);
    EXPECT_THROW(unpack(package({entry("nofolder\\a.txt", "a")})), shared::FilePackageError);
    EXPECT_TRUE(outFiles().isEmpty());
}

// A file replaced by an entry keeps its permissions: the shipped settings.conf, readable by its
// user only, stays so.
TEST_F(Unpacking, AReplacedFileKeepsItsPermissions)
{
    QFile shipped(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray settings = shipped.readAll();
    writeFile(path("out/settings.conf"), "old");
    // Mode 0600 makes the file readable and writable by its user only, and the replacement must
    // keep it.
    ASSERT_EQ(::chmod(QFile::encodeName(path("out/settings.conf")).constData(), 0600), 0);
    unpack(package({entry("settings.conf", settings), entry("novo.ini", "x")}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("out/settings.conf")).constData(), &info), 0);
    // Only the permission bits are compared, masked by 07777.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(path("out/settings.conf")), settings);
}

namespace {
const char* const UnpackChildVariable = "TESSORA_TEST_UNPACK_CHILD";

// Unpacks like UnpackFilePackage, but says when the output of "b.txt" was created and waits
// there to be killed.
class StoppingSink : public shared::PackageFolderSink
{
public:
    using PackageFolderSink::PackageFolderSink;

protected:
    // Called as each entry's output file is created. Only b.txt stops here, so a.txt has already
    // been written by then.
    void outputCreated(const QString& target) override
    {
        if (!target.endsWith(QStringLiteral("/b.txt")))
            return;
        std::cout << "CREATED" << std::endl;
        std::getchar(); // the test never writes: this process ends by being killed
    }
};
} // namespace

// Run by Unpacking.TheNextUnpackRemovesWhatAKilledOneLeft.
TESSORA_HELPER(UnpackChild, UnpacksUntilKilled)
{
    // The parent passes its temporary folder through the environment; an empty value means the
    // helper was run on its own.
    const QString folder = qEnvironmentVariable(UnpackChildVariable);
    ASSERT_FALSE(folder.isEmpty());
    QFile package(folder + QStringLiteral("/in/p._zip"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    StoppingSink sink(folder + QStringLiteral("/out"), 0);
    // readFilePackage should block inside outputCreated for b.txt, so returning from it is a
    // failure.
    shared::readFilePackage(package, sink);
    FAIL() << "the unpack ended before it was killed";
}

// An unpack killed while it wrote an entry leaves that entry's hidden temporary file; the next
// unpack into the folder removes it.
TEST_F(Unpacking, TheNextUnpackRemovesWhatAKilledOneLeft)
{
    writeFile(path("out/.keep"), "a hidden file of the user stays");
    writeFile(path("in/p._zip"), package({entry("a.txt", "first"), entry("b.txt", noise(1000, 1)), entry("c.txt", "third")}));
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(UnpackChildVariable), m_dir.path());
    child.setProcessEnvironment(environment);
    // The test binary runs itself with the helper option, so the unpack happens in a child process
    // that can be killed.
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(testing_support::HelperOption) + QStringLiteral("UnpackChild.UnpacksUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    // Output is gathered until CREATED arrives, the child ends, or 30 seconds pass with no output.
    while (!output.contains("CREATED") && child.state() == QProcess::Running && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("CREATED")) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // Nothing half-written under a real name: the user's file and hidden temporary files.
    const QStringList left = outFiles();
    EXPECT_TRUE(left.contains(".keep"));
    // left.size() > 1 requires at least one temporary file besides .keep. Even the complete a.txt
    // must not yet be under its own name.
    EXPECT_TRUE(left.size() > 1 && std::all_of(left.begin(), left.end(), [](const QString& name) {
        return name == ".keep" || (name.startsWith('.') && name.endsWith(".tsr-tmp"));
    })) << left.join(' ').toStdString();

    // The following unpack removes the hidden .tsr-tmp files but leaves the user's .keep.
    shared::UnpackFilePackage(path("in"), "p._zip", path("out"));
    EXPECT_EQ(outFiles(), QStringList({".keep", "a.txt", "b.txt", "c.txt"}));
}

namespace {
// Unpacks like UnpackFilePackage and counts the times it brings its files to disk.
class CountingSink : public shared::PackageFolderSink
{
public:
    using PackageFolderSink::PackageFolderSink;
    int syncs = 0;

protected:
    platform::os::Status bringToDisk() override
    {
        ++syncs;
        // The base sync still runs, so counting changes nothing in how the files reach disk.
        return PackageFolderSink::bringToDisk();
    }
};
} // namespace

// Many small entries go to disk together, one sync for the package, and each is in place with its
// own bytes afterwards; large entries still go in groups, so the room a package takes twice
// (replaced files beside their new copies) stays bounded.
TEST_F(Unpacking, ManySmallEntriesAreBroughtToDiskOnceAndLargeOnesInGroups)
{
    struct Case
    {
        int entries;
        qsizetype bytesEach;
        int syncs;
    };
    // 2500 entries of a few bytes each need one sync. Five entries of 12 MB, 60 MB in all, are
    // synced in two groups.
    const Case cases[] = {{2500, 40, 1}, {5, 12 * 1024 * 1024, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        QTemporaryDir out;
        std::vector<QByteArray> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back(entry(QByteArray("f") + QByteArray::number(i) + ".txt",
                                    c.bytesEach < 100 ? QByteArray("entry ") + QByteArray::number(i) : QByteArray(c.bytesEach, 'x')));
        writeFile(path("in/p._zip"), package(entries));
        QFile file(path("in/p._zip"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        {
            CountingSink sink(out.path(), 0);
            shared::readFilePackage(file, sink);
            EXPECT_EQ(sink.syncs, c.syncs);
        }
        // Hidden files are counted too, so a leftover temporary file would break the equality with
        // the entry count.
        const QStringList names = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(names.size(), c.entries);
        if (c.bytesEach < 100) {
            // The first, a middle and the last entry are checked.
            for (int i : {0, 1234, c.entries - 1})
                EXPECT_EQ(readFile(out.filePath(QStringLiteral("f%1.txt").arg(i))), QByteArray("entry ") + QByteArray::number(i));
        }
    }
}
