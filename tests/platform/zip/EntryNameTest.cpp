/*
 * Checks confinedEntryPath, which splits an archive entry name into path components or refuses it.
 * Slashes and backslashes both separate, and empty and "." parts drop out. A name is refused when
 * it is empty, absolute, has a drive letter or UNC prefix, or has any ".." component, even one
 * that would stay inside (a/b/..).
 */
#include "platform/zip/EntryName.h"

#include <gtest/gtest.h>

using platform::zip::confinedEntryPath;

TEST(ZipEntryName, ConfinedNamesKeepTheirComponents)
{
    const struct
    {
        const char* name;
        QStringList components;
    } cases[] = {
        {"a.txt", {"a.txt"}},
        {"css/site.css", {"css", "site.css"}},
        {"css\\img\\logo.png", {"css", "img", "logo.png"}},
        {"./a//b/./c.txt", {"a", "b", "c.txt"}},
        {"folder/", {"folder"}},
        {"..name/x..", {"..name", "x.."}},
    };
    for (const auto& c : cases) {
        const auto result = confinedEntryPath(QString::fromUtf8(c.name));
        ASSERT_TRUE(result) << c.name << ": " << result.error().toStdString();
        EXPECT_EQ(*result, c.components) << c.name;
    }
}

TEST(ZipEntryName, NamesLeadingOutsideAreRefused)
{
    for (const char* name : {"", "/", "./", "/etc/passwd", "\\Windows\\x.dll", "\\\\server\\share\\x", "C:\\x.txt",
                              "c:x.txt", "..", "../x", "a/../../x", "a\\..\\x", "a/b/.."}) {
        EXPECT_FALSE(confinedEntryPath(QString::fromUtf8(name))) << name;
    }
}
