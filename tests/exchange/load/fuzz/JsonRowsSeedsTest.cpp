#include "JsonRowsFuzzEntry.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The fuzzer's seed files and what it found, replayed in every build: each goes through the
// reader without breaking its promises, and is read ("ok-*") or refused ("bad-*") as its name says.
TEST(JsonRowsSeeds, EverySeedIsReadOrRefusedAsNamed)
{
    const QDir seeds(testing_support::fixturePath("jsonrows"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 20);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(name.startsWith("ok-") || name.startsWith("bad-"));
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const platform::os::Status status =
            fuzzJsonRows(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
        EXPECT_EQ(status.ok(), name.startsWith("ok-")) << status.error().toStdString();
    }
}
