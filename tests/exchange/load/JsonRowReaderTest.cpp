/*
 * Checks the reader that walks a JSON document and hands each object of the top-level "CAD" array
 * to a handler as a row of key/value pairs. readAll gathers every row and either requires an OK
 * status or returns the status for failure cases. Rows keep members in written order, and values
 * keep their written text. The tests cover escapes and a byte order mark, empty or absent lists,
 * malformed input, rows delivered before an error, a handler stopping the read, and files larger
 * than one read block.
 */
#include "exchange/load/JsonRowReader.h"

#include "support/Assertions.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using exchange::JsonRow;
using exchange::JsonRowReader;
using platform::os::Status;

namespace {

// When status is null the read must succeed; otherwise the result is stored so broken-input tests
// can check it. The handler returns a default Status so that reading goes on.
std::vector<JsonRow> readAll(const std::string& text, Status* status = nullptr)
{
    std::vector<JsonRow> rows;
    const Status s = JsonRowReader::readText(text, [&](const JsonRow& row) {
        rows.push_back(row);
        return Status();
    });
    if (status)
        *status = s;
    else
        EXPECT_OK(s);
    return rows;
}

} // namespace

TEST(JsonRowReader, KeepsMemberOrderAndWrittenText)
{
    // "X" holds a "CAD" with a bare number, which would be refused at the top level, so only the
    // top-level "CAD" array yields rows.
    const auto rows = readAll(R"({"X":{"CAD":[1]},"CAD":[
        {"Z":"12.50","A":12.50,"M":-0.10,"N":1e3,"I":-99,"B":true,"Q":"D'\u00c1VILA \"S\u00e3o\"","U":null}]})");
    ASSERT_EQ(rows.size(), 1u);
    const JsonRow& row = rows[0];
    ASSERT_EQ(row.size(), 8u);
    // Numbers keep their written form ("12.50" stays "12.50", "1e3" is not turned into 1000), true
    // becomes "true", and only JSON null gives an empty optional.
    const std::vector<std::pair<std::string, std::optional<std::string>>> expected = {
        {"Z", "12.50"}, {"A", "12.50"}, {"M", "-0.10"}, {"N", "1e3"}, {"I", "-99"}, {"B", "true"},
        {"Q", "D'ÁVILA \"São\""}, {"U", std::nullopt}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row[i].key, expected[i].first);
        EXPECT_EQ(row[i].value, expected[i].second) << row[i].key;
    }
}

TEST(JsonRowReader, ReadsEscapesAndAByteOrderMark)
{
    // The byte order mark is skipped, the surrogate pair joins into one four-byte UTF-8 character,
    // and the members after "CAD" must still be valid JSON.
    const auto rows = readAll("\xEF\xBB\xBF" R"({"CAD":[{"A":"\ud83d\ude00 \u00e9\n\/\\","B":-0.5E+2,"C":false}],"Z":{"Y":[null,{}]}})");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rows[0][0].value, "\xF0\x9F\x98\x80 \xC3\xA9\n/\\");
    EXPECT_EQ(*rows[0][1].value, "-0.5E+2");
    EXPECT_EQ(*rows[0][2].value, "false");
}

TEST(JsonRowReader, EmptyAndMissingRowLists)
{
    EXPECT_TRUE(readAll(R"({"CAD":[]})").empty());
    EXPECT_TRUE(readAll(R"({"OUTRO":[{"A":1}]})").empty());
}

TEST(JsonRowReader, ReportsBrokenInput)
{
    // Each case must fail. They include a non-object document, rows or values of the wrong kind,
    // truncation, trailing text, ill-formed UTF-8, a leading zero, a lone surrogate, a raw tab in
    // a string and a trailing comma after "CAD".
    for (const char* text : {"", "[]", "12", R"({"CAD":[1]})", R"({"CAD":[{"A":{"B":1}}]})", R"({"CAD":[{"A":[1]}]})",
                             R"({"CAD":[{"A":1},)", R"({"CAD":[{"A":1}]} trailing)", "{\"CAD\":[{\"A\":\"\xff\"}]}",
                             "{\"CAD\":[{\"A\":\"\xc3\x28\"}]}", "{\"CAD\":[{\"A\":\"\xed\xa0\x80\"}]}",
                             R"({"CAD":[{"A":01}]})", R"({"CAD":[{"A":1.}]})", R"({"CAD":[{"A":tru}]})",
                             R"({"CAD":[{"A":"\ud800"}]})", R"({"CAD":[{"A":"\x"}]})", "{\"CAD\":[{\"A\":\"a\tb\"}]}",
                             R"({"CAD":[{"A":1}],"X":[1,2,}]})", R"({"CAD":[{"A":"\udc00"}]})", "{\"CAD\":[{\"A\":\"\xc0\xaf\"}]}",
                             "{\"CAD\":[{\"A\":\"\xf4\x90\x80\x80\"}]}", "{\"CAD\":[{\"A\":\"\xc3"}) {
        SCOPED_TRACE(text);
        Status status;
        readAll(text, &status);
        EXPECT_FALSE(status.ok());
    }
}

TEST(JsonRowReader, RowsBeforeAnErrorAreHandedOverAndAHandlerCanStop)
{
    Status status;
    // The two rows completed before the truncation reach the handler, and the status still reports
    // the failure.
    const auto rows = readAll(R"({"CAD":[{"A":1},{"A":2},{"A":)", &status);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_FALSE(status.ok());

    int seen = 0;
    // A failing status from the handler ends the read and becomes its result, so the third row is
    // never seen.
    const Status stopped = JsonRowReader::readText(R"({"CAD":[{"A":1},{"A":2},{"A":3}]})", [&](const JsonRow&) {
        return ++seen == 2 ? Status::failure("parou") : Status();
    });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(stopped.error(), "parou");
}

TEST(JsonRowReader, ReadsFilesInBlocks)
{
    testing_support::TempProgramFolder folder;
    std::string text = R"({"CAD":[)";
    const int count = 20000; // larger than one read block
    for (int i = 0; i < count; ++i) {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in a chain of temporaries.
        if (i)
            text += ',';
        text += R"({"CD":)";
        text += std::to_string(i);
        text += R"(,"DS":"Dipirona S\u00f3dica 500mg"})";
    }
    text += "]}";
    folder.write("dados.json", QByteArray::fromStdString(text));
    int rows = 0;
    std::string last;
    const Status status = JsonRowReader::readFile(folder.file("dados.json"), [&](const JsonRow& row) {
        ++rows;
        last = *row[0].value;
        return Status();
    });
    EXPECT_OK(status);
    EXPECT_EQ(rows, count);
    // The last CD being 19999 shows that rows arrive in order and that none is lost across block
    // boundaries.
    EXPECT_EQ(last, std::to_string(count - 1));
    // A file that does not exist gives a failed status.
    EXPECT_FALSE(JsonRowReader::readFile(folder.file("nada.json"), [](const JsonRow&) { return Status(); }).ok());
}
