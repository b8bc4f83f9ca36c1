// Number format codes as the spreadsheets write them, turned into the text the cell shows.

#include "platform/sheet/NumberFormat.h"

#include "platform/sheet/NumberFormatParts.h"

#include "platform/sheet/Sheet.h"

#include <QDate>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform::sheet {

using namespace numberformat;

namespace {

// The long date and the time "of the system" ([$-F800], [$-F400]) as a Brazilian system writes them.
QString systemFormat(const QString& code)
{
    // The whole code is replaced when the tag appears anywhere in it, in any case. "[$-F800]" is
    // tested first, so a code holding both tags gets the long date. A code with neither comes back
    // as given.
    if (code.contains(u"[$-F800]", Qt::CaseInsensitive))
        return QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");
    if (code.contains(u"[$-F400]", Qt::CaseInsensitive))
        return QStringLiteral("hh:mm:ss");
    return code;
}

// Splits a code at each ";" that lies outside quotes and brackets and is not escaped by a
// backslash. Quotes, brackets and escapes stay in each section's text for parseSection to read. An
// empty code gives one empty section, and "0;;" gives three sections, the last two empty. For
// example, "\"a;b\"0;[<0]0" splits into "\"a;b\"0" and "[<0]0".
QList<QString> splitSections(const QString& code)
{
    QList<QString> sections;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Every character inside quotes is copied, including the closing quote that ends the
        // quoted state.
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last section is appended even when it is empty, so n unquoted separators always give n+1
    // sections.
    sections << current;
    return sections;
}

// Consecutive literal texts are joined into one token, so "\R\$" becomes the single literal "R$".
// The minute pass later skips over one run of literal text, and the output writes it as one piece.
void addLiteral(QList<Token>& tokens, const QString& text)
{
    if (!tokens.isEmpty() && tokens.last().kind == Token::Literal)
        tokens.last().text += text;
    else
        tokens << Token{Token::Literal, text};
}

// Reads one section left to right into tokens. Each branch moves i past everything it consumed.
// Any date or time letter, elapsed bracket or AM/PM marker sets isDate. A comparison in brackets
// fills the section's condition.
Section parseSection(const QString& s)
{
    Section section;
    QList<Token>& tokens = section.tokens;
    // Gives NUL past the end, so a look one or two characters ahead at the end of the section
    // never matches a letter or a sign.
    auto lower = [&](qsizetype i) { return i < s.size() ? s[i].toLower().unicode() : u'\0'; };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t l = c.toLower().unicode();
        if (c == u'"') {
            // An unclosed quote makes the rest of the section literal text and ends the scan.
            const qsizetype end = s.indexOf(u'"', i + 1);
            addLiteral(tokens, s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1));
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\') {
            // A backslash that is the last character of the section adds nothing.
            if (i + 1 < s.size())
                addLiteral(tokens, QString(s[++i]));
        } else if (c == u'_') {
            // Skips the next character and shows one space where it would be. At the end of the
            // section the skip moves i past the end, and the loop then stops.
            ++i;
            addLiteral(tokens, QStringLiteral(" "));  // room as wide as the next character
        } else if (c == u'*') {
            // The fill character after "*" is skipped.
            ++i;  // fills the column's width: nothing to show in a text
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QString inner = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end;
            const QString low = inner.toLower();
            // Keeps the text between "$" and the first "-". "[$R$-416]" adds the literal "R$", and
            // "[$-416]" adds an empty one.
            if (inner.startsWith(u'$')) {
                // [$R$-416]: a currency symbol and its language; [$-416]: the language only.
                const qsizetype dash = inner.indexOf(u'-');
                addLiteral(tokens, inner.mid(1, (dash < 0 ? inner.size() : dash) - 1));
            } else if (!low.isEmpty() && (low.count(u'h') == low.size() || low.count(u'm') == low.size()
                                          || low.count(u's') == low.size())) {
                // A bracket made of one letter repeated, such as "[hh]" or "[ss]", becomes an
                // elapsed unit. Its unit is the lowercase letter and its count is the bracket's
                // length, 2 for "[hh]".
                Token t{Token::Elapsed};
                t.unit = char(low[0].unicode());
                t.count = int(low.size());
                tokens << t;
                section.isDate = true;
            } else if (!inner.isEmpty() && (inner[0] == u'<' || inner[0] == u'>' || inner[0] == u'=')) {
                // The operator is the leading run of "<", ">" and "=". For "[>=1000]" op is ">="
                // and the operand is 1000.
                qsizetype n = 1;
                while (n < inner.size() && (inner[n] == u'<' || inner[n] == u'>' || inner[n] == u'='))
                    ++n;
                section.condition.op = inner.left(n);
                section.condition.operand = inner.mid(n).trimmed().toDouble();
            }
            // colours, calendars and the like change nothing in the text
        } else if (c == u'0' || c == u'#' || c == u'?') {
            // Each "0" after a ".0" marker raises that marker's count. The "0" that follows the
            // point is not consumed by the point branch, so it lands here too, and "ss.00" counts
            // two zeros.
            if (c == u'0' && !tokens.isEmpty() && tokens.last().kind == Token::SubSecond)
                ++tokens.last().count;
            else
                tokens << Token{Token::Digit, QString(c)};
        } else if (c == u'.') {
            // In a time, ".0" after the seconds shows their tenths.
            if (i + 1 < s.size() && s[i + 1] == u'0' && !tokens.isEmpty()
                && (tokens.last().kind == Token::Second || (tokens.last().kind == Token::Elapsed && tokens.last().unit == 's'))) {
                // The point does not take its "0": the next pass of the loop counts it.
                tokens << Token{Token::SubSecond};
            } else {
                tokens << Token{Token::Point};
            }
        } else if (c == u',') {
            tokens << Token{Token::Comma};
        } else if (c == u'%') {
            tokens << Token{Token::Percent};
        } else if (c == u'/') {
            tokens << Token{Token::Slash};
        } else if (c == u'@') {
            tokens << Token{Token::At};
        } else if (l == u'e' && (lower(i + 1) == u'+' || lower(i + 1) == u'-')) {
            Token t{Token::Exponent};
            t.plus = s[i + 1] == u'+';
            tokens << t;
            ++i;
        } else if (s.mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            tokens << Token{Token::General};
            i += 6;
        } else if (s.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            tokens << Token{Token::AmPm, s.mid(i, 5)};
            section.isDate = true;
            i += 4;
        } else if (s.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            tokens << Token{Token::AmPm, s.mid(i, 3)};
            section.isDate = true;
            i += 2;
        } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            qsizetype n = 1;
            while (lower(i + n) == l)
                ++n;
            Token t{l == u'y' ? Token::Year : l == u'm' ? Token::Month : l == u'd' ? Token::Day : l == u'h' ? Token::Hour : Token::Second};
            t.count = int(n);
            tokens << t;
            section.isDate = true;
            i += n - 1;
        } else {
            addLiteral(tokens, QString(c));
        }
    }
    // Date sections get two more passes: month-or-minute is settled, then number signs become
    // literal text.
    if (section.isDate) {
        // "m" and "mm" are minutes right after hours or right before seconds.
        auto timePart = [&](qsizetype at) { return tokens[at].kind != Token::Literal; };
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            Token& t = tokens[i];
            // Only "m" and "mm" can be minutes; "mmm" and longer stay month names.
            if (t.kind != Token::Month || t.count > 2)
                continue;
            qsizetype before = i - 1;
            while (before >= 0 && !timePart(before))
                --before;
            qsizetype after = i + 1;
            while (after < tokens.size() && !timePart(after))
                ++after;
            // "h:mm" and "mm:ss" turn the "mm" into minutes, and so does "[h]:mm". In "dd/mm/yyyy"
            // the neighbours are a day and a year, so it stays a month.
            const bool afterHour = before >= 0
                                && (tokens[before].kind == Token::Hour
                                    || (tokens[before].kind == Token::Elapsed && tokens[before].unit == 'h'));
            const bool beforeSecond = after < tokens.size()
                                   && (tokens[after].kind == Token::Second
                                       || (tokens[after].kind == Token::Elapsed && tokens[after].unit == 's'));
            if (afterHour || beforeSecond)
                t.kind = Token::Minute;
        }
        // In a date every other sign is shown as written.
        QList<Token> merged;
        // Placeholders show their own character ("0", "#" or "?"), a point shows ",", and they
        // merge into the surrounding literal text. Every date and time token is kept as it is.
        for (const Token& t : std::as_const(tokens)) {
            QString text;
            switch (t.kind) {
            case Token::Digit: text = t.text; break;
            case Token::Point: text = QStringLiteral(","); break;
            case Token::Comma: text = QStringLiteral(","); break;
            case Token::Percent: text = QStringLiteral("%"); break;
            case Token::Slash: text = QStringLiteral("/"); break;
            default:
                merged << t;
                continue;
            }
            addLiteral(merged, text);
        }
        tokens = merged;
    }
    return section;
}

