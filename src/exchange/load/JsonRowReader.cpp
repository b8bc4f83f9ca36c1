/*
 * Parses a received data file as a stream of bytes and hands each row of its "CAD" array to the
 * caller's handler as soon as the row's closing brace is read. Input serves bytes either from a
 * file, refilled 64 KiB at a time, or from a string already in memory, and tracks the absolute
 * offset for error messages. RowParser walks the grammar by recursive descent over that Input. It
 * turns every error, and every failure the handler returns, into a thrown Stop that run() catches
 * and returns as the Status. readFile and readText are the two entry points, each building one
 * Input and one RowParser for a single pass.
 */
#include "exchange/load/JsonRowReader.h"

#include "platform/os/QuotedPart.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

namespace exchange {

using platform::os::Status;

namespace {

// The characters of the input, from a file read in large blocks or from a text in memory.
class Input
{
public:
    // File mode: m_pos, m_end and m_blockStart start null, so the first peek() finds the block
    // empty and refills it.
    explicit Input(std::FILE* file) : m_file(file), m_buffer(new char[BufferSize]) {}
    // Text mode: the whole string is the only block and m_file stays null, so refill() reports the
    // end once m_pos reaches m_end; the string must outlive the Input.
    explicit Input(const std::string& text) : m_pos(text.data()), m_end(text.data() + text.size()) {}

    static constexpr int End = -1;

    // Returns the byte as 0..255, so bytes above 0x7F never collide with End (-1).
    int peek()
    {
        if (m_pos == m_end && !refill())
            return End;
        return static_cast<unsigned char>(*m_pos);
    }
    int get()
    {
        const int c = peek();
        if (c != End)
            ++m_pos;
        return c;
    }
    // Skips JSON whitespace across block boundaries, refilling as needed; stops at the first other
    // byte or at the end.
    void skipBlanks()
    {
        for (;;) {
            while (m_pos != m_end) {
                const char c = *m_pos;
                if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                    return;
                ++m_pos;
            }
            if (!refill())
                return;
        }
    }
    // Appends to `out` the bytes up to the first one that is '"', '\\', a control character or
    // not ASCII; false at the end of the input.
    bool takePlainBytes(std::string& out)
    {
        // Copies runs of plain bytes in bulk, one append per block, so the caller handles only
        // escapes, quotes, control bytes and multi-byte UTF-8 one at a time.
        for (;;) {
            const char* start = m_pos;
            while (m_pos != m_end) {
                const auto c = static_cast<unsigned char>(*m_pos);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++m_pos;
            }
            out.append(start, std::size_t(m_pos - start));
            if (m_pos != m_end)
                return true;
            if (!refill())
                return false;
        }
    }
    // Position of the next character, counted from the start of the input.
    long long offset() const { return m_consumed + (m_pos - m_blockStart); }
    // Only a file can fail; text mode always reports false.
    bool failed() const { return m_file && std::ferror(m_file) != 0; }

private:
    // Before the pointers move to the new block, the size of the old block is added to m_consumed;
    // this keeps offset() counting from the start of the input. Example: after two full 65536-byte
    // blocks, position 10 of the third is offset 131082.
    bool refill()
    {
        if (!m_file)
            return false;
        m_consumed += m_end - m_blockStart;
        const std::size_t got = std::fread(m_buffer.get(), 1, BufferSize, m_file);
        m_blockStart = m_pos = m_buffer.get();
        m_end = m_pos + got;
        // A read of zero bytes is taken as the end, whether from end of file or from an error;
        // failed() tells the two apart afterwards.
        return got > 0;
    }

    static constexpr std::size_t BufferSize = 1 << 16;
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    // Initialised from m_pos, which is declared earlier and so already holds text.data() in text
    // mode.
    const char* m_blockStart = m_pos;
    long long m_consumed = 0;
};

// Carries the Status out of any depth of the parse to run(), which is the only place that catches
// it.
struct Stop
{
    Status status;
};

// Reads {"CAD": [ {row}, ... ], ...}: strict JSON (RFC 8259, UTF-8), each row handed over as
// soon as it is complete. The buffers of the row are kept from one row to the next.
class RowParser
{
public:
    RowParser(Input& in, const JsonRowReader::RowHandler& onRow) : m_in(in), m_onRow(onRow) {}

