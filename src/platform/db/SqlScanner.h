#pragma once

// Lexical walking of SQL text for the classes of this layer: literals, quoted identifiers and
// comments are skipped as a whole, so that nothing inside them is mistaken for syntax.

#include <QString>

namespace platform::db::sql {

inline bool isIdentStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || c == QLatin1Char('_');
}

inline bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

inline QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '{': return QLatin1Char('}');
    case '[': return QLatin1Char(']');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// Walks a statement text token by token, skipping literals and comments.
class Scanner
{
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    int pos() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar at(int i) const { return i < m_text.size() ? m_text[i] : QChar(); }

    // When a literal, quoted identifier or comment starts here, moves past it and returns true.
    bool skipOpaque()
    {
        const QChar c = at(m_pos);
        const QChar next = at(m_pos + 1);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            skipQuoted(c);
            return true;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (!atEnd() && at(m_pos) != QLatin1Char('\n'))
                ++m_pos;
            return true;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
            m_unterminated = m_unterminated || end < 0;
            m_pos = end < 0 ? m_text.size() : end + 2;
            return true;
        }
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'')
            && (m_pos == 0 || !isIdentChar(at(m_pos - 1))) && m_pos + 2 < m_text.size()) {
            const QChar close = closingOf(at(m_pos + 2));
            int i = m_pos + 3;
            while (i + 1 < m_text.size() && !(at(i) == close && at(i + 1) == QLatin1Char('\'')))
                ++i;
            m_unterminated = m_unterminated || i + 1 >= m_text.size();
            m_pos = qMin(i + 2, int(m_text.size()));
            return true;
        }
        return false;
    }

    // The identifier or keyword starting here (empty when none); moves past it.
    QString word()
    {
        const int start = m_pos;
        if (!isIdentStart(at(m_pos)))
            return {};
        while (!atEnd() && isIdentChar(at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void advance() { ++m_pos; }
    void setPos(int pos) { m_pos = pos; }
    // A literal or comment ran to the end of the text without being closed.
    bool unterminated() const { return m_unterminated; }

    // Skips blanks and comments; returns the next word in upper case (empty when none).
    QString nextKeyword()
    {
        for (;;) {
            while (!atEnd() && at(m_pos).isSpace())
                ++m_pos;
            const QChar c = at(m_pos);
            if ((c == QLatin1Char('-') && at(m_pos + 1) == QLatin1Char('-'))
                || (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*'))) {
                skipOpaque();
                continue;
            }
            return word().toUpper();
        }
    }

private:
    void skipQuoted(QChar quote)
    {
        ++m_pos;
        while (!atEnd()) {
            if (at(m_pos) == quote) {
                if (at(m_pos + 1) == quote) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            ++m_pos;
        }
        m_unterminated = true;
    }

    const QString& m_text;
    int m_pos = 0;
    bool m_unterminated = false;
};

} // namespace platform::db::sql
