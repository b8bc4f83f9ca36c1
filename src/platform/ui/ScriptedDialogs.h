#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <QQueue>

namespace platform::ui {

// Dialogs for tests: installs itself for its lifetime, records every message and dialog in the
// order shown and answers from a script. When the script has run out, each one takes its
// default answer.
class ScriptedDialogs : public Dialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers for the next messages or dialogs, in order.
    void answer(Answer next);
    void answer(std::initializer_list<Answer> next);

    Answer show(const Message& message) override;
    Answer show(const ButtonDialog& dialog) override;

    // Everything shown so far, message boxes and button dialogs in one sequence of texts.
    const QList<Message>& messages() const { return m_messages; }
    const QList<ButtonDialog>& buttonDialogs() const { return m_buttonDialogs; }
    QStringList texts() const { return m_texts; }
    qsizetype unusedAnswers() const { return m_answers.size(); }
    void clear();

private:
    Answer next(Answer fallback);

    DialogsScope m_scope;
    QQueue<Answer> m_answers;
    QList<Message> m_messages;
    QList<ButtonDialog> m_buttonDialogs;
    QStringList m_texts;
};

} // namespace platform::ui
