/*
 * Checks deleteOldFiles against a temporary program folder: files are created by relative path,
 * some get a modification time in the past, and the test expects every regular file that matches a
 * backslash-separated mask and is old enough to be gone. Matching ignores case in both the folder
 * name and the extension. Names starting with a dot and directories are skipped. Missing folders,
 * empty masks and a lone separator must pass without throwing.
 */
#include "core/routines/DeleteOldFiles.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {

// Moves the file's modification time back by a fractional number of days. QFile must be open
// before setFileTime, hence the ReadWrite open. For 9.9 days the shift is 9.9 * 86400 = 855360
// seconds.
void age(const TempProgramFolder& folder, const QString& relative, double days)
{
    QFile file(folder.file(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime when = QDateTime::currentDateTime().addSecs(qint64(-days * 86400));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST(DeleteOldFiles, ZeroDaysDeletesEveryMatch)
{
    TempProgramFolder folder;
    for (const char* name : {"DB/a.NTX", "DB/b.ntx", "DB/DADOS.FDB", "DB/.oculto.ntx", "DB/pasta.ntx/x"})
        folder.write(name, "x");
    // With zero days age plays no part, so every matching regular file goes, whatever its date.
    core::deleteOldFiles(0, "DB\\*.NTX");
    EXPECT_FALSE(folder.exists("DB/a.NTX"));
    EXPECT_FALSE(folder.exists("DB/b.ntx"));
    EXPECT_TRUE(folder.exists("DB/DADOS.FDB"));
    EXPECT_TRUE(folder.exists("DB/.oculto.ntx"));
    EXPECT_TRUE(folder.exists("DB/pasta.ntx/x"));
}

TEST(DeleteOldFiles, KeepsFilesYoungerThanTheDays)
{
    TempProgramFolder folder;
    struct Case { const char* name; double age; bool kept; };
    const Case cases[] = {
        {"RETORNOS/novo.htm", 0, true},
        {"RETORNOS/nove.htm", 9, true},
        {"RETORNOS/quase.htm", 9.9, true},
        {"RETORNOS/onze.htm", 11, false},
        {"RETORNOS/velho.HTM", 400, false},
        {"RETORNOS/velho.txt", 400, true},   // not matched by the mask
    };
    for (const Case& c : cases) {
        folder.write(c.name, "x");
        age(folder, c.name, c.age);
    }
    // Ten days splits the cases: 9.9 days stays and 11 days goes. The lower-case "retornos" and
    // ".htm" in the mask still match "RETORNOS" and ".HTM".
    core::deleteOldFiles(10, "retornos\\*.htm");
    for (const Case& c : cases)
        EXPECT_EQ(folder.exists(c.name), c.kept) << c.name;
}

TEST(DeleteOldFiles, FailuresPassInSilence)
{
    TempProgramFolder folder;
    EXPECT_NO_THROW(core::deleteOldFiles(0, "naoexiste\\*.*"));
    EXPECT_NO_THROW(core::deleteOldFiles(0, ""));
    EXPECT_NO_THROW(core::deleteOldFiles(0, "\\"));
}
