/*
 * Checks that core::showButtonDialog passes its text, caption, button captions, default button and
 * resolved glyph files to the dialog layer, which ScriptedDialogs records for inspection. The
 * answer comes from a scripted reply or, failing that, from the default button. Glyph names
 * resolve to files in the icons folder of a temporary program folder, and calls with zero or more
 * than three buttons are rejected.
 */
#include "core/routines/ButtonDialog.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using platform::ui::Answer;
using platform::ui::Icon;

TEST(ShowButtonDialog, PackagingQuestionGoesThroughTheDialogs)
{
    platform::ui::ScriptedDialogs dialogs;
    // Scripts the reply to the next dialog only; the later unscripted call falls back to the
    // default button.
    dialogs.answer(Answer::No);
    const Answer answer = core::showButtonDialog({}, "Informe a embalagem à ser utilizada:", "Confirmação",
                                                 Icon::Information, {"&Unidade", "&Caixa"}, 1);
    EXPECT_EQ(answer, Answer::No);
    ASSERT_EQ(dialogs.buttonDialogs().size(), 1);
    const auto& shown = dialogs.buttonDialogs().first();
    EXPECT_EQ(shown.text, QStringLiteral("Informe a embalagem à ser utilizada:"));
    EXPECT_EQ(shown.caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(shown.buttonCaptions, (QStringList{"&Unidade", "&Caixa"}));
    EXPECT_EQ(shown.defaultButton, 1);
    // No glyph names were passed, so no files are resolved.
    EXPECT_TRUE(shown.glyphFiles.isEmpty());

    // Unscripted, the default button answers: button 1 of two is Yes.
    EXPECT_EQ(core::showButtonDialog({}, "?", "Confirmação", Icon::Information, {"a", "b"}, 1), Answer::Yes);
}

TEST(ShowButtonDialog, GlyphsComeFromTheIconsFolder)
{
    // Only ok.bmp exists, yet other names still resolve to paths under icons, and OK.BMP resolves
    // to the existing lower-case file.
    testing_support::TempProgramFolder folder;
    folder.write("icons/ok.bmp", "x");
    platform::ui::ScriptedDialogs dialogs;

    // Glyphs beyond the caption count are dropped: two glyphs with one caption give one file.
    struct Case { QStringList glyphs; int captions; QStringList files; };
    const Case cases[] = {
        {{"ok.bmp"}, 2, {folder.file("icons/ok.bmp")}},
        {{"ok.bmp", "b.bmp"}, 3, {folder.file("icons/ok.bmp"), folder.file("icons/b.bmp")}},
        {{"OK.BMP", "b", "c"}, 3, {folder.file("icons/ok.bmp"), folder.file("icons/b"), folder.file("icons/c")}},
        {{"a", "b", "c", "d"}, 3, {folder.file("icons/a"), folder.file("icons/b")}},   // third only with exactly three
        {{"a", "b"}, 1, {folder.file("icons/a")}},
    };
    for (const Case& c : cases) {
        QStringList captions;
        for (int i = 0; i < c.captions; ++i)
            captions.append(QStringLiteral("b%1").arg(i));
        core::showButtonDialog(c.glyphs, "m", "c", Icon::Warning, captions, 1);
        // last() reads the dialog this iteration just recorded; the streamed names identify a
        // failing case.
        EXPECT_EQ(dialogs.buttonDialogs().last().glyphFiles, c.files) << c.glyphs.join(',').toStdString();
    }
}

TEST(ShowButtonDialog, OneToThreeButtonsOnly)
{
    platform::ui::ScriptedDialogs dialogs;
    // Both rejected calls must throw before showing anything, so the record stays empty.
    EXPECT_THROW(core::showButtonDialog({}, "m", "c", Icon::Information, {}, 1), std::invalid_argument);
    EXPECT_THROW(core::showButtonDialog({}, "m", "c", Icon::Information, {"1", "2", "3", "4"}, 1),
                 std::invalid_argument);
    EXPECT_TRUE(dialogs.buttonDialogs().isEmpty());
}
