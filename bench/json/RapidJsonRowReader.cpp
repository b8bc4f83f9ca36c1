/*
 * Reads JSON text from a file or from memory with RapidJSON's SAX reader, handing each object of
 * the root's "CAD" array to the caller's handler as a row of key and value texts. readFile and
 * readText each wrap a stream and share the templated read. read drops a UTF-8 byte order mark,
 * drives a RowEvents state machine, and turns RapidJSON's error codes into Portuguese messages
 * with a byte offset. RowEvents refills one row buffer for each row, checks keys and strings as
 * UTF-8, and skips other root members while counting their depth. A failing handler status stops
 * the reading and comes back unchanged.
 */
#include "RapidJsonRowReader.h"

#include <QFile>

#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace bench {

using exchange::JsonRow;
using platform::os::Status;

namespace {

using RowHandler = exchange::JsonRowReader::RowHandler;

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF. Checked on the
// strings as RapidJSON hands them over, so that it covers the raw bytes and what a \u escape
// made (this RapidJSON lets a lone low surrogate escape through).
bool isUtf8(const char* text, std::size_t length)
{
    // Bytes are read as unsigned, so the comparisons with 0x80 and above hold whatever the
    // signedness of char.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p != end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const unsigned lead = *p++;
        int more = 0;
        // Only the first continuation byte gets these bounds. They are narrowed for the leads
        // where that byte decides overlong, surrogate or too large: lead 0xED with 0xA0 would
        // start U+D800, which is refused because high becomes 0x9F.
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Continuation bytes used as a lead, the overlong leads 0xC0 and 0xC1, and 0xF5 to
            // 0xFF all end here.
            return false;
        }
        // The remaining length is tested first, so a sequence cut off at the end is refused
        // without reading past end.
        if (end - p < more || *p < low || *p > high)
            return false;
        ++p;
        // Continuation bytes after the first only need the 10xxxxxx form.
        for (int i = 1; i < more; ++i, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// Follows RapidJSON's events through {"CAD": [ {row}, ... ], ...}: the rows are gathered and
// handed over, every other member is only checked. A handler's false stops the reading with
// the failure kept in `stop`.
class RowEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowEvents>
{
public:
    explicit RowEvents(const RowHandler& onRow) : m_onRow(onRow) {}

    // Stays a success until a handler or a check fails; read returns it when RapidJSON reports
    // termination.
    Status stop;

    bool StartObject()
    {
        switch (m_where) {
        case Where::Start: m_where = Where::Root; return true;
        case Where::Root: return beginSkip();
        case Where::Rows:
            // m_count restarts at zero, so the entries of earlier rows are reused and overwritten
            // key by key.
            m_count = 0;
            m_where = Where::Row;
            return true;
        case Where::Row: return notScalar();
        case Where::Skip: return deeper();
        case Where::Done: break;
        }
        return false;
    }
    bool StartArray()
    {
        switch (m_where) {
        case Where::Start: return notAnObject();
        case Where::Root:
            // m_cad was set by the latest root key, so only the array value of a "CAD" member is
            // read as rows. A second "CAD" member is read as rows again, and any other array is
            // skipped.
            if (m_cad) {
                m_where = Where::Rows;
                return true;
            }
            return beginSkip();
        case Where::Rows: return notARow();
        case Where::Row: return notScalar();
        case Where::Skip: return deeper();
        case Where::Done: break;
        }
        return false;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (m_where == Where::Row) {
            // Trims the entries left over from a longer earlier row: after a row of 5 keys, a row
            // of 3 resizes to 3.
            m_row.resize(m_count);
            // m_rows is incremented before the handler runs, so messages for the next row number
            // it m_rows + 1.
            ++m_rows;
            m_where = Where::Rows;
            if (Status handled = m_onRow(m_row); !handled) {
                stop = handled;
                return false;
            }
            return true;
        }
        if (m_where == Where::Root) {
            m_where = Where::Done;
            return true;
        }
        // Ends a container inside a skipped member.
        return shallower();
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (m_where == Where::Rows) {
            m_where = Where::Root;
            return true;
        }
        return shallower();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (!isUtf8(text, length))
            return notUtf8();
        if (m_where == Where::Root) {
            // Set again on each root key, so it always describes the member being read.
            m_cad = length == 3 && std::memcmp(text, "CAD", 3) == 0;
        } else if (m_where == Where::Row) {
            // The buffer only grows when a row has more keys than any row before it.
            if (m_count == m_row.size())
                m_row.emplace_back();
            m_row[m_count++].key.assign(text, length);
        }
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (!isUtf8(text, length))
            return notUtf8();
        return scalar(text, length);
    }
    // Because of kParseNumbersAsStringsFlag, a number arrives as its source text, so 1.50 is
    // passed on as "1.50".
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return scalar(text, length); }
    bool Bool(bool value) { return value ? scalar("true", 4) : scalar("false", 5); }
    bool Null()
    {
        if (m_where == Where::Row) {
            // In a row, null clears the optional, which keeps it distinct from an empty string.
            // Elsewhere it is treated like any other scalar.
            m_row[m_count - 1].value.reset();
            return true;
        }
        return scalar(nullptr, 0);
    }

private:
    enum class Where { Start, Root, Rows, Row, Skip, Done };
    static constexpr int DeepestLevel = 258;

    bool scalar(const char* text, std::size_t length)
    {
        switch (m_where) {
        case Where::Start: return notAnObject();
        case Where::Rows: return notARow();
        case Where::Row: {
            std::optional<std::string>& value = m_row[m_count - 1].value;
            // The string is only emplaced when empty, so a reused entry keeps its allocation
            // across rows.
            if (!value)
                value.emplace();
            value->assign(text, length);
            return true;
        }
        // A scalar inside a skipped container at depth d sits at level d + 2: depth 256 gives
        // level 258 and is allowed, depth 257 is refused.
        case Where::Skip: return m_depth + 2 <= DeepestLevel || tooDeep();
        // Covers a scalar member of the root, which is simply passed over.
        default: return true;
        }
    }
    bool beginSkip()
    {
        m_where = Where::Skip;
        m_depth = 1;
        return true;
    }
    // A skipped value's container at depth d (the member's own value is 1) sits at level d + 1,
    // the root object being level 1; no value may sit deeper than the other reader allows.
    bool deeper()
    {
        // The new container would sit at level m_depth + 2: from depth 256 it reaches 258 and is
        // allowed, from 257 it is refused.
        if (m_depth + 2 > DeepestLevel)
            return tooDeep();
        ++m_depth;
        return true;
    }
    bool tooDeep() { return fail(QStringLiteral("JSON inválido (aninhamento profundo demais)")); }
    bool shallower()
    {
        // Reaching zero closes the skipped member's value, and the reader goes back to the root's
        // members.
        if (--m_depth == 0)
            m_where = Where::Root;
        return true;
    }
    bool fail(const QString& text)
    {
        stop = Status::failure(text);
        // Returning false makes RapidJSON stop with kParseErrorTermination, and read then returns
        // this stop.
        return false;
    }
    bool notAnObject() { return fail(QStringLiteral("o arquivo não começa com um objeto")); }
    bool notARow() { return fail(QStringLiteral("o registro %1 não é um objeto").arg(m_rows + 1)); }
    bool notScalar()
    {
        // m_count - 1 is the key whose value is a container; in an object a value always follows
        // its key, so m_count is at least 1.
        return fail(QStringLiteral("a chave \"%1\" do registro %2 não tem um valor simples")
                        .arg(QString::fromStdString(m_row[m_count - 1].key)).arg(m_rows + 1));
    }
    bool notUtf8() { return fail(QStringLiteral("JSON inválido (texto que não é UTF-8)")); }

    // Held by reference, so the handler must outlive this object, as it does inside read.
    const RowHandler& m_onRow;
    Where m_where = Where::Start;
    bool m_cad = false;
    int m_depth = 0;
    JsonRow m_row;
    std::size_t m_count = 0;
    qint64 m_rows = 0;
};

// Codes that are not listed get the generic "valor inválido".
const char* explain(rapidjson::ParseErrorCode code)
{
    switch (code) {
    case rapidjson::kParseErrorDocumentRootNotSingular: return "texto depois do fim";
    case rapidjson::kParseErrorObjectMissName: return "esperado \"\"\"";
    case rapidjson::kParseErrorObjectMissColon: return "esperado \":\"";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "esperado \",\" ou \"}\"";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "esperado \",\" ou \"]\"";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "escape \\u inválido";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: return "par substituto inválido";
    case rapidjson::kParseErrorStringEscapeInvalid: return "escape inválido ou caractere de controle num texto";
    case rapidjson::kParseErrorStringMissQuotationMark: return "texto sem fim";
    case rapidjson::kParseErrorStringInvalidEncoding: return "texto que não é UTF-8";
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent: return "número inválido";
    default: return "valor inválido";
    }
}

template <typename Stream>
Status read(Stream& in, const RowHandler& onRow, std::size_t size)
{
    // With no leading 0xEF the stream is left untouched. A 0xEF must be followed by BB BF, or the
    // read fails at byte 0.
    if (in.Peek() == '\xEF') { // a UTF-8 byte order mark
        in.Take();
        if (in.Take() != '\xBB' || in.Take() != '\xBF')
            return Status::failure(QStringLiteral("JSON inválido perto do byte 0 (marca de ordem de bytes incompleta)"));
    }
    RowEvents events(onRow);
    rapidjson::Reader reader;
    // Numbers are kept as strings so that their exact text reaches RawNumber.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(in, events);
    if (result.Code() == rapidjson::kParseErrorTermination)
        return events.stop;
    if (result.IsError()) {
        // Empty or whitespace-only input is reported like a root that is not an object.
        if (result.Code() == rapidjson::kParseErrorDocumentEmpty)
            return Status::failure(QStringLiteral("o arquivo não começa com um objeto"));
        // An error whose position has reached the size means the text ran out, for example a file
        // cut off inside a string.
        if (in.Tell() >= size) // RapidJSON's streams give '\0' past the end
            return Status::failure(QStringLiteral("JSON incompleto"));
        return Status::failure(QStringLiteral("JSON inválido perto do byte %1 (%2)")
                                   .arg(qint64(result.Offset()))
                                   .arg(QString::fromUtf8(explain(result.Code()))));
    }
    // A successful parse that stops before the size means an embedded zero byte ended the parse
    // early.
    if (in.Tell() < size) // a zero byte, which RapidJSON takes for the end
        return Status::failure(QStringLiteral("JSON inválido perto do byte %1 (texto depois do fim)").arg(qint64(in.Tell())));
    return {};
}

} // namespace

Status RapidJsonRowReader::readFile(const QString& path, const RowHandler& onRow)
{
    // The deleter closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
    if (!file)
        return Status::failure(QStringLiteral("Não foi possível abrir %1").arg(path));
    struct stat st;
    // The size from fstat lets read tell a cut-off text and an embedded zero byte from other
    // errors.
    if (fstat(fileno(file.get()), &st) != 0)
        return Status::failure(QStringLiteral("Erro de leitura em %1").arg(path));
    std::vector<char> buffer(1 << 16);
    rapidjson::FileReadStream input(file.get(), buffer.data(), buffer.size());
    Status status = read(input, onRow, std::size_t(st.st_size));
    // A read error ends the stream as end of file would, so it is checked afterwards and reported
    // in place of the parse status.
    if (std::ferror(file.get()))
        return Status::failure(QStringLiteral("Erro de leitura em %1").arg(path));
    return status;
}

Status RapidJsonRowReader::readText(const std::string& text, const RowHandler& onRow)
{
    // MemoryStream reads text in place, so text must stay alive until read returns.
    rapidjson::MemoryStream input(text.data(), text.size());
    return read(input, onRow, text.size());
}

} // namespace bench
