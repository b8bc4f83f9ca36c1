#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using platform::os::ProgramVersion;
using testing_support::TempProgramFolder;

TEST(ProgramVersion, ReadsTheVersionCompiledIntoAProgramFile)
{
    EXPECT_EQ(ProgramVersion::own(), QStringLiteral(TESSORA_PROGRAM_VERSION));
    // This test program carries the marker like every program does.
    EXPECT_EQ(ProgramVersion::ofFile(platform::os::ProgramFolder::programFile()), ProgramVersion::own());
    // So does a program built the way the three programs are, though it never calls own().
    EXPECT_EQ(ProgramVersion::ofFile(QStringLiteral(VERSION_MARKER_HELPER)), ProgramVersion::own());
}

namespace {

// The prefix is put together at run time: spelled whole, the test cases would themselves be
// markers inside this test program's file.
QByteArray marked(QByteArrayView rest)
{
    return QByteArray("TESSORA-") + QByteArray("VERSION:") + rest.toByteArray();
}

template<std::size_t N>
QByteArrayView bytes(const char (&text)[N])
{
    return QByteArrayView(text, N - 1);
}

} // namespace

TEST(ProgramVersion, FindsTheFirstValidMarker)
{
    TempProgramFolder folder;
    struct Case { QByteArray bytes; std::optional<QString> version; };
    const Case cases[] = {
        {"\x7f" "ELF...." + marked(bytes("2.10.0.345\0rest")), QString("2.10.0.345")},
        {marked(bytes("\0 ")) + marked(bytes("1.2.3\0 ")) + marked(bytes("4.3.2.1\0")) + marked(bytes("5.5.5.5\0")),
         QString("4.3.2.1")},
        {marked("1.2.3.4"), std::nullopt},                      // not terminated
        {marked(bytes("1..3.4\0")), std::nullopt},
        {marked(bytes("1.2.3.4.5\0")), std::nullopt},
        {marked(bytes("1.2.3.a\0")), std::nullopt},
        {marked(bytes("1.2.3.4\0")).toLower(), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        folder.write("programa", c.bytes);
        EXPECT_EQ(ProgramVersion::ofFile(folder.file("programa")), c.version) << c.bytes.toStdString();
    }
    EXPECT_EQ(ProgramVersion::ofFile(folder.file("naoexiste")), std::nullopt);
}
