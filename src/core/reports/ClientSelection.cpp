/*
 * Keeps the chosen codes and their display entries in two lists whose indexes match: add appends
 * to both, and removeEntry finds the code's index and removes it from both, so the lists stay
 * aligned.
 */
#include "core/reports/ClientSelection.h"

namespace core {

bool ClientSelection::add(const QString& code, const QString& name)
{
    const QString trimmed = code.trimmed();
    // Codes are trimmed before the check, so " 123" duplicates "123"; a blank code is refused.
    if (trimmed.isEmpty() || contains(trimmed))
        return false;
    m_codes.append(trimmed);
    m_entries.append(trimmed + QStringLiteral(" - ") + name);
    return true;
}

void ClientSelection::removeEntry(const QString& entry)
{
    // The code is the text before the first hyphen, so "123 - A-B" gives "123"; an entry without a
    // hyphen is taken whole as the code.
    const qsizetype hyphen = entry.indexOf(u'-');
    const QString code = (hyphen < 0 ? entry : entry.left(hyphen)).trimmed();
    const qsizetype index = m_codes.indexOf(code);
    if (index < 0)
        return;
    m_codes.removeAt(index);
    m_entries.removeAt(index);
}

void ClientSelection::clear()
{
    m_codes.clear();
    m_entries.clear();
}

bool ClientSelection::contains(const QString& code) const
{
    return m_codes.contains(code.trimmed());
}

QString ClientSelection::selection() const
{
    QString text;
    for (const QString& code : m_codes)
        text += code + u';';
    return text;
}

QString ClientSelection::alreadyChosenMessage(const QString& code, const QString& name)
{
    return QStringLiteral("Cliente \"%1 - %2\" já foi selecionado.").arg(code, name);
}

} // namespace core
