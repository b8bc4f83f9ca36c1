#include "FilePackageFuzzEntry.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The fuzzer's seed packages, replayed in every build: each must go through the reader
// without breaking its promises.
TEST(FilePackageSeeds, EverySeedIsReadSafely)
{
    const QDir seeds(testing_support::fixturePath("package"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 8);
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzzFilePackage(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
}
