/*
 * Differential fuzz check of exchange::JsonRowReader. The same bytes first go through the reader,
 * whose callback checks each key and value for UTF-8 and keeps each row, and then through
 * nlohmann-json's SAX parser driving Judge. Judge keeps a stack of open containers, tagging the
 * root object, the array under the root key "CAD", the objects in that array and anything else.
 * From it, Judge builds the expected rows and sets flags for a broken shape or excess depth.
 * fuzzJsonRows then requires that the reader's verdict matches the judge's and that, when both
 * accept, the rows, keys and values match in order.
 */
#include "JsonRowsFuzzEntry.h"

#include "exchange/load/JsonRowReader.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using exchange::JsonRow;
using platform::os::Status;

// Deepest level a value may sit at, the root object being level 1.
constexpr std::size_t DeepestLevel = 258;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// Strict UTF-8 check by lead byte: C0, C1 and F5 and up are refused. The first continuation byte's
// range is narrowed to refuse overlong forms (after E0 and F0), surrogates (after ED) and code
// points past U+10FFFF (after F4); e.g. E0 80 80 fails because 80 is below A0.
bool isUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p != end) {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Also refuses a sequence cut short by the end of the text; the loop below checks the
        // remaining continuation bytes for the 10xxxxxx form.
        if (end - p < more || *p < low || *p > high)
            return false;
        for (int i = 0; i < more; ++i, ++p)
            if (i > 0 && (*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// A value as the judge saw it: text (strings, true, false, numbers it keeps as written), null,
// or an integer whose written form it does not keep.
struct Value
{
    enum class Kind { Text, Null, Signed, Unsigned } kind = Kind::Null;
    std::string text;
    std::int64_t whole = 0;
    std::uint64_t positive = 0;

    // Integers are compared by value, so the reader's text only has to parse whole to the same
    // number, and the unsigned from_chars refuses a leading minus. A null and an absent value
    // match only each other.
    bool matches(const std::optional<std::string>& read) const
    {
        if (kind == Kind::Null || !read)
            return kind == Kind::Null && !read;
        const char* first = read->data();
        const char* last = first + read->size();
        if (kind == Kind::Signed) {
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(first, last, n);
            return error == std::errc() && end == last && n == whole;
        }
        if (kind == Kind::Unsigned) {
            std::uint64_t n = 0;
            const auto [end, error] = std::from_chars(first, last, n);
            return error == std::errc() && end == last && n == positive;
        }
        return *read == text;
    }
};

struct Field
{
    std::string key;
    Value value;
};

// The judge: nlohmann-json's strict SAX parser, following the same shape as the reader.
class Judge : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool wellFormed = true;
    bool overflow = false; // a number nlohmann cannot hold: no verdict
    bool shapeBroken = false;
    bool tooDeep = false;
    std::vector<std::vector<Field>> rows;

    bool null() override { return scalar({}); }
    bool boolean(bool val) override { return scalar({Value::Kind::Text, val ? "true" : "false"}); }
    bool number_integer(number_integer_t val) override { return scalar({Value::Kind::Signed, {}, val}); }
    bool number_unsigned(number_unsigned_t val) override { return scalar({Value::Kind::Unsigned, {}, 0, val}); }
    // Floats keep their text as written in the input, so the reader must hand them over unchanged.
    bool number_float(number_float_t, const string_t& s) override { return scalar({Value::Kind::Text, s}); }
    bool string(string_t& val) override { return scalar({Value::Kind::Text, val}); }
    bool binary(binary_t&) override { return scalar({}); }
    bool key(string_t& val) override
    {
        // With only the root open, this is a root member, and its key is kept so start_array can
        // spot "CAD". Inside a row, each key adds a field that stays null until scalar fills it.
        if (m_open.size() == 1)
            m_rootKey = val;
        else if (!m_open.empty() && m_open.back() == Open::Row)
            rows.back().push_back({val, {}});
        return true;
    }
    bool start_object(std::size_t) override
    {
        const std::size_t level = open();
        if (level == 1)
            m_open.push_back(Open::Root);
        else if (m_open.back() == Open::Rows) {
            rows.emplace_back();
            m_open.push_back(Open::Row);
        } else {
            if (m_open.back() == Open::Row)
                shapeBroken = true;
            m_open.push_back(Open::Other);
        }
        return true;
    }
    bool start_array(std::size_t) override
    {
        const std::size_t level = open();
        if (level == 1)
            shapeBroken = true;
        // An array at level 2 is the value of the root member whose key came last; only "CAD"
        // opens a rows array.
        if (level == 2 && m_rootKey == "CAD") {
            m_open.push_back(Open::Rows);
            return true;
        }
        // The level > 1 test keeps back() off the empty stack at the root.
        if (level > 1 && (m_open.back() == Open::Row || m_open.back() == Open::Rows))
            shapeBroken = true;
        m_open.push_back(Open::Other);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Returning false ends the SAX parse at the first error; error id 406 is the only case the
        // overflow flag marks.
        wellFormed = false;
        overflow = error.id == 406;
        return false;
    }

private:
    enum class Open { Root, Rows, Row, Other };

    // The level of a value that begins now.
    std::size_t open()
    {
        const std::size_t level = m_open.size() + 1;
        // Depth is only flagged, so parsing goes on. E.g. with 258 containers open, the next value
        // is at level 259 and sets tooDeep.
        if (level > DeepestLevel)
            tooDeep = true;
        return level;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }
    bool scalar(Value value)
    {
        const std::size_t level = open();
        // A scalar that is the whole text, or that sits straight in the rows array, breaks the
        // shape. Inside a row, it fills the field that key() just pushed.
        if (level == 1 || m_open.back() == Open::Rows)
            shapeBroken = true;
        else if (m_open.back() == Open::Row)
            rows.back().back().value = std::move(value);
        return true;
    }

    std::vector<Open> m_open;
    std::string m_rootKey;
};

} // namespace

Status fuzzJsonRows(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<JsonRow> read;
    const Status status = exchange::JsonRowReader::readText(text, [&](const JsonRow& row) {
        for (const auto& field : row) {
            require(isUtf8(field.key), "a key that is not UTF-8");
            require(!field.value || isUtf8(*field.value), "a value that is not UTF-8");
        }
        read.push_back(row);
        return Status();
    });

    Judge judge;
    nlohmann::json::sax_parse(text.begin(), text.end(), &judge);
    // nlohmann takes a zero byte for the end of the input; no JSON text holds one outside a
    // string, and none inside one either (a control character).
    if (text.find('\0') != std::string::npos)
        judge.wellFormed = false;
    // With no verdict, the reader's outcome goes back unchecked against the judge, though the
    // callback's UTF-8 checks have already run.
    if (judge.overflow)
        return status;
    const bool readable = judge.wellFormed && !judge.shapeBroken && !judge.tooDeep;
    require(status.ok() == readable, status.ok() ? "read what the judge refuses" : "refused what the judge reads");
    if (!readable)
        return status;
    // The row count, each row's member count, and every key and value (through Value::matches)
    // must agree, position by position.
    require(read.size() == judge.rows.size(), "a different number of rows");
    for (std::size_t r = 0; r < read.size(); ++r) {
        require(read[r].size() == judge.rows[r].size(), "a row with a different number of members");
        for (std::size_t f = 0; f < read[r].size(); ++f) {
            require(read[r][f].key == judge.rows[r][f].key, "a different key");
            require(judge.rows[r][f].value.matches(read[r][f].value), "a different value");
        }
    }
    return status;
}
