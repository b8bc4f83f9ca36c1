/*
 * Tests the dialog layer without real windows, through a ScriptedDialogs that, while it lives,
 * answers ask() from a queue and records each message shown. The tests check several things.
 * Scripted answers are used in order before defaults take over. Captions and icons follow the kind
 * of message. Recorders nest and restore the outer one. A default answer is picked for message
 * boxes and button dialogs. Carriage returns become line breaks. guarded() turns an escaping
 * exception into an error box and reports failure.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::ui;

TEST(Dialogs, ScriptedAnswersInOrderThenDefaults)
{
    ScriptedDialogs dialogs;
    // Two answers are queued for the next two asks; unusedAnswers at the end shows both were
    // taken.
    dialogs.answer({Answer::No, Answer::Cancel});
    EXPECT_EQ(ask("Deseja conectar agora?", "Confirmação"), Answer::No);
    EXPECT_EQ(ask("Continuar?", "Confirmação", Buttons::YesNoCancel), Answer::Cancel);
    // The script has run out: each takes its default.
    EXPECT_EQ(ask("Outra?", "Confirmação", Buttons::YesNo, Answer::No), Answer::No);
    // With no preferred answer and Yes among the buttons, the default is Yes.
    EXPECT_EQ(ask("Mais?", "Confirmação", Buttons::YesNoCancel), Answer::Yes);
    information("Pedido gravado.");
    warning("Informe um Cliente!");
    error("Falhou.");

    // Four asks plus three notices make seven records in call order, so index 4 is the information
    // box and 6 the error.
    ASSERT_EQ(dialogs.messages().size(), 7);
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(dialogs.messages()[0].icon, Icon::Question);
    EXPECT_EQ(dialogs.messages()[4].caption, QStringLiteral("Informação"));
    EXPECT_EQ(dialogs.messages()[5].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.messages()[5].icon, Icon::Warning);
    EXPECT_EQ(dialogs.messages()[6].caption, QStringLiteral("Erro"));
    EXPECT_EQ(dialogs.messages()[6].icon, Icon::Error);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Falhou."));
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

TEST(Dialogs, ScopesNestAndRestore)
{
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        information("dentro");
        // Only the innermost recorder sees the message.
        EXPECT_EQ(inner.texts(), QStringList{"dentro"});
    }
    // Once inner is destroyed, messages reach outer again.
    information("fora");
    EXPECT_EQ(outer.texts(), QStringList{"fora"});
}

TEST(Dialogs, DefaultAnswers)
{
    struct MessageCase { Buttons buttons; Answer preferred; Answer expected; };
    // A preferred answer counts only when it is one of the box's buttons; otherwise the expected
    // default is the set's first button (Ok, Yes, Abort).
    const MessageCase messages[] = {
        {Buttons::Ok, Answer::None, Answer::Ok},
        {Buttons::YesNo, Answer::None, Answer::Yes},
        {Buttons::YesNo, Answer::No, Answer::No},
        {Buttons::YesNo, Answer::Cancel, Answer::Yes},     // not one of its buttons
        {Buttons::OkCancel, Answer::Cancel, Answer::Cancel},
        {Buttons::AbortRetryIgnore, Answer::None, Answer::Abort},
    };
    for (const MessageCase& c : messages) {
        Message m;
        m.buttons = c.buttons;
        m.defaultAnswer = c.preferred;
        EXPECT_EQ(Dialogs::defaultAnswer(m), c.expected) << int(c.buttons) << " " << int(c.preferred);
    }

    struct ButtonCase { int captions; int defaultButton; Answer expected; };
    // defaultButton is 1-based and answers go by position: {2,2} is No, and the third of three is
    // Cancel. Out of range, 5 of 2 gives the last button (No) and 0 gives the first (Yes).
    const ButtonCase buttons[] = {
        {1, 1, Answer::Ok},  {2, 1, Answer::Yes}, {2, 2, Answer::No},     {3, 3, Answer::Cancel},
        {3, 2, Answer::No},  {2, 5, Answer::No},  {2, 0, Answer::Yes},
    };
    for (const ButtonCase& c : buttons) {
        ButtonDialog d;
        for (int i = 0; i < c.captions; ++i)
            d.buttonCaptions.append(QStringLiteral("b%1").arg(i));
        d.defaultButton = c.defaultButton;
        EXPECT_EQ(Dialogs::defaultAnswer(d), c.expected) << c.captions << " " << c.defaultButton;
    }
}

TEST(Dialogs, CarriageReturnsAreLineBreaks)
{
    EXPECT_EQ(Dialogs::displayText("Erro descompactando;\rErro: x"), QStringLiteral("Erro descompactando;\nErro: x"));
    // \r\n stays one break, a lone \r becomes \n, and two \r in a row make an empty line.
    EXPECT_EQ(Dialogs::displayText("a\r\nb\nc\r\rd"), QStringLiteral("a\nb\nc\n\nd"));
}

TEST(Dialogs, GuardedShowsWhatEscapesAndGoesOn)
{
    ScriptedDialogs dialogs;
    EXPECT_TRUE(guarded([] {}));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Both a std exception and a throw of a plain int are caught; the first shows its what() text,
    // the second still gets some non-empty text.
    EXPECT_FALSE(guarded([] { throw std::runtime_error("Arquivo em uso: ação"); }));
    EXPECT_FALSE(guarded([] { throw 42; }));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Arquivo em uso: ação"));
    EXPECT_EQ(dialogs.messages()[0].icon, Icon::Error);
    EXPECT_FALSE(dialogs.messages()[1].text.isEmpty());
}

TEST(Dialogs, GuardedBoxesCarryTheApplicationsDisplayName)
{
    ScriptedDialogs dialogs;
    const QString before = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Discador Kestrum"));
    EXPECT_FALSE(guarded([] { throw std::runtime_error("falhou"); }));
    // Restored before any ASSERT can return early, so later tests see the original name.
    QGuiApplication::setApplicationDisplayName(before);
    ASSERT_EQ(dialogs.messages().size(), 1);
    // A guarded box takes the application's display name as its caption.
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Discador Kestrum"));
}