    // Accepts an optional UTF-8 byte order mark, then exactly one root object followed only by
    // whitespace. An empty object {} reads no rows and succeeds.
    Status run()
    {
        try {
            if (m_in.peek() == 0xEF) { // a UTF-8 byte order mark
                m_in.get();
                if (m_in.get() != 0xBB || m_in.get() != 0xBF)
                    invalid("marca de ordem de bytes incompleta");
            }
            m_in.skipBlanks();
            if (m_in.get() != '{')
                throw Stop{Status::failure(QStringLiteral("o arquivo não começa com um objeto"))};
            m_in.skipBlanks();
            if (m_in.peek() == '}') {
                m_in.get();
            } else {
                for (;;) {
                    m_in.skipBlanks();
                    expect('"');
                    m_key.clear();
                    readString(m_key);
                    m_in.skipBlanks();
                    expect(':');
                    m_in.skipBlanks();
                    // Only a "CAD" member whose value is an array is read as rows; any other
                    // member, including a "CAD" that is not an array, is validated and discarded
                    // by skipValue.
                    if (m_key == "CAD" && m_in.peek() == '[')
                        readRows();
                    else
                        skipValue(0);
                    m_in.skipBlanks();
                    const int c = m_in.get();
                    if (c == '}')
                        break;
                    if (c != ',')
                        invalid("esperado \",\" ou \"}\"");
                }
            }
            m_in.skipBlanks();
            // Rejects trailing text, so a second concatenated object is an error, not ignored.
            if (m_in.peek() != Input::End)
                invalid("texto depois do fim");
        } catch (const Stop& stop) {
            return stop.status;
        }
        return {};
    }

private:
    // An error found at the end of clean input is reported as incomplete JSON; otherwise the
    // offset of the next unread byte is reported with the reason.
    [[noreturn]] void invalid(const char* what)
    {
        if (m_in.peek() == Input::End && !m_in.failed())
            throw Stop{Status::failure(QStringLiteral("JSON incompleto"))};
        throw Stop{Status::failure(QStringLiteral("JSON inválido perto do byte %1 (%2)").arg(m_in.offset()).arg(QString::fromUtf8(what)))};
    }

    // Builds the message text on the stack with the expected character inside the quotes, so no
    // allocation happens on the success path.
    void expect(char c)
    {
        if (m_in.get() != static_cast<unsigned char>(c)) {
            const char what[] = {'e', 's', 'p', 'e', 'r', 'a', 'd', 'o', ' ', '"', c, '"', '\0'};
            invalid(what);
        }
    }

    void readRows()
    {
        // The caller checked that this byte is '['.
        m_in.get(); // '['
        m_in.skipBlanks();
        if (m_in.peek() == ']') {
            m_in.get();
            return;
        }
        for (;;) {
            m_in.skipBlanks();
            // An element that is not an object is refused by its 1-based row number; at the end of
            // input the error becomes the incomplete-JSON one instead.
            if (m_in.peek() != '{') {
                if (m_in.peek() == Input::End)
                    invalid("fim inesperado");
                throw Stop{Status::failure(QStringLiteral("o registro %1 não é um objeto").arg(m_rows + 1))};
            }
            readRow();
            ++m_rows;
            // The handler sees m_row only during this call; the next row overwrites the same
            // vector and strings in place.
            if (Status handled = m_onRow(m_row); !handled)
                throw Stop{handled};
            m_in.skipBlanks();
            const int c = m_in.get();
            if (c == ']')
                return;
            if (c != ',')
                invalid("esperado \",\" ou \"]\"");
        }
    }

