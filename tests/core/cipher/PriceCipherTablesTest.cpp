/*
 * Tests for building cipher tables, both directly through create() and through
 * buildPriceCipherTables(), which reads settings.conf from the program folder that a
 * TempProgramFolder sets up. Valid sets are checked through plainIndex(), keySymbols() and cell().
 * Each invalid set must fail with an error that names the settings key at fault.
 */
#include "core/cipher/PriceCipherTables.h"

#include "CipherTestTables.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using core::PriceCipherTables;
using namespace cipher_test;

namespace {

// Path of the deployed settings file inside the source tree, whose root the build defines as a
// macro.
QString shippedSettings()
{
    return QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf");
}

} // namespace

TEST(PriceCipherTables, ShippedSettingsHoldAValidSet)
{
    testing_support::TempProgramFolder folder;
    // The deployed file is copied into a fresh folder, so the test reads exactly what ships. ','
    // at 10 and 'x' at -1 show the plain symbols were loaded and unknown characters are not found.
    ASSERT_TRUE(QFile::copy(shippedSettings(), folder.file(QStringLiteral("settings.conf"))));
    const auto tables = core::buildPriceCipherTables();
    ASSERT_TRUE(tables) << tables.error().toStdString();
    EXPECT_EQ(tables->plainIndex(QLatin1Char(',')), 10);
    EXPECT_EQ(tables->plainIndex(QLatin1Char('x')), -1);
    EXPECT_FALSE(tables->keySymbols().isEmpty());
}

TEST(PriceCipherTables, MissingSettingsFileIsAnError)
{
    testing_support::TempProgramFolder folder;
    // The folder is empty, so building fails and the error names the missing file.
    const auto tables = core::buildPriceCipherTables();
    ASSERT_FALSE(tables);
    EXPECT_TRUE(tables.error().contains(QStringLiteral("settings.conf")));
}

TEST(PriceCipherTables, CellTableRotatesLeftAndIsSymmetric)
{
    // With the test codes, row 0 is the cell codes in order and each next row shifts left by one,
    // so cell(r, c) is code (r + c) mod 13. For example, cell(1, 0) and cell(0, 1) are both
    // "B0001", which is also why the table is symmetric.
    const PriceCipherTables t = tables();
    for (int c = 0; c < PriceCipherTables::SymbolCount; ++c)
        EXPECT_EQ(t.cell(0, c), codes(QLatin1Char('B')).at(c));
    for (int r = 0; r + 1 < PriceCipherTables::SymbolCount; ++r) {
        for (int c = 0; c < PriceCipherTables::SymbolCount; ++c) {
            EXPECT_EQ(t.cell(r + 1, c), t.cell(r, (c + 1) % PriceCipherTables::SymbolCount));
            EXPECT_EQ(t.cell(r, c), t.cell(c, r));
        }
    }
}

TEST(PriceCipherTables, BadSetsAreRefused)
{
    const QStringList s = codes(QLatin1Char('S'));
    const QStringList b = codes(QLatin1Char('B'));
    // Each list below breaks one rule of an otherwise valid set. This one repeats the first symbol
    // code as the last.
    QStringList duplicate = s;
    duplicate[12] = duplicate[0];
    // The valid codes have five characters. These two lists replace the code at index 3 with a
    // four-character one and with one that holds a blank.
    QStringList shortCode = b;
    shortCode[3] = QStringLiteral("B003");
    QStringList blankCode = b;
    blankCode[3] = QStringLiteral("B 003");
    struct Case
    {
        const char* what;
        QString plain;
        QStringList symbolCodes;
        QStringList cellCodes;
        QString keySymbols;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"12 plain symbols", QStringLiteral("0123456789,."), s, b, QStringLiteral("01"), "PlainSymbols"},
        {"repeated plain symbol", QStringLiteral("0123456789,.0"), s, b, QStringLiteral("01"), "PlainSymbols"},
        {"blank plain symbol", QStringLiteral("0123456789,. "), s, b, QStringLiteral("01"), "PlainSymbols"},
        {"12 symbol codes", Plain, s.mid(1), b, QStringLiteral("01"), "SymbolCodes"},
        {"repeated symbol code", Plain, duplicate, b, QStringLiteral("01"), "SymbolCodes"},
        {"4-character cell code", Plain, s, shortCode, QStringLiteral("01"), "CellCodes"},
        {"cell code with a blank", Plain, s, blankCode, QStringLiteral("01"), "CellCodes"},
        {"no key symbols", Plain, s, b, QString(), "KeySymbols"},
        {"key symbol outside the plain symbols", Plain, s, b, QStringLiteral("0x"), "KeySymbols"},
        {"repeated key symbol", Plain, s, b, QStringLiteral("00"), "KeySymbols"},
    };
    // Each case must fail, and its error must mention the key of the broken input.
    for (const Case& c : cases) {
        const auto result = PriceCipherTables::create(c.plain, c.symbolCodes, c.cellCodes, c.keySymbols);
        ASSERT_FALSE(result) << c.what;
        EXPECT_TRUE(result.error().contains(QLatin1String(c.errorMentions))) << c.what << ": " << result.error().toStdString();
    }
}

TEST(PriceCipherTables, SettingsFileWithMissingOrUnquotedValues)
{
    testing_support::TempProgramFolder folder;
    // Unquoted, the comma among the plain symbols would split the value; it must still read.
    folder.write(QStringLiteral("settings.conf"),
                 "[PriceCipher]\nPlainSymbols=0123456789,.-\nSymbolCodes=" + codes(QLatin1Char('S')).join(' ').toLatin1()
                     + "\nCellCodes=" + codes(QLatin1Char('B')).join(' ').toLatin1() + "\nKeySymbols=01\n");
    // '-' at index 12 shows that the whole unquoted value, comma included, became the plain
    // symbols.
    const auto tables = core::buildPriceCipherTables();
    ASSERT_TRUE(tables) << tables.error().toStdString();
    EXPECT_EQ(tables->plainIndex(QLatin1Char('-')), 12);

    // Only the plain symbols are present, so building fails and the error names the absent
    // SymbolCodes.
    folder.write(QStringLiteral("settings.conf"), "[PriceCipher]\nPlainSymbols=\"0123456789,.-\"\n");
    const auto incomplete = core::buildPriceCipherTables();
    ASSERT_FALSE(incomplete);
    EXPECT_TRUE(incomplete.error().contains(QStringLiteral("SymbolCodes")));
}
