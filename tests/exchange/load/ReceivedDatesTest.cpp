// Received dates are read in every form the engine reads one way only, and as the engine reads
// them; slashes stay day first as the system writes dates; what the engine would read another
// way, or only by guessing, is refused. The engine itself is the check.

#include "exchange/load/ReceivedValue.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

const std::string Refused = "refused";
const QString Format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

std::string ours(const char* text)
{
    const auto value = exchange::parseReceivedDateTime(text);
    return value ? value->toString(Format).toStdString() : Refused;
}

std::string engines(testing_support::TempDatabase& database, const char* text)
{
    try {
        platform::db::Statement cast(database.connection(), database.transaction(),
                                     QStringLiteral("SELECT CAST(CAST(:T AS VARCHAR(60)) AS TIMESTAMP) FROM RDB$DATABASE"));
        cast.param(QStringLiteral("T")).setString(QString::fromUtf8(text));
        cast.execute();
        return cast.field(0).asDateTime().toString(Format).toStdString();
    } catch (const platform::db::DbError&) {
        if (database.transaction().isActive())
            database.transaction().rollbackRetaining();
        return Refused;
    }
}

} // namespace

TEST(ReceivedDates, EveryFormTheEngineReadsOneWayIsReadAsTheEngineReadsIt)
{
    enum Engine { Same, Differs };
    const struct { const char* text; const char* read; Engine engine; } cases[] = {
        // Year first, with any of the three separators, a time, fractions or blanks around.
        {"2026-01-05", "2026-01-05 00:00:00.000", Same},
        {"2026-01-05 10:11:12", "2026-01-05 10:11:12.000", Same},
        {"2026-01-05 10:11:12.345", "2026-01-05 10:11:12.345", Same},
        {"2026-01-05 10:11:12.3", "2026-01-05 10:11:12.300", Same},
        {"2026-01-05 10:11", "2026-01-05 10:11:00.000", Same},
        {"2026/01/05", "2026-01-05 00:00:00.000", Same},
        {"2026.01.05 23:59:59.999", "2026-01-05 23:59:59.999", Same},
        {"2026-1-5", "2026-01-05 00:00:00.000", Same},
        {"  2026-01-05 ", "2026-01-05 00:00:00.000", Same},
        // Day first with dots, or with the month's name.
        {"05.01.2026", "2026-01-05 00:00:00.000", Same},
        {"5.1.2026 8:30:00", "2026-01-05 08:30:00.000", Same},
        {"05-JAN-2026", "2026-01-05 00:00:00.000", Same},
        {"05.jan.2026 10:11", "2026-01-05 10:11:00.000", Same},
        // Not a date, to the engine either.
        {"2026-13-01", "refused", Same},
        {"2026-02-30", "refused", Same},
        {"31.04.2026", "refused", Same},
        {"2026-01-05 24:00:00", "refused", Same},
        {"2026-01-05 10:11:12 x", "refused", Same},
        {"", "refused", Same},
        {"abc", "refused", Same},
        // Slashes are the system's own writing: day first, where the engine reads the month.
        {"05/01/2026", "2026-01-05 00:00:00.000", Differs},
        {"13/01/2026 08:30:00", "2026-01-13 08:30:00.000", Differs},
        // The engine reads these only one of several ways, or by the day it is read.
        {"05-01-2026", "refused", Differs},
        {"05.01.26", "refused", Differs},
        {"TODAY", "refused", Differs},
    };
    testing_support::TempDatabase database;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ours(c.text), c.read);
        const std::string engine = engines(database, c.text);
        if (c.engine == Same)
            EXPECT_EQ(engine, c.read);
        else
            EXPECT_NE(engine, c.read);
    }
}