    void readRow()
    {
        m_in.get(); // '{'
        // count is the number of members read so far in this row; m_row entries beyond it hold the
        // previous row's leftovers until the resize at the end.
        std::size_t count = 0;
        m_in.skipBlanks();
        if (m_in.peek() == '}') {
            m_in.get();
            m_row.clear();
            return;
        }
        for (;;) {
            m_in.skipBlanks();
            expect('"');
            // The vector grows only when a row has more members than any row before it; otherwise
            // an existing field and its string capacity are reused.
            if (count == m_row.size())
                m_row.emplace_back();
            JsonField& field = m_row[count++];
            field.key.clear();
            readString(field.key);
            m_in.skipBlanks();
            expect(':');
            m_in.skipBlanks();
            readScalar(field);
            m_in.skipBlanks();
            const int c = m_in.get();
            if (c == '}')
                break;
            if (c != ',')
                invalid("esperado \",\" ou \"}\"");
        }
        // Drops any members left over from a longer previous row, so the handler sees exactly this
        // row's members in file order; duplicate keys are kept as separate fields.
        m_row.resize(count);
    }

    void readScalar(JsonField& field)
    {
        const int c = m_in.peek();
        // Nested values are refused outright, naming the key and the 1-based row, because every
        // column takes a single scalar.
        if (c == '{' || c == '[')
            throw Stop{Status::failure(QStringLiteral("a chave \"%1\" do registro %2 não tem um valor simples")
                                           .arg(platform::os::quotedPartOfUtf8(field.key)).arg(m_rows + 1))};
        // Null resets the optional, so a null is distinguishable from an empty string.
        if (c == 'n') {
            literal("null");
            field.value.reset();
            return;
        }
        // Reuses the existing string when the previous row had a value at this position, keeping
        // its capacity.
        if (!field.value)
            field.value.emplace();
        std::string& text = *field.value;
        text.clear();
        if (c == '"') {
            m_in.get();
            readString(text);
        } else if (c == 't') {
            literal("true");
            text = "true";
        } else if (c == 'f') {
            literal("false");
            text = "false";
        } else {
            readNumber(text);
        }
    }

    void literal(const char* word)
    {
        for (const char* p = word; *p; ++p)
            if (m_in.get() != static_cast<unsigned char>(*p))
                invalid("valor inválido");
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
    void readNumber(std::string& out)
    {
        // Appends consecutive ASCII digits to out and returns how many there were, so each part of
        // the number can require at least one.
        const auto digits = [&] {
            std::size_t n = 0;
            for (int c = m_in.peek(); c >= '0' && c <= '9'; c = m_in.peek(), ++n)
                out += char(m_in.get());
            return n;
        };
        if (m_in.peek() == '-')
            out += char(m_in.get());
        // A leading 0 is taken alone: in "012" the digits after it are left unread, and the caller
        // then finds "1" where it expects ',' or '}' and refuses it.
        if (m_in.peek() == '0')
            out += char(m_in.get());
        else if (digits() == 0)
            invalid("valor inválido");
        if (m_in.peek() == '.') {
            out += char(m_in.get());
            if (digits() == 0)
                invalid("número inválido");
        }
        // The number is kept as written, so "1.50E+2" reaches the handler as "1.50E+2", not as
        // 150.
        if (m_in.peek() == 'e' || m_in.peek() == 'E') {
            out += char(m_in.get());
            if (m_in.peek() == '+' || m_in.peek() == '-')
                out += char(m_in.get());
            if (digits() == 0)
                invalid("número inválido");
        }
    }

    // The rest of a string whose opening quote was read, unescaped into `out` as UTF-8.
    void readString(std::string& out)
    {
        for (;;) {
            if (!m_in.takePlainBytes(out))
                invalid("texto sem fim");
            // takePlainBytes stopped on a quote, a backslash, a control byte or a non-ASCII lead
            // byte; this byte decides which of them it was.
            const int c = m_in.get();
            if (c == '"')
                return;
            if (c == '\\')
                readEscape(out);
            else if (c < 0x20)
                invalid("caractere de controle num texto");
            else
                readUtf8(c, out);
        }
    }

    void readEscape(std::string& out)
    {
        switch (m_in.get()) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: invalid("escape inválido");
        }
        char32_t code = hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_in.get() != '\\' || m_in.get() != 'u')
                invalid("par substituto incompleto");
            const char32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                invalid("par substituto inválido");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            invalid("par substituto inválido");
        }
        appendUtf8(code, out);
    }

