#pragma once

#include <QString>

namespace platform::os {

// The operating system, the network and the database engine speak English ("Connection
// refused", "File size is less than expected"). An order taker reads Portuguese: a text that holds
// one of the known phrases gets a Portuguese sentence before it, saying what failed and what to
// do; the original text stays after it for whoever helps. Other texts come back unchanged, and a
// text already explained is not explained twice.
class SystemTexts
{
public:
    // For a message box: the sentence goes on a line of its own, before the line holding the phrase.
    static QString explained(const QString& text);
    // For a line of a log or memo: the sentence, then the original text in parentheses.
    static QString explainedInline(const QString& text);
    // The sentence for the first known phrase of `text`; empty when it holds none.
    static QString sentenceFor(const QString& text);
};

} // namespace platform::os
