/*
 * Parses the head of a CREATE, CREATE OR ALTER, ALTER or RECREATE PROCEDURE statement into a
 * ProcedureHeader: its name, its input and output parameters with normalised types, NOT NULL flags
 * and default texts, and the body after the outer AS. headTokens first cuts the text up to that AS
 * into tokens. HeadReader then walks the tokens with a cursor whose take methods advance only on a
 * match, and readProcedureHeader drives it in the statement's order. Any construct it does not
 * recognise gives nullopt, never a partial header.
 */
#include "platform/db/ProcedureHeader.h"

#include "platform/db/SqlScanner.h"

namespace platform::db {

namespace {

struct Token
{
    enum Kind { Word, Quoted, Number, Literal, Symbol } kind;
    QString text; // words in upper case, quoted identifiers without their quotes
    // These are offsets into the statement, with end one past the token, so that a default or the
    // body can be cut from the original text.
    int start;
    int end;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The statement's tokens up to the first AS at the outer level (the head); the body is not
// tokenised. Nothing when a literal or comment is left open.
std::optional<QList<Token>> headTokens(const QString& text)
{
    QList<Token> tokens;
    sql::Scanner scanner(text);
    int depth = 0;
    while (true) {
        while (!scanner.atEnd() && scanner.at(scanner.pos()).isSpace())
            scanner.advance();
        if (scanner.atEnd())
            return tokens;
        const int start = scanner.pos();
        const QChar c = scanner.at(start);
        if (c == QLatin1Char('"')) {
            scanner.skipOpaque();
            if (scanner.unterminated())
                return std::nullopt;
            // Subtracting two drops both quotes, and doubled quotes collapse, so "A""B" gives A"B.
            QString name = text.mid(start + 1, scanner.pos() - start - 2);
            name.replace(QLatin1String("\"\""), QLatin1String("\""));
            tokens.append({Token::Quoted, name, start, scanner.pos()});
        } else if (scanner.skipOpaque()) {
            if (scanner.unterminated())
                return std::nullopt;
            // A comment separates tokens; a literal is kept for a default's extent.
            if (c == QLatin1Char('\'') || c == QLatin1Char('q') || c == QLatin1Char('Q'))
                tokens.append({Token::Literal, text.mid(start, scanner.pos() - start), start, scanner.pos()});
        } else if (sql::isIdentStart(c)) {
            const QString word = scanner.word().toUpper();
            tokens.append({Token::Word, word, start, scanner.pos()});
            // An AS inside parentheses, as in a default's CAST(... AS ...), does not end the head.
            if (word == QLatin1String("AS") && depth == 0)
                return tokens;
        } else if (isDigit(c)) {
            // Digits and dots make one token, so "10.5" is a single Number that takeNumber then
            // rejects.
            while (!scanner.atEnd() && (isDigit(scanner.at(scanner.pos())) || scanner.at(scanner.pos()) == QLatin1Char('.')))
                scanner.advance();
            tokens.append({Token::Number, text.mid(start, scanner.pos() - start), start, scanner.pos()});
        } else {
            // Every other character becomes a one-character Symbol.
            scanner.advance();
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            tokens.append({Token::Symbol, QString(c), start, scanner.pos()});
        }
    }
}

// Reads the head tokens through a cursor. peek returns null past the end, so every is and take
// test is false there, and a failed take leaves the cursor in place for the next alternative.
class HeadReader
{
public:
    HeadReader(const QString& text, const QList<Token>& tokens) : m_text(text), m_tokens(tokens) {}

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token* peek(int ahead = 0) const
    {
        return m_pos + ahead < m_tokens.size() ? &m_tokens[m_pos + ahead] : nullptr;
    }
    bool isWord(const char* word, int ahead = 0) const
    {
        const Token* token = peek(ahead);
        return token && token->kind == Token::Word && token->text == QLatin1String(word);
    }
    bool isSymbol(char symbol, int ahead = 0) const
    {
        const Token* token = peek(ahead);
        return token && token->kind == Token::Symbol && token->text == QChar::fromLatin1(symbol);
    }
    bool takeWord(const char* word)
    {
        if (!isWord(word))
            return false;
        ++m_pos;
        return true;
    }
    bool takeSymbol(char symbol)
    {
        if (!isSymbol(symbol))
            return false;
        ++m_pos;
        return true;
    }
    std::optional<QString> takeName()
    {
        const Token* token = peek();
        if (!token || (token->kind != Token::Word && token->kind != Token::Quoted))
            return std::nullopt;
        ++m_pos;
        return token->text;
    }
    std::optional<int> takeNumber()
    {
        const Token* token = peek();
        if (!token || token->kind != Token::Number)
            return std::nullopt;
        bool ok = false;
        // Text with a dot, or a value beyond the int range, fails here.
        const int value = token->text.toInt(&ok);
        if (!ok)
            return std::nullopt;
        ++m_pos;
        return value;
    }
    // "(" n ")".
    std::optional<int> takeLength()
    {
        if (!takeSymbol('('))
            return std::nullopt;
        const auto n = takeNumber();
        // Zero or negative lengths, as in "(0)", are rejected.
        if (!n || *n <= 0 || !takeSymbol(')'))
            return std::nullopt;
        return n;
    }

