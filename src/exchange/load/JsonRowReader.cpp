#include "exchange/load/JsonRowReader.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iterator>
#include <memory>

namespace exchange {

using platform::os::Status;

namespace {

using Json = nlohmann::json;

// Builds rows from the parser's events. Depth 0 is outside the root object, 1 inside it,
// 2 inside the "CAD" array, 3 inside a row.
class RowSax
{
public:
    explicit RowSax(const JsonRowReader::RowHandler& onRow) : m_onRow(onRow) {}

    Status status() const { return m_status; }
    qint64 rows() const { return m_rows; }

    bool null() { return scalar(std::nullopt); }
    bool boolean(bool value) { return scalar(std::string(value ? "true" : "false")); }
    bool number_integer(Json::number_integer_t value) { return scalar(std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(std::to_string(value)); }
    bool number_float(Json::number_float_t, const std::string& written) { return scalar(written); }
    bool string(std::string& value) { return scalar(std::move(value)); }
    bool binary(Json::binary_t&) { return fail(QStringLiteral("valor binário inesperado")); }

    bool start_object(std::size_t)
    {
        if (m_skipDepth > 0) { ++m_skipDepth; return true; }
        if (m_depth == 0) { m_depth = 1; return true; }
        if (m_depth == 1) { m_skipDepth = 1; return true; }
        if (m_depth == 2) { m_depth = 3; m_row.clear(); return true; }
        return fail(QStringLiteral("a chave \"%1\" do registro %2 não tem um valor simples")
                        .arg(QString::fromStdString(m_key)).arg(m_rows + 1));
    }

    bool end_object()
    {
        if (m_skipDepth > 0) { --m_skipDepth; return true; }
        if (m_depth == 3) {
            m_depth = 2;
            ++m_rows;
            if (Status handled = m_onRow(m_row); !handled) {
                m_status = handled;
                return false;
            }
            return true;
        }
        m_depth = 0;
        return true;
    }

    bool start_array(std::size_t)
    {
        if (m_skipDepth > 0) { ++m_skipDepth; return true; }
        if (m_depth == 1 && m_key == "CAD") { m_depth = 2; return true; }
        if (m_depth == 1) { m_skipDepth = 1; return true; }
        if (m_depth == 0)
            return fail(QStringLiteral("o arquivo não começa com um objeto"));
        if (m_depth == 2)
            return fail(QStringLiteral("o registro %1 não é um objeto").arg(m_rows + 1));
        return fail(QStringLiteral("a chave \"%1\" do registro %2 não tem um valor simples")
                        .arg(QString::fromStdString(m_key)).arg(m_rows + 1));
    }

    bool end_array()
    {
        if (m_skipDepth > 0) { --m_skipDepth; return true; }
        m_depth = 1;
        return true;
    }

    bool key(std::string& name)
    {
        if (m_skipDepth == 0)
            m_key = name;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
    {
        return fail(QStringLiteral("JSON inválido perto do byte %1 (%2)").arg(position).arg(QString::fromUtf8(error.what())));
    }

private:
    bool scalar(std::optional<std::string> value)
    {
        if (m_skipDepth > 0 || m_depth == 1)
            return true;
        if (m_depth == 0)
            return fail(QStringLiteral("o arquivo não começa com um objeto"));
        if (m_depth == 2)
            return fail(QStringLiteral("o registro %1 não é um objeto").arg(m_rows + 1));
        m_row.push_back(JsonField{m_key, std::move(value)});
        return true;
    }

    bool fail(const QString& reason)
    {
        if (m_status)
            m_status = Status::failure(reason);
        return false;
    }

    const JsonRowReader::RowHandler& m_onRow;
    Status m_status;
    JsonRow m_row;
    std::string m_key;
    int m_depth = 0;
    int m_skipDepth = 0;
    qint64 m_rows = 0;
};

// Characters of a file read in large blocks, as the parser's input: the file is never held whole.
class FileChars
{
public:
    explicit FileChars(std::FILE* file) : m_file(file), m_buffer(new char[BufferSize]) {}

    int next()
    {
        if (m_pos == m_end) {
            m_end = std::fread(m_buffer.get(), 1, BufferSize, m_file);
            m_pos = 0;
            if (m_end == 0)
                return std::char_traits<char>::eof();
        }
        return std::char_traits<char>::to_int_type(m_buffer[m_pos++]);
    }

    bool failed() const { return std::ferror(m_file) != 0; }

private:
    static constexpr std::size_t BufferSize = 1 << 16;
    std::FILE* m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// An input iterator over FileChars, so that the parser reads through its iterator adapter.
class FileCharIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    FileCharIterator() = default;
    explicit FileCharIterator(FileChars* chars) : m_chars(chars) { advance(); }

    char operator*() const { return static_cast<char>(m_current); }
    FileCharIterator& operator++() { advance(); return *this; }
    bool operator==(const FileCharIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const FileCharIterator& other) const { return !(*this == other); }

private:
    bool atEnd() const { return m_chars == nullptr || m_current == std::char_traits<char>::eof(); }
    void advance() { m_current = m_chars->next(); }

    FileChars* m_chars = nullptr;
    int m_current = std::char_traits<char>::eof();
};

template<typename Input>
Status parse(Input first, Input last, const JsonRowReader::RowHandler& onRow)
{
    RowSax sax(onRow);
    const bool complete = Json::sax_parse(first, last, &sax, nlohmann::detail::input_format_t::json, true);
    if (!sax.status())
        return sax.status();
    if (!complete)
        return Status::failure(QStringLiteral("JSON incompleto"));
    return {};
}

} // namespace

Status JsonRowReader::readFile(const QString& path, const RowHandler& onRow)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
    if (!file)
        return Status::failure(QStringLiteral("Não foi possível abrir %1").arg(path));
    FileChars chars(file.get());
    Status status = parse(FileCharIterator(&chars), FileCharIterator(), onRow);
    if (status && chars.failed())
        return Status::failure(QStringLiteral("Erro de leitura em %1").arg(path));
    return status;
}

Status JsonRowReader::readText(const std::string& text, const RowHandler& onRow)
{
    return parse(text.begin(), text.end(), onRow);
}

} // namespace exchange
