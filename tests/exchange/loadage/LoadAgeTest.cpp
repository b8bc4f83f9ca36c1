/*
 * Tests of the load-age checks against a paramusu.ini written into a temporary program folder.
 * EvaluateLoadAge is checked for the stale flag, validity and load date it reports. CheckStaleLoad
 * is checked for the dialogs it shows under directive "N" or "S", with scripted answers and a
 * fixed program clock.
 */
#include "exchange/loadage/LoadAge.h"

#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {
// The moment a load dated 15/03/2023 12:00:00 with 24 hours of validity reaches its limit: not yet
// stale here, stale one second later.
const QDateTime Noon16March(QDate(2023, 3, 16), QTime(12, 0));
}

TEST(LoadAge, StaleOnlyPastTheLoadTimePlusItsValidity)
{
    struct Case { const char* paramusu; QDateTime now; bool stale; const char* validity; const char* date; };
    const Case cases[] = {
        {nullptr, Noon16March, false, "0", "0"},
        {"S\r\nNX45000.5\r\n", Noon16March, false, "0", "0"},
        {"NX45000.5\r\nHR24\r\n", Noon16March, false, "24", "15/03/2023 12:00:00"},
        {"NX45000.5\r\nHR24\r\n", Noon16March.addSecs(1), true, "24", "15/03/2023 12:00:00"},
        {"NX45000,5\r\nHR24\r\n", Noon16March.addSecs(1), true, "24", "15/03/2023 12:00:00"},
        {"NX1\r\nHR 1 \r\nNX 45000.25 \r\n", Noon16March, true, "1", "15/03/2023 06:00:00"},
        {"NXabc\r\nHR24\r\n", Noon16March, false, "0", "0"},
        {"NX45000.5\r\nHRmuito\r\n", Noon16March, false, "0", "0"},
        {"NX99999999\r\nHR24\r\n", Noon16March, false, "0", "0"},
    };
    // From the table: a comma is accepted in NX, the later NX line wins, and spaces are trimmed.
    // The S-and-NX file without HR, as well as unparsable or oversized values, report "0" for both
    // fields and are not stale.
    for (const Case& c : cases) {
        TempProgramFolder folder;
        if (c.paramusu)
            folder.write("receber/tudo/paramusu.ini", c.paramusu);
        const exchange::LoadAge age = exchange::EvaluateLoadAge(c.now);
        const char* name = c.paramusu ? c.paramusu : "(no file)";
        EXPECT_EQ(age.stale, c.stale) << name;
        EXPECT_EQ(age.validity, QString::fromLatin1(c.validity)) << name;
        EXPECT_EQ(age.loadDate, QString::fromLatin1(c.date)) << name;
    }
}

TEST(LoadAge, AStaleLoadIsForcedOrOfferedByTheDirective)
{
    TempProgramFolder folder;
    folder.write("receber/tudo/paramusu.ini", "NX45000.5\r\nHR24\r\n");
    const QDateTime later = Noon16March.addDays(1);
    platform::ui::ScriptedDialogs dialogs;

    // Directive "N" returns true after only a notice, while "S" asks and returns false on No and
    // true on Yes. A load still in date returns false with no dialog, which leaves three texts in
    // all.
    EXPECT_TRUE(exchange::CheckStaleLoad(QStringLiteral("N"), later));
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("Carga desatualizada há mais de ( 24 ) horas.\rData da carga: 15/03/2023 12:00:00.\r\r"
                             "Atualize a carga para criar um pedido!"));

    dialogs.answer(platform::ui::Answer::No);
    EXPECT_FALSE(exchange::CheckStaleLoad(QStringLiteral("S"), later));
    dialogs.answer(platform::ui::Answer::Yes);
    EXPECT_TRUE(exchange::CheckStaleLoad(QStringLiteral("S"), later));
    EXPECT_TRUE(dialogs.texts().value(1).endsWith(QStringLiteral("Deseja Atualizar?")));

    EXPECT_FALSE(exchange::CheckStaleLoad(QStringLiteral("N"), Noon16March));
    EXPECT_EQ(dialogs.texts().size(), 3);
}

// The order buttons ask without a time of their own: the program's clock decides.
TEST(LoadAge, TheCheckReadsTheProgramsClock)
{
    TempProgramFolder folder;
    folder.write("receber/tudo/paramusu.ini", "NX45000.5\r\nHR24\r\n");
    platform::ui::ScriptedDialogs dialogs;
    platform::os::Clock::Fixed clock(Noon16March);
    EXPECT_FALSE(exchange::CheckStaleLoad(QStringLiteral("N")));
    // Called without a time, CheckStaleLoad uses the fixed clock: at the limit there is no dialog,
    // and after the advance the notice appears, hence one text.
    clock.advance(1000);
    EXPECT_TRUE(exchange::CheckStaleLoad(QStringLiteral("N")));
    EXPECT_EQ(dialogs.texts().size(), 1);
}