// The decimal digits of |value| rounded to `decimals` places, from its fifteen significant
// digits as the spreadsheets keep them (2,675 rounds to 2,68): the integer digits without
// leading zeros, and exactly `decimals` fraction digits.
void decimalDigits(double value, int decimals, QString& integer, QString& fraction)
{
    // A value that is infinite or not a number is treated as zero.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // "%.14e" gives fifteen significant digits: one before the point, fourteen after it, then the
    // exponent. 2,675 prints as "2.67500000000000e+00", so digits is "267500000000000" and the
    // exponent is 0.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // d.dddddddddddddde±x
    QString digits;
    digits += QLatin1Char(buffer[0]);
    int i = 2;
    while (buffer[i] != 'e')
        digits += QLatin1Char(buffer[i++]);
    const int exponent = std::atoi(buffer + i + 1);
    // The digits as integer and fraction: the point after digit `exponent`.
    const int pointAt = exponent + 1;
    QString whole, frac;
    // A value below one, such as 0,05 ("5.00...e-02", pointAt -1), gets one leading zero ahead of
    // its digits in the fraction, and the integer part stays empty.
    if (pointAt <= 0) {
        frac = QString(-pointAt, u'0') + digits;
    } else if (pointAt >= digits.size()) {
        whole = digits + QString(pointAt - digits.size(), u'0');
    } else {
        whole = digits.left(pointAt);
        frac = digits.mid(pointAt);
    }
    if (frac.size() < decimals)
        frac += QString(decimals - frac.size(), u'0');
    // Rounds half up on the first dropped digit. Tracing 2,675 with two decimals: frac "675000..."
    // has '5' at index 2, so "267" rounds to "268".
    const bool roundUp = frac.size() > decimals && frac[decimals] >= u'5';
    frac.truncate(decimals);
    QString all = whole + frac;
    // The carry runs left through nines. "999" becomes "000" and then "1000", so 9,995 with two
    // decimals yields integer "10" and fraction "00".
    if (roundUp) {
        qsizetype k = all.size() - 1;
        while (k >= 0 && all[k] == u'9')
            all[k--] = u'0';
        if (k >= 0)
            all[k] = QChar(all[k].unicode() + 1);
        else
            all.prepend(u'1');
    }
    // Leading zeros are stripped, so the integer can end up empty. 0,25 with two decimals gives
    // integer "" and fraction "25", and each placeholder decides what an empty integer shows.
    integer = all.left(all.size() - decimals);
    fraction = all.right(decimals);
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
}

