// Received text keeps what Windows-1252 can hold and gets "?" for every other character, and its
// length is counted in characters: the same whatever the text's bytes, well formed or not.

#include "exchange/load/ReceivedValue.h"

#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::os::CodePage;

exchange::CatalogueColumn varchar(int length)
{
    exchange::CatalogueColumn column;
    column.name = QStringLiteral("NOME");
    column.text = true;
    column.charLength = length;
    column.fieldType = platform::db::FieldType::Varchar;
    return column;
}

// What the code page makes of the text, as UTF-8.
QByteArray throughCodePage(std::string_view text)
{
    return CodePage::decode(CodePage::encode(QString::fromUtf8(text.data(), qsizetype(text.size())))).toUtf8();
}

// The stored bytes, or the refusal.
std::string received(std::string_view text, const exchange::CatalogueColumn& column)
{
    const auto received = exchange::ReceivedColumn::of(column);
    platform::db::Value out;
    if (const auto refused = exchange::receivedValue(text, received, out))
        return "refused: " + refused->toStdString();
    return std::get<QByteArray>(out).toStdString();
}

std::string utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toUtf8().toStdString();
}

} // namespace

TEST(ReceivedTextTest, EveryCharacterIsKeptOnlyWhereTheCodePageHoldsIt)
{
    const auto column = varchar(40);
    for (char32_t c = 0x80; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x1001) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string text = "A";
        text.append(utf8(c)).append("B ");
        ASSERT_EQ(received(text, column), throughCodePage(text).toStdString()) << "U+" << std::hex << unsigned(c);
    }
}

TEST(ReceivedTextTest, MalformedBytesAndMixedTextGoThroughTheCodePage)
{
    const auto column = varchar(40);
    const std::string cases[] = {
        "S\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x94 Farm\xC3\xA1" "cia \xE2\x82\xAC",  // held whole
        "Pra\xC3\xA7" "a \xC4\x85 \xE6\x97\xA5",                                 // letters the code page lacks
        "caf\xC3\xA9 \xF0\x9F\x98\x80",                                         // a character beyond 16 bits
        "ab\xC0\xA9",                                                            // written longer than it is
        "ab\xE0\x82\xA9",                                                        // the same in three bytes
        "ab\xED\xA0\x80",                                                        // half of a surrogate pair
        "ab\xC3",                                                                // cut short
        "ab\xC3(",                                                               // continuation missing
        "ab\xA9",                                                                // a lone continuation byte
        "ab\xC2\x81",                                                            // a byte the code page leaves undefined
    };
    for (const std::string& text : cases)
        EXPECT_EQ(received(text, column), throughCodePage(text).toStdString()) << text;
}

TEST(ReceivedTextTest, LengthCountsCharactersBeforeTrailingBlanks)
{
    const struct
    {
        const char* text;
        int length;
        bool kept;
    } cases[] = {
        {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A", 5, true},     // five accented letters, ten bytes
        {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A", 4, false},
        {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A   ", 5, true},  // trailing blanks are not counted
        {"\xE2\x82\xAC\xE2\x84\xA2", 2, true},                     // three bytes each, one character each
        {"\xE2\x82\xAC\xE2\x84\xA2", 1, false},
        {"a\xC4\x85", 2, true},                                    // "?" for the missing letter
        {"a\xC4\x85", 1, false},
    };
    for (const auto& c : cases) {
        const std::string stored = received(c.text, varchar(c.length));
        if (c.kept) {
            EXPECT_EQ(stored, throughCodePage(c.text).toStdString()) << c.text << " in " << c.length;
        } else {
            EXPECT_EQ(stored.rfind("refused: o texto", 0), 0u) << c.text << " in " << c.length << ": " << stored;
            EXPECT_NE(stored.find(" caracteres, mais que os " + std::to_string(c.length) + " da coluna"), std::string::npos) << stored;
        }
    }
}