    std::optional<ParameterType> type();
    std::optional<QList<DeclaredParameter>> parameters(bool inputs);

private:
    std::optional<QString> characterSet()
    {
        // A missing CHARACTER SET gives an empty string; nullopt is kept for a clause with no
        // plain word after it, such as a quoted name.
        if (!isWord("CHARACTER") || !isWord("SET", 1))
            return QString();
        m_pos += 2;
        const Token* token = peek();
        if (!token || token->kind != Token::Word)
            return std::nullopt;
        ++m_pos;
        return token->text;
    }

    const QString& m_text;
    const QList<Token>& m_tokens;
    int m_pos = 0;
};

std::optional<ParameterType> HeadReader::type()
{
    const Token* token = peek();
    if (!token || token->kind != Token::Word)
        return std::nullopt;
    const QString word = token->text;
    ++m_pos;
    // Builds a type with no size and no character set.
    const auto plain = [](const char* name) { return ParameterType{QString::fromLatin1(name), {}, {}}; };
    // INT and INTEGER give the same type.
    if (word == QLatin1String("INTEGER") || word == QLatin1String("INT"))
        return plain("INTEGER");
    if (word == QLatin1String("SMALLINT") || word == QLatin1String("BIGINT") || word == QLatin1String("DATE")
        || word == QLatin1String("TIME") || word == QLatin1String("TIMESTAMP") || word == QLatin1String("BOOLEAN"))
        return ParameterType{word, {}, {}};
    if (word == QLatin1String("FLOAT"))
        return isSymbol('(') ? std::nullopt : std::optional(plain("FLOAT"));
    if (word == QLatin1String("DOUBLE"))
        return takeWord("PRECISION") ? std::optional(plain("DOUBLE PRECISION")) : std::nullopt;
    if (word == QLatin1String("NUMERIC") || word == QLatin1String("DECIMAL") || word == QLatin1String("DEC")) {
        // Without a precision the engine chooses one; such a declaration is not compared.
        if (!takeSymbol('('))
            return std::nullopt;
        const auto precision = takeNumber();
        // The scale defaults to 0; the precision must be 1 to 18 and the scale 0 to the precision.
        // NUMERIC(15,2) gives NUMERIC "15,2", and DEC(9) gives DECIMAL "9,0".
        std::optional<int> scale = 0;
        if (takeSymbol(','))
            scale = takeNumber();
        if (!precision || !scale || *precision < 1 || *precision > 18 || *scale < 0 || *scale > *precision
            || !takeSymbol(')'))
            return std::nullopt;
        return ParameterType{word == QLatin1String("NUMERIC") ? word : QStringLiteral("DECIMAL"),
                             QStringLiteral("%1,%2").arg(*precision).arg(*scale), {}};
    }
    std::optional<ParameterType> text;
    // CHAR VARYING and CHARACTER VARYING become VARCHAR; without a length, text stays empty and
    // the type is rejected below.
    if (word == QLatin1String("VARCHAR") || ((word == QLatin1String("CHAR") || word == QLatin1String("CHARACTER")) && takeWord("VARYING"))) {
        if (const auto length = takeLength())
            text = ParameterType{QStringLiteral("VARCHAR"), QString::number(*length), {}};
    } else if (word == QLatin1String("CHAR") || word == QLatin1String("CHARACTER")) {
        // A CHAR without a length is CHAR(1).
        const auto length = isSymbol('(') ? takeLength() : std::optional<int>(1);
        if (length)
            text = ParameterType{QStringLiteral("CHAR"), QString::number(*length), {}};
    } else if (word == QLatin1String("BLOB")) {
        // A BLOB with no sub-type, with BINARY, or with any number other than 1 returns at once
        // without a character set. TEXT and 1 both become BLOB SUB_TYPE TEXT and go on to read
        // one. Anything else after SUB_TYPE leaves text empty and fails.
        if (!takeWord("SUB_TYPE"))
            return plain("BLOB SUB_TYPE 0");
        if (takeWord("BINARY"))
            return plain("BLOB SUB_TYPE 0");
        if (takeWord("TEXT"))
            text = plain("BLOB SUB_TYPE TEXT");
        else if (const auto subType = takeNumber())
            text = *subType == 1 ? plain("BLOB SUB_TYPE TEXT") : ParameterType{QStringLiteral("BLOB SUB_TYPE %1").arg(*subType), {}, {}};
        if (text && text->name != QLatin1String("BLOB SUB_TYPE TEXT"))
            return text;
    }
    if (!text)
        return std::nullopt;
    // Only VARCHAR, CHAR and text BLOB types reach this point.
    const auto set = characterSet();
    if (!set)
        return std::nullopt;
    text->characterSet = *set;
    return text;
}

std::optional<QList<DeclaredParameter>> HeadReader::parameters(bool inputs)
{
    QList<DeclaredParameter> result;
    // This is called with the cursor on "("; an empty list "()" fails because each entry needs a
    // name.
    if (!takeSymbol('('))
        return std::nullopt;
    while (true) {
        DeclaredParameter parameter;
        const auto name = takeName();
        const auto type = name ? this->type() : std::nullopt;
        if (!type)
            return std::nullopt;
        parameter.name = *name;
        parameter.type = *type;
        if (isWord("NOT") && isWord("NULL", 1)) {
            m_pos += 2;
            parameter.notNull = true;
        }
        // Only inputs take a default; an "=" after an output falls through to the "," test below
        // and fails.
        if (inputs && (isSymbol('=') || isWord("DEFAULT"))) {
            // The default runs to the "," or ")" that ends the parameter.
            const int start = peek()->start;
            int end = peek()->end;
            int depth = 0;
            for (++m_pos; !atEnd(); ++m_pos) {
                // Stopping on the "," or ")" leaves that token for the takeSymbol calls below.
                // Nested parentheses, as in "DEFAULT (1 + 2)", are passed over by depth.
                if (depth == 0 && (isSymbol(',') || isSymbol(')')))
                    break;
                if (isSymbol('('))
                    ++depth;
                else if (isSymbol(')'))
                    --depth;
                end = peek()->end;
            }
            parameter.defaultSource = m_text.mid(start, end - start);
        }
        result.append(parameter);
        if (takeSymbol(')'))
            return result;
        // Anything else here (COLLATE, a domain's clauses) is not compared.
        if (!takeSymbol(','))
            return std::nullopt;
    }
}

} // namespace

std::optional<ProcedureHeader> readProcedureHeader(const QString& statement)
{
    const auto tokens = headTokens(statement);
    // headTokens also returns the tokens of a text that has no outer AS, so the last token must be
    // that AS.
    if (!tokens || tokens->isEmpty() || tokens->last().kind != Token::Word || tokens->last().text != QLatin1String("AS"))
        return std::nullopt;
    HeadReader head(statement, *tokens);
    ProcedureHeader header;
    if (head.takeWord("CREATE")) {
        header.verb = ProcedureVerb::Create;
        if (head.takeWord("OR")) {
            if (!head.takeWord("ALTER"))
                return std::nullopt;
            header.verb = ProcedureVerb::CreateOrAlter;
        }
    } else if (head.takeWord("ALTER")) {
        header.verb = ProcedureVerb::Alter;
    } else if (head.takeWord("RECREATE")) {
        header.verb = ProcedureVerb::Recreate;
    } else {
        return std::nullopt;
    }
    if (!head.takeWord("PROCEDURE"))
        return std::nullopt;
    const auto name = head.takeName();
    if (!name)
        return std::nullopt;
    header.name = *name;
    // The input list is optional; without "(" the procedure has no inputs.
    if (head.isSymbol('(')) {
        const auto inputs = head.parameters(true);
        if (!inputs)
            return std::nullopt;
        header.inputs = *inputs;
    }
    if (head.takeWord("RETURNS")) {
        const auto outputs = head.parameters(false);
        if (!outputs)
            return std::nullopt;
        header.outputs = *outputs;
    }
    // Any clause between the parameters and AS makes the head unreadable.
    if (!head.takeWord("AS") || !head.atEnd())
        return std::nullopt;
    // The body is everything after the outer AS, trimmed.
    header.body = statement.mid(tokens->last().end).trimmed();
    return header;
}

} // namespace platform::db