void groupThousands(QString& digits)
{
    // Separators go between digits only, counted from the right.
    qsizetype count = 0;
    // Walks from the right, counting digits only. After every third digit a "." goes in when the
    // digit to its left is also a digit. Inserting at i leaves the positions still to visit
    // unchanged. "1234567" becomes "1.234.567".
    for (qsizetype i = digits.size() - 1; i > 0; --i) {
        if (!digits[i].isDigit())
            continue;
        if (++count % 3 == 0 && digits[i - 1].isDigit())
            digits.insert(i, u'.');
    }
}

// The text of each integer placeholder: the digits right to left, the extra ones in the
// leftmost placeholder.
QStringList integerTexts(const QList<const Token*>& placeholders, const QString& digits)
{
    // Example: with placeholders "#", "0", "0", the digits "5" give "", "0" and "5". The digits
    // "12345" over three placeholders give "123", "4" and "5". A "?" with no digit gives a space,
    // so columns line up.
    QStringList out;
    const qsizetype n = placeholders.size();
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype fromRight = n - 1 - j;
        const Token* t = placeholders[j];
        if (j == 0 && digits.size() > n)
            out << digits.left(digits.size() - n + 1);
        else if (fromRight < digits.size())
            out << QString(digits[digits.size() - 1 - fromRight]);
        else if (t->text == u"0")
            out << QStringLiteral("0");
        else if (t->text == u"?")
            out << QStringLiteral(" ");
        else
            out << QString();
    }
    return out;
}

