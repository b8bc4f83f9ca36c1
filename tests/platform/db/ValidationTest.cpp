/*
 * Checks validateDatabase against copies of a real database file damaged in several ways. One
 * source database is filled with 40000 rows, so its file spans more than 100 pages of 16384 bytes.
 * It is then closed and read as bytes. Each case damages a copy, writes it over a fresh, closed
 * temporary database, and expects the validation verdict to match whether the pages survived. A
 * DbError raised at once also counts as a verdict. Trailing zero bytes after the last page count
 * as whole; truncation, zeroed or scrambled pages, and an empty file do not.
 */
#include "platform/db/Validation.h"

#include "platform/db/DbError.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Size in bytes of one page as the test splits the file; every offset below is a multiple of it,
// so page 3 starts at byte 49152.
constexpr qsizetype Page = 16384;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file yields an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT macros in a void helper return only from the helper, so a failed write does not by
    // itself stop the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Pages of random bytes, as a failing disk or a torn copy leaves them.
void scramble(QByteArray& bytes, qsizetype first, int count)
{
    // Seeded from the arguments, so the same damage repeats on every run; first 3 and count 2 give
    // seed 3 * 7919 + 2 = 23759.
    QRandomGenerator random(uint(first) * 7919u + uint(count));
    // Covers bytes first*Page up to (first+count)*Page and stops at the end of the array; for
    // first 3, count 2 that is bytes 49152 to 81919.
    for (qsizetype i = first * Page; i < (first + count) * Page && i < bytes.size(); ++i)
        bytes[i] = char(random.generate() & 0xFF);
}

} // namespace

// The engine's own check, on files as failing disks, interrupted copies and full disks leave
// them: whatever it reads whole is whole, whatever it cannot is not, whatever its size says.
TEST(Validation, TheEngineJudgesTheFileByItsPagesNotByItsSize)
{
    testing_support::TempDatabase source;
    source.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(200));"));
    source.exec(QStringLiteral("SET TERM ^; EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 40000) DO BEGIN "
                               "INSERT INTO T VALUES (:I, LPAD('', 150, 'x')); I = I + 1; END END^ SET TERM ;^"));
    source.connection().close();
    const QByteArray whole = readAll(source.databasePath());
    // Integer division drops any partial trailing page.
    const qsizetype pages = whole.size() / Page;
    ASSERT_GT(pages, 100);

    // Each case pairs a label, a damage applied to a copy of whole, and the verdict expected for
    // it; with 200 pages, "cut at a page" truncates at 100 * 16384 = 1638400 bytes.
    const struct { const char* name; std::function<void(QByteArray&)> damage; bool whole; } cases[] = {
        {"as written", [](QByteArray&) {}, true},
        {"half a page more (a full disk while it grew)", [](QByteArray& b) { b.append(QByteArray(Page / 2, '\0')); }, true},
        {"cut at a page", [&](QByteArray& b) { b.truncate(pages / 2 * Page); }, false},
        {"cut within a page", [&](QByteArray& b) { b.truncate(pages / 2 * Page + 5000); }, false},
        {"zeroed header", [](QByteArray& b) { b.replace(0, Page, QByteArray(Page, '\0')); }, false},
        {"early pages scrambled", [](QByteArray& b) { scramble(b, 3, 2); }, false},
        {"middle pages scrambled", [&](QByteArray& b) { scramble(b, pages / 2, 3); }, false},
        {"middle pages zeroed", [&](QByteArray& b) { b.replace(pages / 2 * Page, 3 * Page, QByteArray(3 * Page, '\0')); }, false},
        {"empty", [](QByteArray& b) { b.clear(); }, false},
    };
    for (const auto& c : cases) {
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.name);
        testing_support::TempDatabase target;
        // The target is closed so that its file can be overwritten with the damaged bytes.
        target.connection().close();
        QByteArray bytes = whole;
        c.damage(bytes);
        writeAll(target.databasePath(), bytes);
        platform::db::ValidationResult result;
        try {
            result = platform::db::validateDatabase(target.params());
        } catch (const platform::db::DbError& error) {
            // The engine refusing the file at once is its verdict too.
            EXPECT_FALSE(c.whole) << error.message().toStdString();
            continue;
        }
        EXPECT_EQ(result.whole, c.whole) << result.report.toStdString();
    }
}
