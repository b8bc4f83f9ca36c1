/*
 * Tests Formats. Number patterns print with a comma decimal and dot grouping, and money and
 * twoDecimals are fixed shortcuts. Dates are written through patterns and parsed from the fixed
 * forms. FormatLocale relaunches this same test binary under several locales, running only the
 * locale-free groups, and the LocaleSwitch environment applies the requested locale inside those
 * children. Output must therefore be the same whatever the system or Qt locale is.
 */
#include "platform/os/Formats.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <clocale>

using platform::os::Formats;
using platform::os::Money;

namespace {

Money money(const char* plain)
{
    // The result is dereferenced without a check, so only valid literals may be passed.
    return *Money::parsePlain(QString::fromLatin1(plain));
}

struct NumberCase
{
    const char* pattern;
    const char* value;      // plain decimal text, exact
    const char* expected;
};

// The run under other locales starts this same test program again with only these groups.
constexpr const char* LocaleFreeGroups = "FormatNumbers.*:FormatDates.*:ParseDates.*";

} // namespace

TEST(FormatNumbers, MoneyThroughPatternsOfTheSystem)
{
    // In patterns '.' places the decimal comma and ',' turns on dot grouping. Rounding is half
    // away from zero and may carry into a new group: 999.995 becomes 1000.00 and prints
    // "1.000,00".
    const NumberCase cases[] = {
        {"###,##0.00", "0.29", "0,29"},
        {"###,##0.00", "1.15", "1,15"},
        {"###,##0.00", "4.35", "4,35"},
        {"###,##0.00", "19.99", "19,99"},
        {"###,##0.00", "0", "0,00"},
        {"###,##0.00", "1234.5", "1.234,50"},
        {"###,##0.00", "1234567.891", "1.234.567,89"},
        {"###,##0.00", "999.995", "1.000,00"},          // carry runs into a new group
        {"###,##0.00", "0.005", "0,01"},                // half away from zero
        {"###,##0.00", "0.0049", "0,00"},
        {"###,##0.00", "-0.005", "-0,01"},
        {"###,##0.00", "-0.0049", "0,00"},              // no minus on a zero
        {"###,##0.00", "-1234.5", "-1.234,50"},
        {"###,###,##0.00", "123456789.1", "123.456.789,10"},
        {"###,###,###,##0.00", "100", "100,00"},
        {"R$ ###,##0.00", "1234.5", "R$ 1.234,50"},
        {"R$ ###,##0.00", "-3", "R$ -3,00"},
        {"0.00", "12.5", "12,50"},                      // no grouping without ","
        {"0.00", "1234.5", "1234,50"},
        {"#,##0", "1234.5", "1.235"},
        {"######", "0", ""},                            // nothing significant to show
        {"######", "42", "42"},
        {"#.##", "0.5", ",5"},
        {"0.##", "2.5", "2,5"},
        {"0.##", "2", "2"},
        {"000", "7", "007"},
        {"0.0000", "-922337203685477.5808", "-922337203685477,5808"},   // int64 limits
        {"0.00", "922337203685477.5807", "922337203685477,58"},
        {"#,##0.00;(#,##0.00)", "-12.5", "(12,50)"},
        {"#,##0.00;(#,##0.00);'zero'", "0", "zero"},
        {"#,##0.00;;\"nada\"", "0.001", "nada"},        // rounds to zero: the zero section
        {"0.00 'kg'", "3", "3,00 kg"},
        {"0.00%", "12.5", "12,50%"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(Formats::formatFloat(QString::fromLatin1(c.pattern), money(c.value)),
                  QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(FormatNumbers, FloatingValuesRoundTheWayTheyRead)
{
    struct Case { const char* pattern; double value; const char* expected; };
    // A double is rounded as its shortest decimal text reads, not as its binary value: 1.15 gives
    // "1,2" and 2.675 gives "2,68".
    const Case cases[] = {
        {"###,##0.00", 0.29, "0,29"},
        {"###,##0.00", 1.15, "1,15"},
        {"###,##0.00", 4.35, "4,35"},
        {"###,##0.00", 19.99, "19,99"},
        {"0.0", 1.15, "1,2"},          // binary 1.149999... would give 1,1
        {"0.00", 1.005, "1,01"},       // binary 1.00499... would give 1,00
        {"0.00", 2.675, "2,68"},
        {"###,###,##0.00", 1234.5, "1.234,50"},
        {"###,##0.00", -0.001, "0,00"},
        {"###,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"0.00", 3.0, "3,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formats::formatFloat(QString::fromLatin1(c.pattern), c.value),
                  QString::fromLatin1(c.expected))
            << c.pattern << " " << c.value;
}

TEST(FormatNumbers, IntegersAndTheMoneyShortcut)
{
    // Integer overloads take the same patterns, down to the int64 minimum.
    EXPECT_EQ(Formats::formatFloat(u"###,##0", std::int64_t(1234567)), QStringLiteral("1.234.567"));
    EXPECT_EQ(Formats::formatFloat(u"0.00", -5), QStringLiteral("-5,00"));
    EXPECT_EQ(Formats::formatFloat(u"00000000", qint64(12)), QStringLiteral("00000012"));
    EXPECT_EQ(Formats::formatFloat(u"0", std::numeric_limits<std::int64_t>::min()),
              QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(Formats::money(money("1234.5")), QStringLiteral("1.234,50"));
    EXPECT_EQ(Formats::money(money("-0.29")), QStringLiteral("-0,29"));
    // The one two-decimal text of prices and discounts: no thousands separator, half away from zero.
    EXPECT_EQ(Formats::twoDecimals(money("1234.5")), QStringLiteral("1234,50"));
    // 0.005 rounds up to 0,01, and -0.004 rounds to zero and loses its minus.
    EXPECT_EQ(Formats::twoDecimals(money("0.005")), QStringLiteral("0,01"));
    EXPECT_EQ(Formats::twoDecimals(money("-0.004")), QStringLiteral("0,00"));
}

TEST(FormatDates, FixedAndPatternForms)
{
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    // The fixed forms are day/month/year with a 24-hour time.
    EXPECT_EQ(Formats::dateTime(at), QStringLiteral("07/03/2024 09:05:04"));
    EXPECT_EQ(Formats::date(at.date()), QStringLiteral("07/03/2024"));

    struct Case { const char* pattern; const char* expected; };
    // MM means month except right after an hour field, where it means minutes. nn is always
    // minutes, zzz gives milliseconds, and quoted text is copied as written.
    const Case cases[] = {
        {"DD/MM/YYYY HH:MM:SS", "07/03/2024 09:05:04"},   // MM after HH is the minute
        {"dd/mm/yyyy hh:nn", "07/03/2024 09:05"},
        {"DDMMYYYYHHMMSS", "07032024090504"},
        {"yyyymmdd", "20240307"},
        {"dd-MM-yyyy HH;mm;ss", "07-03-2024 09;05;04"},
        {"d/m/yy h:n:s", "7/3/24 9:5:4"},
        {"hh:nn:ss.zzz", "09:05:04.012"},
        {"'dia' dd", "dia 07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formats::formatDateTime(QString::fromLatin1(c.pattern), at), QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(ParseDates, AcceptsTheFixedFormsOnly)
{
    struct Case { const char* text; std::optional<QDateTime> expected; };
    // Parsing trims spaces and accepts one-digit day, month and hour. It requires a four-digit
    // year and two-digit minutes and seconds, treats seconds as optional, and rejects dates the
    // calendar lacks.
    const Case cases[] = {
        {"07/03/2024 09:05:04", QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4))},
        {" 7/3/2024 9:05 ", QDateTime(QDate(2024, 3, 7), QTime(9, 5))},
        {"31/12/1979", QDateTime(QDate(1979, 12, 31), QTime(0, 0))},
        {"29/02/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt},
        {"07/03/24", std::nullopt},
        {"2024-03-07", std::nullopt},
        {"07/03/2024 24:00:00", std::nullopt},
        {"07/03/2024 09:5", std::nullopt},
        {"07/03/2024x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formats::parseDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;

    EXPECT_EQ(Formats::parseDate(u"07/03/2024"), QDate(2024, 3, 7));
    // parseDate refuses text that carries a time part.
    EXPECT_EQ(Formats::parseDate(u"07/03/2024 00:00:00"), std::nullopt);
    const QDateTime at(QDate(2001, 1, 2), QTime(3, 4, 5));
    // Parsing the fixed date-time form gives back the same value.
    EXPECT_EQ(Formats::parseDateTime(Formats::dateTime(at)), at);
}

// The formats must not move with the machine's or the user's locale: the groups above run
// again in child processes under other locales and must pass unchanged there.
TEST(FormatLocale, OutputDoesNotFollowTheLocale)
{
    // The environment sets LC_ALL and LANG for the C library, and TESSORA_TEST_LOCALE tells
    // LocaleSwitch which locale to apply.
    for (const char* locale : {"de_DE.UTF-8", "C", "en_US.UTF-8", "pt_BR.UTF-8"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("TESSORA_TEST_LOCALE"), QString::fromLatin1(locale));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QString::fromLatin1(LocaleFreeGroups)});
        // A child that hangs fails within 60 seconds instead of blocking the whole run.
        ASSERT_TRUE(child.waitForFinished(60000)) << locale;
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << locale << "\n" << output.constData();
        // Five is the number of tests in the filtered groups, three in FormatNumbers plus one each
        // in FormatDates and ParseDates; adding a test there means changing this count.
        EXPECT_TRUE(output.contains("[  PASSED  ] 5 tests")) << locale << "\n" << output.constData();
    }
}

// In the child runs above the process also switches its own C and Qt locales.
class LocaleSwitch : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray locale = qgetenv("TESSORA_TEST_LOCALE");
        // The parent run has no such variable, so its locale is left alone.
        if (locale.isEmpty())
            return;
        std::setlocale(LC_ALL, locale.constData());
        // Qt gets the name without its codeset: "de_DE.UTF-8" becomes "de_DE".
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(u'.', 0, 0)));
    }
};
// Registration at static initialization runs before the tests start, and Google Test takes
// ownership of the environment.
[[maybe_unused]] static ::testing::Environment* const localeSwitch =
    ::testing::AddGlobalTestEnvironment(new LocaleSwitch);