    char32_t hex4()
    {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = m_in.get();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                invalid("escape \\u inválido");
            value = value * 16 + char32_t(digit);
        }
        return value;
    }

    static void appendUtf8(char32_t c, std::string& out)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // One UTF-8 sequence whose first byte `lead` was read: well formed (no overlong form, no
    // surrogate, nothing above U+10FFFF) or refused.
    void readUtf8(int lead, std::string& out)
    {
        int more = 0;
        char32_t code = 0;
        char32_t least = 0;
        // The lead byte fixes the continuation count and the smallest code point allowed for that
        // length; C0, C1 and F5..FF can never start a valid sequence.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1; code = char32_t(lead & 0x1F); least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2; code = char32_t(lead & 0x0F); least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3; code = char32_t(lead & 0x07); least = 0x10000;
        } else {
            invalid("texto que não é UTF-8");
        }
        out += char(lead);
        for (int i = 0; i < more; ++i) {
            const int c = m_in.get();
            if (c == Input::End || (c & 0xC0) != 0x80)
                invalid("texto que não é UTF-8");
            code = (code << 6) | char32_t(c & 0x3F);
            out += char(c);
        }
        // Example: E0 80 80 decodes to 0, below the 0x800 minimum for three bytes, so this
        // overlong form is refused. ED A0 80 decodes to 0xD800, a surrogate, and is refused as
        // well.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            invalid("texto que não é UTF-8");
    }

    // Any JSON value outside the rows, read and checked, then dropped.
    void skipValue(int depth)
    {
        // Bounds the recursion so deeply nested input fails with an error instead of exhausting
        // the stack.
        if (depth > 256)
            invalid("aninhamento profundo demais");
        const int c = m_in.peek();
        if (c == '"') {
            m_in.get();
            m_scratch.clear();
            readString(m_scratch);
        } else if (c == '{' || c == '[') {
            const int close = c == '{' ? '}' : ']';
            m_in.get();
            m_in.skipBlanks();
            if (m_in.peek() == close) {
                m_in.get();
                return;
            }
            for (;;) {
                m_in.skipBlanks();
                if (close == '}') {
                    expect('"');
                    m_scratch.clear();
                    readString(m_scratch);
                    m_in.skipBlanks();
                    expect(':');
                    m_in.skipBlanks();
                }
                skipValue(depth + 1);
                m_in.skipBlanks();
                const int next = m_in.get();
                if (next == close)
                    return;
                if (next != ',')
                    invalid("esperado \",\"");
            }
        } else if (c == 't') {
            literal("true");
        } else if (c == 'f') {
            literal("false");
        } else if (c == 'n') {
            literal("null");
        } else {
            m_scratch.clear();
            readNumber(m_scratch);
        }
    }

    Input& m_in;
    const JsonRowReader::RowHandler& m_onRow;
    // Reused row buffer, together with the key and scratch strings; this keeps allocations flat
    // over a file of any length.
    JsonRow m_row;
    std::string m_key;
    std::string m_scratch;
    qint64 m_rows = 0;
};

} // namespace

// A read error found after parsing replaces whatever the parser returned, since the parser sees
// such an error only as an early end of input.
Status JsonRowReader::readFile(const QString& path, const RowHandler& onRow)
{
    // The path is converted with Qt's file-name encoding, and the handle is closed on every return
    // through the unique_ptr deleter.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
    if (!file)
        return Status::failure(QStringLiteral("Não foi possível abrir %1").arg(path));
    Input input(file.get());
    Status status = RowParser(input, onRow).run();
    if (input.failed())
        return Status::failure(QStringLiteral("Erro de leitura em %1").arg(path));
    return status;
}

// Same grammar and handler contract as readFile, over a string held in memory; no read error can
// occur.
Status JsonRowReader::readText(const std::string& text, const RowHandler& onRow)
{
    Input input(text);
    return RowParser(input, onRow).run();
}

} // namespace exchange