QString integerPart(const QList<const Token*>& placeholders, const QString& digits)
{
    return integerTexts(placeholders, digits).join(QString());
}

QString fractionPart(const QList<const Token*>& placeholders, const QString& digits)
{
    qsizetype last = digits.size() - 1;
    while (last >= 0 && digits[last] == u'0')
        --last;
    QString out;
    for (qsizetype j = 0; j < placeholders.size() && j < digits.size(); ++j) {
        if (j <= last)
            out += digits[j];
        else if (placeholders[j]->text == u"0")
            out += u'0';
        else if (placeholders[j]->text == u"?")
            out += u' ';
    }
    return out;
}


// A number section with a "/": "# ?/?", "?/8". The whole part when the section has one.
QString formatFraction(double a, const QList<Token>& tokens, bool negative)
{
    // Finds the first slash. formatPlain calls this only when the section has one, so slash is
    // never -1 here.
    const qsizetype slash = [&] {
        for (qsizetype i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Slash)
                return i;
        return qsizetype(-1);
    }();
    // Numerator: the placeholders right before the slash; whole part: placeholders before a gap.
    qsizetype numStart = slash;
    // The numerator is the run of placeholders ending at the slash. In "# ?/?" the space literal
    // ends that run, so "#" is the whole part.
    while (numStart > 0 && tokens[numStart - 1].kind == Token::Digit)
        --numStart;
    QList<const Token*> wholeDigits;
    for (qsizetype i = 0; i < numStart; ++i)
        if (tokens[i].kind == Token::Digit)
            wholeDigits << &tokens[i];
    int denDigits = 0;
    int fixedDen = 0;
    qsizetype after = slash + 1;
    while (after < tokens.size() && tokens[after].kind == Token::Digit) {
        ++denDigits;
        ++after;
    }
    // A denominator written as digits, as in "?/8", is literal text and becomes a fixed
    // denominator read up to its first non-digit, here 8.
    if (denDigits == 0 && after < tokens.size() && tokens[after].kind == Token::Literal) {
        QString d;
        for (QChar c : tokens[after].text) {
            if (!c.isDigit())
                break;
            d += c;
        }
        fixedDen = d.toInt();
    }
    // Above a billion the value is shown as plain number text, with its minus sign when the
    // section shows one.
    if (a > 1e9)
        return numberText(negative ? -a : a);  // no fraction to show
    // Without a whole part the integer goes into the fraction, so 1,5 under "?/?" shows "3/2".
    double whole = wholeDigits.isEmpty() ? 0 : std::floor(a);
    const double rest = a - whole;
    qint64 num = 0, den = 1;
    if (fixedDen > 0) {
        den = fixedDen;
        num = std::llround(rest * den);
    } else {
        // The closest fraction whose denominator has at most that many digits: the last
        // continued-fraction convergent within it, or the semiconvergent after it.
        const qint64 maxDen = qint64(std::pow(10, std::clamp(denDigits, 1, 6))) - 1;
        qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
        double x = rest;
        for (int i = 0; i < 64; ++i) {
            const double step = std::floor(x);
            const qint64 ai = qint64(step);
            const qint64 q2 = q0 + ai * q1;
            if (q2 > maxDen)
                break;
            const qint64 p2 = p0 + ai * p1;
            p0 = p1;
            q0 = q1;
            p1 = p2;
            q1 = q2;
            // Stops once the remainder is negligible, because 1/(x - step) would otherwise blow
            // up.
            if (x - step < 1e-12)
                break;
            x = 1 / (x - step);
        }
        num = p1;
        den = q1;
        if (q1 > 0) {
            const qint64 k = (maxDen - q0) / q1;
            const qint64 ps = p0 + k * p1, qs = q0 + k * q1;
            if (qs > 0 && std::fabs(rest - double(ps) / double(qs)) < std::fabs(rest - double(p1) / double(q1)))
                num = ps, den = qs;
        }
    }
    // A fraction that rounds up to one is carried into the whole part. Tracing 1,99 under "# ?/?":
    // the rest 0,99 gives 1/1, so the whole becomes 2 and the text is "2".
    if (!wholeDigits.isEmpty() && num == den) {
        whole += 1;
        num = 0;
    }
    QString out = negative ? QStringLiteral("-") : QString();
    if (!wholeDigits.isEmpty()) {
        // A zero whole part gives an empty text, so "#" shows nothing. The literals before the
        // numerator are then left out too: 0,5 under "# ?/?" shows "1/2".
        QString w = whole == 0 ? QString() : QString::number(qint64(whole));
        w = integerPart(wholeDigits, w);
        if (num == 0)
            return out + (w.trimmed().isEmpty() ? QStringLiteral("0") : w.trimmed());
        out += w.isEmpty() ? QString() : w;
        for (qsizetype i = 0; i < numStart; ++i)
            if (tokens[i].kind == Token::Literal && !w.isEmpty())
                out += tokens[i].text;
    } else if (num == 0) {
        return out + QStringLiteral("0");
    }
    const int numDigits = int(slash - numStart);
    out += QString::number(num).rightJustified(numDigits, u' ');
    out += u'/';
    out += fixedDen > 0 ? QString::number(den) : QString::number(den).leftJustified(denDigits, u' ');
    return out;
}

