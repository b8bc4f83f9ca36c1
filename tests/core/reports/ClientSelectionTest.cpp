/*
 * Checks the customer picker's selection. It keeps codes as whole values in the order added,
 * rejects a repeated code, and removes customers by their displayed "code - name" entry. It also
 * checks that TitlesReport turns the semicolon-separated selection text back into numeric codes,
 * dropping anything that is not a plain number.
 */
#include "core/reports/ClientSelection.h"
#include "core/reports/TitlesReport.h"

#include <gtest/gtest.h>

using core::ClientSelection;

namespace {

TEST(ClientSelectionTest, CodesAreComparedWhole)
{
    ClientSelection chosen;
    EXPECT_TRUE(chosen.add(QStringLiteral("123"), QStringLiteral("FARMÁCIA A")));
    EXPECT_TRUE(chosen.add(QStringLiteral("23"), QStringLiteral("FARMÁCIA B")));
    // "123", "23" and "12" are substrings of each other, yet each is accepted as a separate code.
    EXPECT_TRUE(chosen.add(QStringLiteral("12"), QStringLiteral("FARMÁCIA C")));
    // The same code again returns false and changes nothing.
    EXPECT_FALSE(chosen.add(QStringLiteral("123"), QStringLiteral("FARMÁCIA A")));
    // Each code is followed by a semicolon, including the last one.
    EXPECT_EQ(chosen.selection(), QStringLiteral("123;23;12;"));
    EXPECT_EQ(chosen.entries().first(), QStringLiteral("123 - FARMÁCIA A"));

    // Removal takes the displayed entry and drops only its own code, not codes that contain it.
    chosen.removeEntry(QStringLiteral("23 - FARMÁCIA B"));
    chosen.removeEntry(QStringLiteral("12 - FARMÁCIA C"));
    EXPECT_EQ(chosen.selection(), QStringLiteral("123;"));
    EXPECT_EQ(chosen.entries(), QStringList{QStringLiteral("123 - FARMÁCIA A")});
    // A name with its own hyphen: the code is what comes before the first one.
    EXPECT_TRUE(chosen.add(QStringLiteral("7"), QStringLiteral("DROGA - RÁPIDA")));
    // The code is "7", the text before the first " - ". The hyphen inside the name does not
    // matter, and the selection returns to just 123.
    chosen.removeEntry(QStringLiteral("7 - DROGA - RÁPIDA"));
    EXPECT_EQ(chosen.selection(), QStringLiteral("123;"));
    chosen.clear();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(ClientSelection::alreadyChosenMessage(QStringLiteral("123"), QStringLiteral("X")),
              QStringLiteral("Cliente \"123 - X\" já foi selecionado."));
}

TEST(ClientSelectionTest, TheSelectionTextGivesItsCodes)
{
    EXPECT_EQ(core::TitlesReport::codesOfSelection(QStringLiteral("123;4567;")), (QList<qint64>{123, 4567}));
    // "1 OR 1=1", the empty part and "x" are not plain numbers and are dropped. The second 12 is
    // dropped as a duplicate.
    EXPECT_EQ(core::TitlesReport::codesOfSelection(QStringLiteral("1 OR 1=1;12;;x;12;")), (QList<qint64>{12}));
    // A null selection gives no codes at all.
    EXPECT_TRUE(core::TitlesReport::codesOfSelection(QString()).isEmpty());
}

} // namespace
