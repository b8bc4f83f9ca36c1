#include "fuzz/SheetFuzzEntry.h"

#include "platform/sheet/Sheet.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fuzzers' seeds and every input they found (tests/fixtures/sheet/fuzz/<kind>), replayed in
// every build: each goes through the readers without breaking their promises, and through the
// reader program as the order window reads a file, which answers for each. The inputs named
// freexl-* made FreeXL itself read past its buffers: they go through the reader program only,
// where such a read (a crash, or garbage taken for data) ends within that process. The emptied-*
// inputs (saved by the office suite) hold numbers whose format shows nothing in the last row or
// column: the cell is empty, the last used cell stays where the number was.
TEST(SheetFuzzCorpus, EverySeedAndFoundInputIsReadSafely)
{
    const struct { const char* folder; SheetKind kind; } kinds[] = {
        {"xls", SheetKind::Xls}, {"xlsx", SheetKind::Xlsx}, {"csv", SheetKind::Csv}};
    QTemporaryDir dir;
    for (const auto& k : kinds) {
        const QDir corpus(testing_support::fixturePath(QStringLiteral("sheet/fuzz/") + QLatin1String(k.folder)));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        EXPECT_GE(names.size(), 2) << k.folder;
        for (const QString& name : names) {
            SCOPED_TRACE((QLatin1String(k.folder) + u'/' + name).toStdString());
            QFile file(corpus.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const bool breaksFreeXL = name.startsWith(u"freexl-");
            if (!breaksFreeXL)
                fuzzSheet(k.kind, reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));

            // Through the reader program, under a name with the kind's ending.
            const QString copy = dir.filePath(QStringLiteral("entrada.") + QLatin1String(k.folder));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(corpus.filePath(name), copy));
            const auto read = platform::sheet::readFirstSheet(copy);
            EXPECT_EQ(read.ok(), read.message.isEmpty());
            if (breaksFreeXL || !read.ok())
                continue;
            // The answer is the sheet the reader saw, down to its last used cell.
            const auto here = platform::sheet::readFirstSheetHere(copy);
            ASSERT_TRUE(here.ok()) << here.message.toStdString();
            EXPECT_EQ(read.sheet.cellCount(), here.sheet.cellCount());
            EXPECT_EQ(read.sheet.lastRow(), here.sheet.lastRow());
            EXPECT_EQ(read.sheet.lastColumn(), here.sheet.lastColumn());
        }
    }
}

} // namespace