QString formatPlain(double value, const Section& section, bool showMinus)
{
    const QList<Token>& tokens = section.tokens;
    bool hasPlaceholder = false, hasGeneral = false, hasSlash = false;
    int percents = 0;
    for (const Token& t : tokens) {
        hasPlaceholder |= t.kind == Token::Digit;
        hasGeneral |= t.kind == Token::General;
        hasSlash |= t.kind == Token::Slash;
        percents += t.kind == Token::Percent;
    }
    // Each "%" multiplies by a hundred. 0,125 under "0%" becomes 12,5, which rounds to "13%".
    double a = std::fabs(value) * std::pow(100.0, percents);
    const bool negative = showMinus && value < 0;
    if (!std::isfinite(a))
        return numberText(value);
    if (!hasPlaceholder) {
        // Literals only, or "General" / "@" among them.
        QString out = negative ? QStringLiteral("-") : QString();
        bool shown = false;
        // Without placeholders only the first General or "@" token shows the value, with its
        // absolute number text; any later one adds nothing.
        for (const Token& t : tokens) {
            if (t.kind == Token::Literal)
                out += t.text;
            else if (t.kind == Token::Percent)
                out += u'%';
            else if ((t.kind == Token::General || t.kind == Token::At) && !shown) {
                out += numberText(a);
                shown = true;
            }
        }
        return out;
    }
    if (hasSlash)
        return formatFraction(a, tokens, negative);

    // Where the integer, fraction and exponent placeholders are.
    qsizetype point = -1, exponent = -1;
    // The decimal point is the first point that comes before any exponent marker, and only the
    // first exponent marker counts.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Point && point < 0 && exponent < 0)
            point = i;
        if (tokens[i].kind == Token::Exponent && exponent < 0)
            exponent = i;
    }
    const qsizetype mantissaEnd = exponent < 0 ? tokens.size() : exponent;
    const qsizetype integerEnd = point < 0 ? mantissaEnd : point;
    QList<const Token*> integerDigits, fractionDigits, exponentDigits;
    qsizetype lastIntegerDigit = -1, lastMantissaDigit = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Digit)
            continue;
        if (i < integerEnd) {
            integerDigits << &tokens[i];
            lastIntegerDigit = i;
        } else if (i < mantissaEnd) {
            fractionDigits << &tokens[i];
        } else {
            exponentDigits << &tokens[i];
        }
        if (i < mantissaEnd)
            lastMantissaDigit = i;
    }
    // A comma between integer placeholders groups thousands; commas right after the last
    // placeholder of the number divide it by a thousand each.
    bool grouping = false;
    bool digitBefore = false;
    for (qsizetype i = 0; i < integerEnd; ++i) {
        if (tokens[i].kind == Token::Digit)
            digitBefore = true;
        else if (tokens[i].kind == Token::Comma && digitBefore && i < lastIntegerDigit)
            grouping = true;
    }
    // Under "#,##0," the value 1234567 is divided once, to 1234,567. It rounds to "1235", and
    // grouping makes it "1.235".
    for (qsizetype i = lastMantissaDigit + 1; i < mantissaEnd && tokens[i].kind == Token::Comma; ++i)
        a /= 1000.0;

    const int decimals = int(fractionDigits.size());
    int exp = 0;
    QString integer, fraction;
    if (exponent >= 0) {
        // Worked cases: 12345 under "0.00E+00" gets exponent 4 and mantissa 1,2345, shown as
        // "1,23E+04". Under "##0.0E+0" the hashes step the exponent by threes: 4 drops to 3, and
        // the value shows "12,3E+3".
        const int intCount = std::max<int>(1, int(integerDigits.size()));
        bool hashes = false;
        for (const Token* t : integerDigits)
            hashes |= t->text == u"#";
        auto exponentFor = [&](double x) {
            int e = x == 0 ? 0 : int(std::floor(std::log10(x)));
            if (hashes && intCount > 1)
                e = int(std::floor(double(e) / intCount)) * intCount;  // engineering steps
            else
                e -= intCount - 1;
            return e;
        };
        exp = a < 1e-300 ? 0 : exponentFor(a);  // below, a power of ten is no number any more
        if (a < 1e-300)
            a = 0;
        decimalDigits(a / std::pow(10.0, exp), decimals, integer, fraction);
        // When rounding gains an integer digit the exponent goes up one and the mantissa is
        // rounded again. 9,995 under "0.00E+00" then shows "1,00E+01". The engineering form skips
        // this step.
        if (a != 0 && integer.size() > intCount && !(hashes && intCount > 1)) {
            ++exp;  // 9,995 rounded up to 10,00
            decimalDigits(a / std::pow(10.0, exp), decimals, integer, fraction);
        }
    } else {
        decimalDigits(a, decimals, integer, fraction);
    }

    // The texts of the integer placeholders, the literals among them kept in place; grouped
    // digits all go to the first.
    QStringList integerText = integerTexts(integerDigits, integer);
    // When grouping, the joined integer text is grouped and put in the first slot, and every other
    // slot is emptied. This way the separators count across all the placeholders together.
    if (grouping && !integerText.isEmpty()) {
        QString all = integerText.join(QString());
        groupThousands(all);
        integerText.fill(QString());
        integerText[0] = all;
    }
    const QString fractionText = fractionPart(fractionDigits, fraction);

    QString out = negative ? QStringLiteral("-") : QString();
    bool integerShown = false;
    qsizetype nextInteger = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::Percent: out += u'%'; break;
        // Each integer placeholder writes its own slot. The whole fraction text is written at the
        // first fraction placeholder, and the others write nothing. Exponent placeholders are
        // written by the Exponent case.
        case Token::Digit:
            if (i < integerEnd) {
                out += integerText.value(nextInteger++);
                integerShown = true;
            } else if (i >= integerEnd && i < mantissaEnd && fractionDigits.size() && &t == fractionDigits[0]) {
                out += fractionText;
            }
            break;
        case Token::Point:
            // The decimal point shows ","; any other point shows ".". With no integer placeholder
            // before the point, the integer text goes in here, and a value below one has an empty
            // one, so 0,5 under ".00" shows ",50".
            if (i == point) {
                if (!integerShown) {
                    out += integer;  // ".00" still shows the integer digits
                    integerShown = true;
                }
                out += u',';
            } else {
                out += u'.';
            }
            break;
        case Token::Exponent: {
            // Exponent digits are zero-padded to the count of exponent placeholders, at least one.
            // Exponent 4 under "E+00" gives "E+04". A negative exponent always shows "-", while
            // "+" appears only for "E+".
            const QString digits = QString::number(std::abs(exp)).rightJustified(std::max<qsizetype>(1, exponentDigits.size()), u'0');
            out += QStringLiteral("E") + (exp < 0 ? QStringLiteral("-") : t.plus ? QStringLiteral("+") : QString()) + digits;
            break;
        }
        default: break;
        }
    }
    return out;
}

} // namespace

