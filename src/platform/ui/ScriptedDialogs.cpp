/*
 * Records every message and button dialog in the order shown, and answers each from a queue of
 * scripted answers. Once the queue is empty, the dialog's default answer is used. From
 * construction on, m_scope makes this object the current Dialogs.
 */
#include "platform/ui/ScriptedDialogs.h"

namespace platform::ui {

ScriptedDialogs::ScriptedDialogs() : m_scope(*this) {}

ScriptedDialogs::~ScriptedDialogs() = default;

void ScriptedDialogs::answer(Answer next)
{
    m_answers.enqueue(next);
}

void ScriptedDialogs::answer(std::initializer_list<Answer> next)
{
    for (const Answer a : next)
        m_answers.enqueue(a);
}

Answer ScriptedDialogs::next(Answer fallback)
{
    // Each scripted answer is used once, in the order it was queued.
    return m_answers.isEmpty() ? fallback : m_answers.dequeue();
}

Answer ScriptedDialogs::show(const Message& message)
{
    m_messages.append(message);
    m_texts.append(message.text);
    return next(defaultAnswer(message));
}

Answer ScriptedDialogs::show(const ButtonDialog& dialog)
{
    m_buttonDialogs.append(dialog);
    m_texts.append(dialog.text);
    return next(defaultAnswer(dialog));
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_messages.clear();
    m_buttonDialogs.clear();
    m_texts.clear();
}

} // namespace platform::ui
