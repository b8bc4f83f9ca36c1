/*
 * Tests the Windows-1252 CodePage map against Qt's own converter, for every byte and every BMP
 * character. Also tests LineFile's line-end parsing and its CRLF writing and reading. The
 * ReplacingFile cases show that a whole-file replacement keeps owner permissions and leaves no
 * temporary file. They also show it replaces a link rather than writing through it, and that a
 * failed write changes nothing. Each file test works in its own TempProgramFolder.
 */
#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/LineFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

using platform::os::ReplacingFile;
using platform::os::CodePage;
using platform::os::LineFile;
using testing_support::TempProgramFolder;

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = CodePage::decode(all);
    // Every byte decodes to exactly one character, so positions in the text match byte values.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));   // euro sign
    EXPECT_EQ(text[0xE7], QChar(u'ç'));
    EXPECT_EQ(text[0x9F], QChar(0x0178));   // Ÿ
    EXPECT_EQ(CodePage::encode(text), all);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case { const char* utf8; QByteArray expected; };
    const Case cases[] = {
        {"Atenção", QByteArray("Aten\xE7\xE3o")},
        {"a\xE4\xB8\xAD" "b", QByteArray("a?b")},               // CJK letter
        {"x\xF0\x9F\x98\x80y", QByteArray("x?y")},            // one character, two UTF-16 units
        {"\xE2\x82\xAC 5", QByteArray("\x80 5")},
        {"", QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage::encode(QString::fromUtf8(c.utf8)), c.expected) << c.utf8;
    // A surrogate with no partner also becomes '?' and does not swallow the 'x' after it.
    EXPECT_EQ(CodePage::encode(QString(QChar(0xD800)) + QStringLiteral("x")), QByteArray("?x")); // a lone surrogate
}

namespace {

// The system's own Windows-1252 converter: what the files the programs read and write hold.
constexpr const char* Codec = "windows-1252";

// The reference answer: an empty result whenever Qt's encoder reports an error.
std::optional<QByteArray> systemEncoded(QStringView text)
{
    QStringEncoder encoder(Codec);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace

TEST(CodePage, EveryByteAndEveryCharacterIsTurnedAsTheSystemsConverterTurnsIt)
{
    QStringDecoder decoder(Codec);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString text = CodePage::decode(QByteArrayView(&byte, 1));
        ASSERT_EQ(text, decoder.decode(QByteArrayView(&byte, 1))) << "byte " << b;
        ASSERT_EQ(CodePage::encode(text), QByteArray(1, byte)) << "byte " << b << " does not come back";
    }
    // Surrogates are skipped because a lone one is not a character. A code point counts as held
    // only when the system encodes it to exactly one byte without error, and then holds and encode
    // must agree with it, or give '?'.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QChar one{char16_t(c)};
        const auto expected = systemEncoded(QStringView(&one, 1));
        const bool held = expected && expected->size() == 1;
        ASSERT_EQ(CodePage::holds(c), held) << "U+" << std::hex << unsigned(c);
        ASSERT_EQ(CodePage::encode(QStringView(&one, 1)), held ? *expected : QByteArray("?")) << "U+" << std::hex << unsigned(c);
    }
}


TEST(LineFile, ParsesEveryLineEnd)
{
    struct Case { QByteArray bytes; QStringList lines; };
    // CR, LF and CRLF each end a line. A final line end adds no empty line, a lone CRLF is one
    // empty line, and empty input gives no lines. Bytes decode as Windows-1252.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"NX=01/02/2024\nHR=48\r\nZIP=1", {"NX=01/02/2024", "HR=48", "ZIP=1"}},
        {"Jo\xE3o \x80", {QString::fromUtf8("João €")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineFile::parse(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(LineFile, WritesWindows1252WithCrLfAndReadsItBack)
{
    TempProgramFolder folder;
    const QString path = folder.file("tessora.ini");
    const QStringList lines{QString::fromUtf8("servidor.exemplo"), "3000", "", QString::fromUtf8("Ação")};
    ASSERT_TRUE(LineFile::write(path, lines));
    // Every line, the last included, ends with CRLF, and non-ASCII letters are written as single
    // Windows-1252 bytes.
    EXPECT_EQ(folder.read("tessora.ini"), QByteArray("servidor.exemplo\r\n3000\r\n\r\nA\xE7\xE3o\r\n"));
    const auto back = LineFile::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), lines);

    // An empty list writes an empty file, not a lone line end.
    ASSERT_TRUE(LineFile::write(path, {}));
    EXPECT_TRUE(folder.read("tessora.ini").isEmpty());
}

TEST(LineFile, ReadingAMissingFileIsAnError)
{
    TempProgramFolder folder;
    const auto result = LineFile::read(folder.file("nao.ini"));
    ASSERT_FALSE(result);
    // The error names the path that failed.
    EXPECT_TRUE(result.error().contains(folder.file("nao.ini")));
}

TEST(ReplacingFile, ReplacesWholeLeavingNoTemporaryFile)
{
    TempProgramFolder folder;
    folder.write("dados.txt", "velho conteúdo bem mais longo");
    const QString path = folder.file("dados.txt");
    // The permissions set here must survive the replacement; the mask also checks that group and
    // others gain no read access.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // The length is passed explicitly so the embedded NUL and the byte after it are written too.
    ASSERT_TRUE(ReplacingFile::writeWhole(path, QByteArray("novo\0x", 6)));
    EXPECT_EQ(folder.read("dados.txt"), QByteArray("novo\0x", 6));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                          | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    // Hidden files are listed as well, so a leftover dot-named temporary file would show up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dados.txt"});
}

// The one promise about links, whichever caller writes: a link at the target is replaced by the
// file, and what it pointed to is left alone.
TEST(ReplacingFile, ALinkAtTheTargetIsReplacedNotFollowed)
{
    TempProgramFolder folder;
    folder.write("fora.txt", "intocado");
    ASSERT_TRUE(QFile::link(folder.file("fora.txt"), folder.file("dados.txt")));
    ASSERT_TRUE(ReplacingFile::writeWhole(folder.file("dados.txt"), "novo"));
    EXPECT_FALSE(QFileInfo(folder.file("dados.txt")).isSymLink());
    EXPECT_EQ(folder.read("dados.txt"), QByteArray("novo"));
    EXPECT_EQ(folder.read("fora.txt"), QByteArray("intocado"));
}

TEST(ReplacingFile, AFailedWriteKeepsTheOldFile)
{
    TempProgramFolder folder;
    // A missing parent folder makes the write fail, and the folder is not created.
    EXPECT_FALSE(ReplacingFile::writeWhole(folder.file("semPasta/x.txt"), "x"));
    EXPECT_FALSE(folder.exists("semPasta"));

    // The target is a folder: nothing is replaced.
    folder.write("pasta/dentro.txt", "velho");
    // A folder at the target path makes the write fail with a message, and the folder's contents
    // stay as they were.
    const auto status = ReplacingFile::writeWhole(folder.file("pasta"), "novo");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error().isEmpty());
    EXPECT_EQ(folder.read("pasta/dentro.txt"), QByteArray("velho"));
}