bool isGeneralFormat(const QString& code)
{
    // Only a blank code or "General" in any case counts; surrounding white space is ignored.
    const QString c = code.trimmed();
    return c.isEmpty() || c.compare(u"General", Qt::CaseInsensitive) == 0;
}

QString builtInFormat(int id)
{
    // Codes for the fixed format numbers. A number not listed gives an empty string. They keep "."
    // as the decimal point and "," as the grouping sign, and formatPlain shows these as "," and
    // ".".
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"R$ \"#,##0;\\-\"R$ \"#,##0");
    case 6: return QStringLiteral("\"R$ \"#,##0;[Red]\\-\"R$ \"#,##0");
    case 7: return QStringLiteral("\"R$ \"#,##0.00;\\-\"R$ \"#,##0.00");
    case 8: return QStringLiteral("\"R$ \"#,##0.00;[Red]\\-\"R$ \"#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("dd/mm/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("hh:mm");
    case 21: return QStringLiteral("hh:mm:ss");
    case 22: return QStringLiteral("dd/mm/yyyy hh:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-");
    case 42: return QStringLiteral("_-\"R$ \"* #,##0_-;\\-\"R$ \"* #,##0_-;_-\"R$ \"* \"-\"_-;_-@_-");
    case 43: return QStringLiteral("_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"?\?_-;_-@_-");
    case 44: return QStringLiteral("_-\"R$ \"* #,##0.00_-;\\-\"R$ \"* #,##0.00_-;_-\"R$ \"* \"-\"?\?_-;_-@_-");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

QString formatText(const QString& text, const QString& code)
{
    // Text passes unchanged when the code is General, too long or has no "@" anywhere.
    if (isGeneralFormat(code) || code.size() > 255 || !code.contains(u'@'))
        return text;
    const QList<QString> texts = splitSections(code);
    std::optional<Section> textSection;
    // With four or more sections the fourth is used, even when its "@" is missing. Otherwise the
    // first section holding an "@" is taken, and later ones never replace it.
    if (texts.size() >= 4) {
        textSection = parseSection(texts[3]);
    } else {
        for (const QString& t : texts) {
            Section s = parseSection(t);
            for (const Token& token : s.tokens)
                if (token.kind == Token::At && !textSection)
                    textSection = s;
        }
    }
    if (!textSection)
        return text;
    QString out;
    // Only literal text and "@" tokens are written; placeholders, signs and date parts in that
    // section add nothing.
    for (const Token& token : textSection->tokens) {
        if (token.kind == Token::Literal)
            out += token.text;
        else if (token.kind == Token::At)
            out += text;
    }
    return out;
}

QString formatNumber(double value, const QString& code, bool date1904)
{
    if (!std::isfinite(value))
        return QString();
    // Longer codes than the spreadsheets accept (255 characters) are no format of theirs.
    if (isGeneralFormat(code) || code.size() > 255)
        return numberText(value);
    // The system tags are swapped in before splitting, so their replacement codes are the ones
    // parsed.
    QList<QString> texts = splitSections(systemFormat(code));
    QList<Section> sections;
    for (const QString& t : texts)
        sections << parseSection(t);
    if (sections.size() > 3)
        sections.resize(3);  // the fourth shows texts

    // Which section shows the value, and whether it shows the minus sign itself.
    const Section* chosen = &sections[0];
    bool showMinus = true;
    // Conditions are honoured only in the first two sections. They are tried in order, then the
    // third section is taken without a test. With no third section the value falls back to plain
    // number text.
    const bool conditional = !sections[0].condition.op.isEmpty()
                          || (sections.size() > 1 && !sections[1].condition.op.isEmpty());
    if (conditional) {
        if (sections[0].condition.holds(value)) {
            chosen = &sections[0];
        } else if (sections.size() > 1 && sections[1].condition.holds(value)) {
            chosen = &sections[1];
        } else if (sections.size() > 2) {
            chosen = &sections[2];
        } else {
            return numberText(value);
        }
        // A section kept for negatives by its condition shows them without the sign.
        showMinus = !(sections.size() > 1 && chosen == &sections[1] && sections[1].condition.op.startsWith(u'<') && value < 0);
    } else if (value < 0 && sections.size() > 1) {
        // Without conditions, a negative value takes the second section, which writes its own
        // sign. Under "0;(0)", -5 shows "(5)".
        chosen = &sections[1];
        showMinus = false;
    } else if (value == 0 && sections.size() > 2) {
        chosen = &sections[2];
    }
    // A section with date or time parts goes to formatDate, along with the flag for the 1904 date
    // system; every other section goes to formatPlain.
    if (chosen->isDate)
        return formatDate(value, *chosen, date1904);
    return formatPlain(value, *chosen, showMinus);
}

} // namespace platform::sheet
