/*
 * Tests readFirstSheet on files written by SheetFiles, on office-suite fixtures and on hostile
 * inputs, checking the texts it shows as well as its errors and Portuguese messages. Further tests
 * cover the number formatter, numberText, and the wire format between the reader program and this
 * process, which answerOf builds by hand and decodeOutcome checks. They also cover reader programs
 * replaced by shell scripts. SheetReaderProgramTest swaps the reader per case and restores the
 * built one in its destructor, so later tests in the same run use the real reader.
 */
#include "SheetFiles.h"

#include "platform/os/CodePage.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetWire.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::sheet::Limits;
using platform::sheet::ReadError;
using platform::sheet::readFirstSheet;
using namespace sheetfiles;

namespace {

// Counts open descriptors by listing /proc/self/fd, so this works only on Linux. The listing's own
// descriptor is counted the same way in both calls, so only the difference around a read matters.
int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

struct Format
{
    const char* name;
    const char* suffix;
    std::function<void(const QString&, const Rows&)> write;
};

// The two .xls writers differ only in where the workbook stream lies inside the compound file;
// both files end in .xls.
const Format formats[] = {
    {"xlsx", "xlsx", [](const QString& p, const Rows& r) { writeXlsx(p, r); }},
    {"xls", "xls", [](const QString& p, const Rows& r) { writeXls(p, r); }},
    {"small xls", "xls", [](const QString& p, const Rows& r) { writeXls(p, r, 0, XlsStream::Small); }},
    {"csv", "csv", [](const QString& p, const Rows& r) { writeCsv(p, r); }},
};

class SheetTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(SheetTest, EachFormatGivesTheFirstSheetsCellsAsDisplayedAndClosesTheFile)
{
    // Row 4 is an empty list, so sheet row 4 has no cells, yet the extent still runs to row 6; row
    // 1 sets the last column, 3.
    const Rows rows = {
        {text(QStringLiteral("codbarras")), text(QStringLiteral("qtde")), text(QStringLiteral("descrição"))},
        {number(7891234567895.0), number(12)},
        {text(QStringLiteral(" 07891000100103 ")), formula(5), number(2.5)},
        {},
        {formulaText(QStringLiteral("7890000000017")), text(QStringLiteral("3;4"))},
        {number(-0.125), number(1e20)},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const QString file = path("plan.") + QLatin1String(f.suffix);
        f.write(file, rows);
        // Counting descriptors just around the read means a file the reading leaves open shows up
        // as one more.
        const int before = openFiles();
        const auto read = readFirstSheet(file);
        EXPECT_EQ(openFiles(), before);
        ASSERT_TRUE(read.ok()) << read.message.toStdString();
        const auto& s = read.sheet;
        EXPECT_EQ(s.lastRow(), 6);
        EXPECT_EQ(s.lastColumn(), 3);
        EXPECT_EQ(s.text(1, 1), u"codbarras");
        EXPECT_EQ(s.text(1, 3), u"descrição");
        // A 13-digit whole number comes back as plain digits, not in exponent form.
        EXPECT_EQ(s.text(2, 1), u"7891234567895");
        EXPECT_EQ(s.text(2, 2), u"12");
        EXPECT_EQ(s.text(2, 3), u"");
        // Only the trimmed text is compared, so each format may keep or drop the spaces around the
        // field.
        EXPECT_EQ(s.text(3, 1).trimmed(), u"07891000100103");
        // Formula cells show their saved value, 5, although the .xls writer's formula is =1.
        EXPECT_EQ(s.text(3, 2), u"5");
        EXPECT_EQ(s.text(3, 3), u"2,5");
        EXPECT_EQ(s.text(4, 1), u"");
        EXPECT_EQ(s.text(5, 1), u"7890000000017");
        EXPECT_EQ(s.text(5, 2), u"3;4");
        // Row 6 is checked only for the binary formats, because the csv writer puts 1e20 into the
        // text as 1e+20.
        if (QLatin1String(f.name) != QLatin1String("csv")) {
            EXPECT_EQ(s.text(6, 1), u"-0,125");
            EXPECT_EQ(s.text(6, 2), u"1E+20");
        }
    }
}

TEST_F(SheetTest, ASheetBeyondTheLimitsIsRefusedWhole)
{
    Rows rows = {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}};
    // The header plus 30 numbered rows make 31 rows against a limit of 20, so the whole read fails
    // and keeps no cell.
    for (int i = 0; i < 30; ++i)
        rows << QList<Cell>{number(7891000000000.0 + i), number(1)};
    Limits small;
    small.maxRows = 20;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const QString file = path("big.") + QLatin1String(f.suffix);
        f.write(file, rows);
        const auto read = readFirstSheet(file, small);
        EXPECT_EQ(read.error, ReadError::TooLarge);
        EXPECT_EQ(read.message, u"A planilha passa do limite de 20 linhas.");
        EXPECT_EQ(read.sheet.cellCount(), 0);
    }

    // With the shipped limits: a catalogue of 20,000 products and more is an ordinary sheet, in
    // every format (the test's own .xls writer stops at one allocation sector: for .xls, a sheet
    // declaring all 65,536 rows of the format); the last row of the spreadsheets is the limit.
    Rows catalogue = {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde")), text(QStringLiteral("descrição"))}};
    // 20,500 product rows under the header make 20,501 rows, and the last barcode is 7891000000000
    // + 20499 = 7891000020499.
    for (int i = 0; i < 20500; ++i)
        catalogue << QList<Cell>{number(7891000000000.0 + i), number(1 + i % 50), text(QStringLiteral("Produto %1").arg(i))};
    for (const Format& f : formats) {
        // writeXls throws for this catalogue because its stream needs far more than the 128
        // sectors one allocation table maps, so .xls is tested by declared extent instead.
        if (QLatin1String(f.suffix) == "xls")
            continue;
        SCOPED_TRACE(f.name);
        const QString file = path("catalogo.") + QLatin1String(f.suffix);
        f.write(file, catalogue);
        const auto read = readFirstSheet(file);
        ASSERT_TRUE(read.ok()) << read.message.toStdString();
        EXPECT_EQ(read.sheet.lastRow(), 20501);
        EXPECT_EQ(read.sheet.text(20501, 1), u"7891000020499");
    }
    // One text in A1, plus the number writeXls places in sheet row 65536 to match the declared
    // extent.
    writeXls(path("claims.xls"), {{text(QStringLiteral("codbarras"))}}, 65536);
    EXPECT_TRUE(readFirstSheet(path("claims.xls")).ok());
    auto parts = xlsxParts({{text(QStringLiteral("codbarras"))}});
    // The last part is the worksheet: a cell in row 1048576 is accepted and becomes the last row.
    parts.last().second.replace("</sheetData>", "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row></sheetData>");
    writeZip(path("last.xlsx"), parts);
    EXPECT_EQ(readFirstSheet(path("last.xlsx")).sheet.lastRow(), 1048576);
    // Replacing every 1048576 moves both the row number and the cell reference one row past the
    // limit.
    parts.last().second.replace("1048576", "1048577");
    writeZip(path("far.xlsx"), parts);
    const auto far = readFirstSheet(path("far.xlsx"));
    EXPECT_EQ(far.error, ReadError::TooLarge);
    EXPECT_EQ(far.message, u"A planilha passa do limite de 1048576 linhas.");
    // A row without a number after the greatest one: its cell is still beyond the limit.
    parts.last().second.replace("<row r=\"1048577\"><c r=\"A1048577\">",
                                "<row r=\"2147483647\"/><row><c>");
    writeZip(path("wrap.xlsx"), parts);
    EXPECT_EQ(readFirstSheet(path("wrap.xlsx")).error, ReadError::TooLarge);

    Limits fewCells;
    fewCells.maxCells = 10;
    // big.xlsx from the first loop holds 31 rows of two cells, 62 cells in all, above a limit of
    // 10.
    EXPECT_EQ(readFirstSheet(path("big.xlsx"), fewCells).error, ReadError::TooLarge);
    Limits smallParts;
    smallParts.maxEntryBytes = 512;
    // Its worksheet part is larger than 512 bytes, and the message gives the limit in whole
    // megabytes, so 512 bytes shows as 0 MB.
    const auto part = readFirstSheet(path("big.xlsx"), smallParts);
    EXPECT_EQ(part.error, ReadError::TooLarge);
    EXPECT_EQ(part.message, u"Uma parte da planilha passa do limite de 0 MB.");
    Limits smallFile;
    smallFile.maxFileBytes = 100;
    EXPECT_EQ(readFirstSheet(path("big.csv"), smallFile).error, ReadError::TooLarge);
}

TEST_F(SheetTest, WhatCannotBeReadIsNamedInTheMessage)
{
    // What passed a limit, and a path that is no file (a pipe would wait for a writer forever).
    Rows rows = {{text(QStringLiteral("codbarras")), text(QStringLiteral("qtde"))}};
    // 13 rows of two cells give 26 filled cells, above the limit of 10.
    for (int i = 0; i < 12; ++i)
        rows << QList<Cell>{number(7891000000000.0 + i), number(1)};
    writeXlsx(path("celulas.xlsx"), rows);
    // The shared strings part at index 4 gets 11 more items, making 12 texts against a limit of
    // 10; maxCells bounds the text list as well.
    auto texts = xlsxParts({{text(QStringLiteral("codbarras"))}});
    QByteArray items;
    for (int i = 0; i < 11; ++i)
        items += "<si><t>texto " + QByteArray::number(i) + "</t></si>";
    texts[4].second.replace("</sst>", items + "</sst>");
    writeZip(path("textos.xlsx"), texts);
    // A named pipe and a folder are given spreadsheet endings, and with a missing file each is
    // refused by name in the message.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fila.xlsx")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.xls")));
    Limits few;
    few.maxCells = 10;
    const struct { const char* file; ReadError error; QString message; } cases[] = {
        {"celulas.xlsx", ReadError::TooLarge, QStringLiteral("A planilha passa do limite de 10 células preenchidas.")},
        {"textos.xlsx", ReadError::TooLarge, QStringLiteral("A lista de textos da planilha passa do limite de 10 textos.")},
        {"fila.xlsx", ReadError::CannotOpen,
         QStringLiteral("Não foi possível ler a planilha: %1 não é um arquivo.").arg(path("fila.xlsx"))},
        {"pasta.xls", ReadError::CannotOpen,
         QStringLiteral("Não foi possível ler a planilha: %1 não é um arquivo.").arg(path("pasta.xls"))},
        {"nada.csv", ReadError::CannotOpen,
         QStringLiteral("Não foi possível ler a planilha: o arquivo %1 não existe.").arg(path("nada.csv"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto read = readFirstSheet(path(c.file), few);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.message, c.message);
    }
}

TEST_F(SheetTest, WorkbookPartsWithDocumentTypesOrEntitiesAreRefused)
{
    // Each prolog declares only one of the two entities the cell uses (a and b, or x), and in both
    // cases the refusal is expected to name the document type declaration.
    const struct { const char* name; QByteArray prolog; } cases[] = {
        {"internal entities", "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"},
        {"external entity", "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = xlsxParts({{text(QStringLiteral("codbarras"))}});
        QByteArray& sheet = parts.last().second;
        // The prolog goes right after the XML declaration, the place where a document type
        // declaration may stand.
        sheet.replace("standalone=\"yes\"?>", "standalone=\"yes\"?>" + c.prolog);
        sheet.replace("</sheetData>", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&b;&x;</t></is></c></row></sheetData>");
        writeZip(path("dtd.xlsx"), parts);
        const auto read = readFirstSheet(path("dtd.xlsx"));
        EXPECT_EQ(read.error, ReadError::CannotOpen);
        EXPECT_TRUE(read.message.contains(u"declaração de tipo de documento")) << read.message.toStdString();
    }
}

TEST_F(SheetTest, XlsxPackagesAsProducersWriteThem)
{
    // Rich text runs with a phonetic reading, cells and rows without references, an inline
    // string, a boolean, a formula never calculated, a macro project and an external link that
    // are never touched, a chart sheet in front of the first worksheet.
    auto parts = xlsxParts({});
    // The workbook uses the prefix rel instead of r and lists a chart sheet before Plan1, so the
    // first worksheet is not the first sheet entry.
    parts[2].second =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Gráfico\" sheetId=\"2\" rel:id=\"rId9\"/><sheet name=\"Plan1\" sheetId=\"1\" rel:id=\"rId1\"/>"
        "</sheets></workbook>";
    parts[3].second.replace(
        "</Relationships>",
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
        "Target=\"chartsheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink\" "
        "Target=\"file:///x.xlsx\" TargetMode=\"External\"/></Relationships>");
    // The first text is split into the runs cod and barras, plus a phonetic run X that is not part
    // of the shown text.
    parts[4].second = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<si><r><t>cod</t></r><r><rPr><b/></rPr><t>barras</t></r><rPh sb=\"0\" eb=\"1\"><t>X</t></rPh></si>"
                      "<si><t>qtde</t></si></sst>";
    // Rows and cells carry no r references and take the next places in turn. The formula with no
    // saved value and the styled empty cell, in columns 3 and 4, add nothing to the extent, which
    // stays at column 2.
    parts[5].second = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                      "<x:row><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c></x:row>"
                      "<x:row><x:c t=\"inlineStr\"><x:is><x:t>789</x:t></x:is></x:c><x:c t=\"b\"><x:v>1</x:v></x:c>"
                      "<x:c><x:f>A1*2</x:f></x:c><x:c s=\"3\"/></x:row>"
                      "</x:sheetData></x:worksheet>";
    parts << qMakePair(QStringLiteral("xl/vbaProject.bin"), QByteArray("\xD0\xCF\x11\xE0 macros", 12))
          << qMakePair(QStringLiteral("xl/chartsheets/sheet1.xml"), QByteArray("<chartsheet/>"));
    writeZip(path("plan.xlsm"), parts);
    const auto read = readFirstSheet(path("plan.xlsm"));
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_EQ(read.sheet.text(1, 1), u"codbarras");
    EXPECT_EQ(read.sheet.text(1, 2), u"qtde");
    EXPECT_EQ(read.sheet.text(2, 1), u"789");
    // A boolean 1 shows as the Portuguese word for true.
    EXPECT_EQ(read.sheet.text(2, 2), u"VERDADEIRO");
    EXPECT_EQ(read.sheet.lastRow(), 2);
    EXPECT_EQ(read.sheet.lastColumn(), 2);

    // Days counted from 1904, a date written as a date, the styles that name their formats.
    {
        auto dated = xlsxParts({{text(QStringLiteral("codbarras"))}});
        // With 1904 dating, serial 43893 is the 1900-system 45355 less 1462 days, which is 4 March
        // 2024; format 164 shows it as 4/3/24.
        dated[2].second.replace("<sheets>", "<workbookPr date1904=\"true\"/><sheets>");
        dated[3].second.replace(
            "</Relationships>",
            "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"estilos.xml\"/></Relationships>");
        dated << qMakePair(QStringLiteral("xl/estilos.xml"),
                           QByteArray("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"d/m/yy\"/></numFmts>"
                                      "<cellXfs count=\"3\"><xf numFmtId=\"0\"><alignment/></xf><xf numFmtId=\"164\"/>"
                                      "<xf numFmtId=\"14\"/></cellXfs></styleSheet>"));
        // B2 is a date written as text with type d and style 2, which uses built-in format 14; C2
        // has style 0, so its number shows plainly.
        dated[5].second.replace("</sheetData>", "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43893</v></c>"
                                                "<c r=\"B2\" s=\"2\" t=\"d\"><v>2024-03-04T00:00:00</v></c>"
                                                "<c r=\"C2\" s=\"0\"><v>43893</v></c></row></sheetData>");
        writeZip(path("datas.xlsx"), dated);
        const auto d = readFirstSheet(path("datas.xlsx"));
        ASSERT_TRUE(d.ok()) << d.message.toStdString();
        EXPECT_EQ(d.sheet.text(2, 1), u"4/3/24");
        EXPECT_EQ(d.sheet.text(2, 2), u"04/03/2024");
        EXPECT_EQ(d.sheet.text(2, 3), u"43893");
    }

    // Only a chart sheet: no worksheet to read.
    parts[2].second.replace("<sheet name=\"Plan1\" sheetId=\"1\" rel:id=\"rId1\"/>", "");
    writeZip(path("chart.xlsx"), parts);
    EXPECT_EQ(readFirstSheet(path("chart.xlsx")).error, ReadError::NoWorksheet);

    // A text index that points past the shared strings is damage, not an empty cell.
    parts = xlsxParts({{text(QStringLiteral("codbarras"))}});
    // The first <v>0</v> is the A1 text's index, and 7 points past the single shared string.
    parts.last().second.replace("<v>0</v>", "<v>7</v>");
    writeZip(path("damaged.xlsx"), parts);
    EXPECT_EQ(readFirstSheet(path("damaged.xlsx")).error, ReadError::CannotOpen);
}

TEST_F(SheetTest, AnXlsWhoseTableListLoopsIsRefusedAtOnce)
{
    // The list of allocation table sectors goes on in sectors of its own, each ending with the
    // next one's number. Here one such sector names itself as the next, and the header claims
    // many of them: read as it claims, the tables would take gigabytes and hours.
    writeXls(path("base.xls"), {{text(QStringLiteral("codbarras"))}, {number(7891234567895.0)}});
    QFile base(path("base.xls"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray sound = base.readAll();
    base.close();
    auto put32 = [](QByteArray& b, qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The first case lists sector 0, the FAT, 127 times and claims 200 list sectors; the second
    // lists only free entries and claims the greatest count there is.
    const struct { const char* name; quint32 listed; quint32 count; } cases[] = {
        {"naming the table again and again", 0, 200},
        {"naming nothing, claimed endlessly", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = sound;
        // The header has no number, so the sector about to be appended gets number file.size() /
        // 512 - 1.
        const quint32 loop = quint32(file.size() / 512 - 1);
        QByteArray list(512, '\0');
        // 127 entries name c.listed, and the last slot, at byte 508, names this same sector as the
        // next list sector.
        for (int i = 0; i < 127; ++i)
            put32(list, 4 * i, c.listed);
        put32(list, 508, loop);
        file += list;
        // Header offsets 68 and 72 hold the first further-list sector and how many there are;
        // writeXls leaves them at end of chain and 0.
        put32(file, 68, loop);
        put32(file, 72, c.count);
        QFile out(path("loop.xls"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        const auto read = readFirstSheet(path("loop.xls"));
        EXPECT_EQ(read.error, ReadError::CannotOpen);
        EXPECT_EQ(read.sheet.cellCount(), 0);
    }
}

TEST_F(SheetTest, TextFilesAndFilesThatAreNoSpreadsheet)
{
    // A text saved in the system's code page, separated by commas, with quoted fields.
    QFile csv(path("lista.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Quoted fields may hold commas, doubled quotes and a line feed. The blank line becomes row 3,
    // and the spaces around 790 are dropped.
    csv.write(platform::os::CodePage::encode(u"codbarras,qtde,obs\n789,\"1\",\"a, \"\"b\"\"\nc\"\n\n 790 ,2"));
    csv.close();
    const auto read = readFirstSheet(path("lista.csv"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.sheet.text(2, 3), u"a, \"b\"\nc");
    EXPECT_EQ(read.sheet.text(2, 2), u"1");
    EXPECT_EQ(read.sheet.text(3, 1), u"");
    EXPECT_EQ(read.sheet.text(4, 1), u"790");
    EXPECT_EQ(read.sheet.lastRow(), 4);

    QFile other(path("notas.xlsx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a workbook");
    other.close();
    EXPECT_EQ(readFirstSheet(path("notas.xlsx")).error, ReadError::CannotOpen);
    EXPECT_EQ(readFirstSheet(path("missing.xls")).error, ReadError::CannotOpen);
    QFile broken(path("broken.xls"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\x01'));
    broken.close();
    EXPECT_EQ(readFirstSheet(path("broken.xls")).error, ReadError::CannotOpen);
}

// Workbooks the office suite saved from tests/fixtures/sheet/*.fods (make-fixtures.sh): its .csv
// holds every cell as the suite shows it, and the .xlsx and .xls it saved must read the same.
QString fixture(const QString& name)
{
    return QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/sheet/") + name;
}

TEST(SheetFixtureTest, OfficeSuiteFilesReadAsTheSuiteShowsThem)
{
    // The cases of formatos.fods by row (column B), as a Brazilian installation shows them.
    const struct { int row; const char* shown; } cases[] = {
        {2, "12"}, {3, "2,5"}, {4, "7891234567895"}, {5, "0012345678905"}, {6, "3"}, {7, "1.234.567"},
        {8, "1.234,50"}, {9, "7"}, {10, "13%"}, {11, "12,50%"}, {12, ""}, {13, "04/03/2024"}, {14, "25/12/24"},
        {15, "4 de março de 2024"}, {16, "09-fev-23"}, {17, "12:30"}, {18, "08:05:09"}, {19, "04/03/2024 18:45"},
        {20, "36:15"}, {21, "6:05 PM"}, {22, "0789123"}, {23, "42"}, {24, "24"}, {25, "123.456,70"}, {26, "7891"},
        {27, "05/03/2024"}, {28, "17891234567892"}, {29, "(1.234,50)"}, {30, "1,23E+05"}, {31, "R$ 1.234,50"},
        {32, "5 cx"}, {33, "1 1/4"}, {34, "-4.321"}, {35, "VERDADEIRO"},
        {36, "Dipirona Sódica 500 mg – ação rápida"}, {37, ""}, {38, "123456,789"}, {39, "0,0625"}, {40, "Cód. 789"},
    };
    // The suite's own csv is read first and serves as the reference for every format.
    const auto shown = readFirstSheet(fixture(QStringLiteral("formatos.csv")));
    ASSERT_TRUE(shown.ok()) << shown.message.toStdString();
    for (const char* suffix : {"csv", "xlsx", "xls"}) {
        SCOPED_TRACE(suffix);
        const auto read = readFirstSheet(fixture(QStringLiteral("formatos.") + QLatin1String(suffix)));
        ASSERT_TRUE(read.ok()) << read.message.toStdString();
        const auto& s = read.sheet;
        // The suite saves a text formula into an .xls without its text (a number 0 in its place):
        // there is nothing else to show.
        const bool noSavedText = QLatin1String(suffix) == "xls";
        for (const auto& c : cases)
            EXPECT_EQ(s.text(c.row, 2), QString::fromUtf8(c.row == 26 && noSavedText ? "0" : c.shown)) << "row " << c.row << ": " << s.text(c.row, 1).toStdString();
        // Merged cells keep their text in the first; the second sheet is never read.
        EXPECT_EQ(s.text(37, 1), u"células mescladas");
        EXPECT_EQ(s.lastRow(), 40);
        EXPECT_EQ(s.lastColumn(), 3);
        // Every cell as the suite shows it.
        QStringList differences;
        // Both extents are walked up to the larger of the two, so an extra cell on either side
        // shows as a difference.
        for (int r = 1; r <= std::max(s.lastRow(), shown.sheet.lastRow()); ++r)
            for (int c = 1; c <= std::max(s.lastColumn(), shown.sheet.lastColumn()); ++c)
                if (s.text(r, c) != shown.sheet.text(r, c) && !(r == 26 && c == 2 && QLatin1String(suffix) == "xls"))
                    differences << QStringLiteral("(%1,%2) %3 | %4").arg(r).arg(c).arg(s.text(r, c), shown.sheet.text(r, c));
        EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    }
}

TEST(SheetNumberFormatTest, CodesAsTheSpreadsheetsShowThem)
{
    using platform::sheet::builtInFormat;
    using platform::sheet::formatNumber;
    // 2.675 is stored a little below 2.675, but rounding first to 15 significant digits gives
    // 2.675 and then 2,68. A trailing comma divides by 1000, so 1234567.891 shows 1.234,6, and
    // ##0.0E+0 keeps exponents to multiples of 3, so 12345 is 12,3E+3. Serial 60 is the 29
    // February 1900 the spreadsheets count, and 0.999999 rounds to 86,400 seconds, a full day,
    // which shows as 00:00:00.
    const struct { double value; QString code; const char* shown; } cases[] = {
        {2.675, QStringLiteral("0.00"), "2,68"},                       // rounded from 15 digits, as shown
        {-0.4, QStringLiteral("0"), "-0"},
        {0, QStringLiteral("#,##0;-#,##0;\"zero\""), "zero"},
        {1234567.891, QStringLiteral("#,##0.0,"), "1.234,6"},           // a trailing comma counts thousands
        {0.5, QStringLiteral("#.00"), ",50"},
        {1.5, QStringLiteral("0.0#"), "1,5"},
        {150, QStringLiteral("[>=100]\"muitos\";[<0]\"negativo\";0"), "muitos"},
        {-3, QStringLiteral("[>=100]\"muitos\";[<0]\"negativo\";0"), "negativo"},
        {7, QStringLiteral("[Red]0;[Blue]-0"), "7"},
        {12.5, QStringLiteral("_(* #,##0.00_)"), " 12,50 "},
        {987654321, QStringLiteral("000\\.000\\.000"), "987.654.321"},
        {12345, QStringLiteral("##0.0E+0"), "12,3E+3"},
        {0.00012, QStringLiteral("0.0E+00"), "1,2E-04"},
        {9.996, QStringLiteral("0.00E+00"), "1,00E+01"},
        {1.3333, QStringLiteral("# ?\?/?\?"), "1  1/3 "},
        {2.5, QStringLiteral("?/8"), "20/8"},
        {60, builtInFormat(14), "29/02/1900"},
        {61, builtInFormat(14), "01/03/1900"},
        {45355, QStringLiteral("dddd, d \"de\" mmmm"), "segunda-feira, 4 de março"},
        {45355, QStringLiteral("ddd mmmmm yyyy"), "seg m 2024"},
        {0.5 + 1.0 / 86400 * 9.25, QStringLiteral("hh:mm:ss.00"), "12:00:09,25"},
        {0.999999, builtInFormat(21), "00:00:00"},
        {1.0 / 24 / 60 * 90, builtInFormat(46), "1:30:00"},
        {0.25, QStringLiteral("h AM/PM"), "6 AM"},
        {0.75, QStringLiteral("h a/p"), "6 p"},
        {45355, QStringLiteral("General"), "45355"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.code), QString::fromUtf8(c.shown)) << c.code.toStdString() << " " << c.value;
    // Codes no spreadsheet writes end as a number shown plainly, at once.
    const struct { double value; QString code; const char* shown; } odd[] = {
        {1e300, QStringLiteral("0") + QString(200, u'%'), "1E+300"},
        {4e-320, QStringLiteral("0.00E+00"), "0,00E+00"},
        {1.5, QStringLiteral("0.") + QString(300, u'0'), "1,5"},
        {0.5, QStringLiteral("hh:mm:ss.") + QString(30, u'0'), "12:00:00,000"},
        {45355, QStringLiteral("[$-F800]dddd, mmmm dd, yyyy"), "segunda-feira, 4 de março de 2024"},
        {1e12, QStringLiteral("?/?"), "1000000000000"},
        {7, QStringLiteral("[>5]0"), "7"},  // a condition in the only section
        {3, QStringLiteral("[>5]0"), "3"},
    };
    // 200 percent signs would scale 1e300 a hundredfold 200 times, and 300 decimal places or 30
    // second decimals are more than are shown. A lone conditioned section still shows 3 although 3
    // fails [>5], and [$-F800] is taken as the long date.
    for (const auto& c : odd)
        EXPECT_EQ(formatNumber(c.value, c.code), QString::fromUtf8(c.shown)) << c.code.left(20).toStdString() << " " << c.value;
    // Denominators of six digits at most, found without trying each.
    EXPECT_EQ(formatNumber(3.0 / 7, QStringLiteral("?/") + QString(40, u'?')).trimmed(), u"3/7");
    EXPECT_EQ(formatNumber(0.1234567, QStringLiteral("?/") + QString(40, u'?')).trimmed(), u"118383/958903");
    // Workbooks counting days from 1904.
    EXPECT_EQ(formatNumber(43893, builtInFormat(14), true), u"04/03/2024");
}

TEST(SheetNumberTextTest, IntegralNumbersAsPlainDigits)
{
    // Whole numbers, including -0.0, show as plain digits. 0.1 + 0.2 shows 0,3, as it does at 15
    // significant digits, and 1e20 takes exponent form.
    const struct { double value; const char* text; } cases[] = {
        {7891234567895.0, "7891234567895"}, {12, "12"}, {-3, "-3"}, {0.0, "0"}, {-0.0, "0"},
        {2.5, "2,5"}, {0.1 + 0.2, "0,3"}, {1e20, "1E+20"}, {123456789012345.0, "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::sheet::numberText(c.value), QLatin1String(c.text)) << c.value;
    // For numbers stored as text, 17 digits are kept as written even though a double cannot hold
    // them, and an exponent is expanded. Trailing zeros and spaces are dropped, and anything that
    // is not a number comes back unchanged.
    const struct { const char* stored; const char* text; } stored[] = {
        {"78912345678951234", "78912345678951234"}, {"7.891234567895E12", "7891234567895"}, {"12.50", "12,5"},
        {" 7 ", "7"}, {"-", "-"}, {"x1", "x1"},
    };
    for (const auto& c : stored)
        EXPECT_EQ(platform::sheet::numberText(QString::fromLatin1(c.stored)), QLatin1String(c.text)) << c.stored;
}

} // namespace

namespace {

// A reader's answer made by hand, as the reader program would write it.
struct WireCell
{
    // A cell's place, and its text given as an offset and length in UTF-16 units into the answer's
    // text block.
    quint32 row, column, offset, length;
};

void put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A 32-bit count of UTF-16 units, then each unit with its low byte first.
void putText(QByteArray& out, const QString& text)
{
    put32(out, quint32(text.size()));
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

// Layout: "TSHT", version, error, message, text block, cell count, 16 bytes per cell, last row,
// last column, then "DONE". With an empty message, the block's length sits at bytes 16 to 19,
// which one refused case below overwrites.
QByteArray answerOf(const QString& block, const QList<WireCell>& cells, quint32 lastRow, quint32 lastColumn,
                    ReadError error = ReadError::None, const QString& message = {}, quint32 version = 3)
{
    QByteArray out("TSHT");
    put32(out, version);
    put32(out, quint32(error));
    putText(out, message);
    putText(out, block);
    put32(out, quint32(cells.size()));
    for (const WireCell& c : cells) {
        put32(out, c.row);
        put32(out, c.column);
        put32(out, c.offset);
        put32(out, c.length);
    }
    put32(out, lastRow);
    put32(out, lastColumn);
    return out + "DONE";
}

TEST(SheetWireTest, AnswersThatDoNotHoldUpAreRefusedWhole)
{
    using platform::sheet::detail::decodeOutcome;
    Limits limits;
    limits.maxRows = 100;
    limits.maxColumns = 10;
    limits.maxCells = 4;
    const QString block = QStringLiteral("7891abc");
    // Two cells share one text; a cell emptied later leaves the extent beyond the cells.
    const QByteArray good = answerOf(block, {{1, 1, 0, 4}, {1, 2, 4, 3}, {2, 1, 0, 4}}, 3, 2);
    platform::sheet::ReadOutcome read;
    ASSERT_TRUE(decodeOutcome(good, limits, read));
    EXPECT_EQ(read.sheet.cellCount(), 3);
    EXPECT_EQ(read.sheet.text(1, 2), u"abc");
    EXPECT_EQ(read.sheet.text(2, 1), u"7891");
    EXPECT_EQ(read.sheet.text(2, 2), u"");
    EXPECT_EQ(read.sheet.lastRow(), 3);
    EXPECT_EQ(read.sheet.lastColumn(), 2);

    // Dropping the 16 bytes before the last 12 (last row, last column, DONE) removes one cell
    // while the count still says 3. An offset of 0xFFFFFFFF plus a length of 2 wraps to 1 in 32
    // bits.
    const struct { const char* name; QByteArray answer; } refused[] = {
        {"an earlier version", answerOf(block, {{1, 1, 0, 4}}, 1, 1, ReadError::None, {}, 2)},
        {"a text past the block", answerOf(block, {{1, 1, 4, 4}}, 1, 1)},
        {"a text whose end wraps around", answerOf(block, {{1, 1, 0xFFFFFFFFu, 2}}, 1, 1)},
        {"a cell without a text", answerOf(block, {{1, 1, 0, 0}}, 1, 1)},
        {"cells out of row order", answerOf(block, {{2, 1, 0, 4}, {1, 1, 0, 4}}, 2, 1)},
        {"one place twice", answerOf(block, {{1, 1, 0, 4}, {1, 1, 4, 3}}, 1, 1)},
        {"row 0", answerOf(block, {{0, 1, 0, 4}}, 1, 1)},
        {"a row past the limit", answerOf(block, {{101, 1, 0, 4}}, 101, 1)},
        {"a column past the limit", answerOf(block, {{1, 11, 0, 4}}, 1, 11)},
        {"more cells than the limit", answerOf(block, {{1, 1, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 1}, {1, 4, 0, 1}, {1, 5, 0, 1}}, 1, 5)},
        {"an extent short of its cells", answerOf(block, {{5, 1, 0, 4}}, 2, 1)},
        {"an error with texts", answerOf(block, {}, 0, 0, ReadError::CannotOpen, QStringLiteral("x"))},
        {"an error with cells", answerOf(block, {{1, 1, 0, 4}}, 1, 1, ReadError::CannotOpen, QStringLiteral("x"))},
        {"more cells claimed than sent", good.left(good.size() - 12 - 16) + good.right(12)},
        {"a block longer than the answer", good.left(16) + QByteArray("\xFF\xFF\xFF\x7F", 4) + good.mid(20)},
        {"bytes after the end", good + "x"},
        {"cut short", good.chopped(1)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // A refused answer leaves no cells in read, even though the good decode filled it just
        // before.
        EXPECT_FALSE(decodeOutcome(c.answer, limits, read));
        EXPECT_EQ(read.sheet.cellCount(), 0);
    }
}

TEST(SheetWireTest, CellsFilledInAnyOrderTravelInRowOrderWithOnlyTheTextsTheyShow)
{
    using namespace platform::sheet;
    ReadOutcome filled;
    Sheet& sheet = filled.sheet;
    const QString shared = QString(100000, u'x');  // a workbook's shared string shown by many cells
    const QStringList strings = {shared};
    for (int row = 200; row >= 1; --row)  // last row first: the worksheet may list them so
        sheet.setSharedText(row, 2, strings[0]);
    sheet.setText(3, 1, QStringLiteral("3"));
    sheet.setText(3, 1, QStringLiteral("trocado"));  // filled again
    sheet.setText(5, 1, QString(50000, u'y'));
    sheet.setText(5, 1, QStringLiteral("z"));        // a long text replaced by a short one
    sheet.setText(150, 2, QString());                // emptied
    sheet.setText(150, 2, QString());
    sheet.setText(4, 3, QStringLiteral("c"));
    sheet.setText(4, 3, QString());                  // emptied: its column stays the last used
    // The 200 shared cells plus (3,1) and (5,1) make 202. Emptying (150,2) takes one away, and the
    // emptied (4,3) never counts, giving 201.
    EXPECT_EQ(sheet.cellCount(), 201);
    EXPECT_EQ(sheet.text(3, 1), u"trocado");
    EXPECT_EQ(sheet.text(150, 2), u"");
    EXPECT_EQ(sheet.text(7, 2), shared);

    const QByteArray answer = detail::encodeOutcome(filled);
    // The bound allows two bytes per character for one copy of the shared text, 16 bytes per cell
    // and 1000 bytes for the rest, so neither a second copy nor the replaced 50,000-character text
    // fits.
    EXPECT_LT(answer.size(), 2 * shared.size() + 16 * 201 + 1000);  // the shared text once, no replaced one
    ReadOutcome back;
    ASSERT_TRUE(detail::decodeOutcome(answer, Limits{}, back));
    EXPECT_EQ(back.sheet.cellCount(), 201);
    EXPECT_EQ(back.sheet.lastRow(), 200);
    EXPECT_EQ(back.sheet.lastColumn(), 3);
    QList<std::pair<int, int>> places;
    back.sheet.forEachCell([&](int row, int column, QStringView text) {
        places.append({row, column});
        EXPECT_EQ(text, sheet.view(row, column));
    });
    // Cells come back in row order, then column order, even though they were filled last row
    // first.
    EXPECT_TRUE(std::is_sorted(places.cbegin(), places.cend()));
    EXPECT_EQ(places.size(), 201);
    EXPECT_EQ(back.sheet.text(3, 1), u"trocado");
    EXPECT_EQ(back.sheet.text(5, 1), u"z");
    EXPECT_EQ(back.sheet.text(150, 2), u"");
    EXPECT_EQ(back.sheet.text(200, 2), shared);
}

QString hostile(const char* name)
{
    return testing_support::fixturePath(QStringLiteral("sheet/hostile/") + QLatin1String(name));
}

TEST(SheetHostileFilesTest, LoopingChainsAndQuotedTextAreReadWithinModestLimits)
{
    // Made by tests/fixtures/sheet/hostile/make_hostile.py. The reader gets a small memory limit:
    // a walk that goes round a loop as often as the table is long takes more than that.
    Limits tight;
    tight.maxReaderMemoryBytes = 128LL * 1024 * 1024;
    const struct { const char* file; bool readable; } cases[] = {
        {"loop-directory.xls", true}, // the directory's chain turns back, the table list repeats itself
        {"loop-stream.xls", false},   // the workbook stream's chain turns back halfway: FreeXL would follow it
        {"long-name.xls", false},     // a directory name claiming 65,535 bytes, refused before FreeXL reads it
        {"quotes.csv", true},         // one unquoted field of 200 KB with a quote every other character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto read = readFirstSheet(hostile(c.file), tight);
        if (!c.readable) {
            EXPECT_EQ(read.error, ReadError::CannotOpen);
            EXPECT_EQ(read.message, u"Não foi possível ler a planilha: o arquivo está danificado.");
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.message.toStdString();
        EXPECT_EQ(read.sheet.text(1, 1), u"codbarras");
        EXPECT_EQ(read.sheet.text(2, 1), u"7891234567895");
    }
    // With default limits the 200 KB field comes back whole with its quotes kept: 1" repeated
    // 100,000 times.
    EXPECT_EQ(readFirstSheet(hostile("quotes.csv")).sheet.text(2, 2), QStringLiteral("1\"").repeated(100000));
}

// Reader programs that misbehave, as shell scripts: whatever they do ends as an error outcome.
class SheetReaderProgramTest : public ::testing::Test
{
protected:
    // builtReader is read when the fixture is made, before any useScript, so this restores the
    // program set at startup from SHEET_READER_PROGRAM.
    ~SheetReaderProgramTest() override { platform::sheet::setReaderProgram(builtReader); }

    void useScript(const QByteArray& body)
    {
        const QString script = dir.filePath(QStringLiteral("reader.sh"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // /bin/sh runs the body, and the file is made executable by its owner only, so it can be
        // started as the reader.
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::sheet::setReaderProgram(script);
    }

    QByteArray answerFile(const char* name, const QByteArray& answer)
    {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(answer) == answer.size());
        // The returned path is in the file system's encoding, ready to paste into a script.
        return QFile::encodeName(file.fileName());
    }

    const QString builtReader = platform::sheet::readerProgram();
    QTemporaryDir dir;
};

TEST_F(SheetReaderProgramTest, ACrashAStallNonsenseOrNoReaderEndAsAnErrorOutcome)
{
    writeCsv(dir.filePath(QStringLiteral("plan.csv")), {{text(QStringLiteral("codbarras"))}});
    const QString file = dir.filePath(QStringLiteral("plan.csv"));
    Limits quick;
    quick.maxReaderMilliseconds = 1;  // the watchdog ends the stalled reader at once
    Limits small;  // no sheet within these takes more than a few kilobytes to tell
    small.maxFileBytes = small.maxEntryBytes = 1000;
    small.maxCells = 10;
    // kill -SEGV $$ makes the shell crash itself, and the nonsense answer is the magic and version
    // 1 followed by one stray byte. Exit codes 1 and 3 give damage and the memory limit, which
    // names 1024 MB under the default limits.
    const struct { const char* name; QByteArray script; Limits limits; ReadError error; const char* message; } cases[] = {
        {"crash", "kill -SEGV $$", {}, ReadError::CannotOpen, "Não foi possível ler a planilha: o arquivo está danificado."},
        {"stall", "exec sleep 600", quick, ReadError::CannotOpen,
         "Não foi possível ler a planilha: a leitura passou do limite de 0,001 segundos."},
        {"nonsense", "printf 'TSHT\\001\\000\\000\\000\\377'", {}, ReadError::CannotOpen,
         "Não foi possível ler a planilha: o leitor de planilhas devolveu uma resposta inválida."},
        // A cell in row 5 while the answer says the last used row is 2.
        {"extent short of its cells", "cat '" + answerFile("short.bin", answerOf(QStringLiteral("a"), {{5, 1, 0, 1}}, 2, 1)) + "'",
         {}, ReadError::CannotOpen, "Não foi possível ler a planilha: o leitor de planilhas devolveu uma resposta inválida."},
        // A cell whose text would run past the block of texts.
        {"text past the block", "cat '" + answerFile("past.bin", answerOf(QStringLiteral("a"), {{1, 1, 0, 2}}, 1, 1)) + "'",
         {}, ReadError::CannotOpen, "Não foi possível ler a planilha: o leitor de planilhas devolveu uma resposta inválida."},
        {"endless answer", "exec cat /dev/zero", small, ReadError::CannotOpen,
         "Não foi possível ler a planilha: o leitor de planilhas devolveu uma resposta inválida."},
        {"failure", "exit 1", {}, ReadError::CannotOpen, "Não foi possível ler a planilha: o arquivo está danificado."},
        {"out of memory", "exit 3", {}, ReadError::TooLarge,
         "Não foi possível ler a planilha: a leitura passou do limite de 1024 MB de memória."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(c.script);
        const auto read = readFirstSheet(file, c.limits);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.message, QString::fromUtf8(c.message));
        EXPECT_EQ(read.sheet.cellCount(), 0);
    }

    // No program exists at this path, so the reader cannot be started and the message names the
    // path.
    platform::sheet::setReaderProgram(dir.filePath(QStringLiteral("nenhum")));
    EXPECT_EQ(readFirstSheet(file).message,
              QStringLiteral("Não foi possível ler a planilha: o leitor de planilhas %1 não pôde ser iniciado.")
                  .arg(dir.filePath(QStringLiteral("nenhum"))));
}

TEST_F(SheetReaderProgramTest, WhileTheReaderRunsTheThreadsEventsGoOn)
{
    // The reader waits on a named pipe until a timer of this thread, firing while readFirstSheet
    // waits for the reader's answer or its end, opens the pipe and lets it go. Were the thread
    // blocked, the watchdog would end the reading instead.
    writeCsv(dir.filePath(QStringLiteral("plan.csv")), {{text(QStringLiteral("codbarras"))}});
    const QString file = dir.filePath(QStringLiteral("plan.csv"));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("vai")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    Limits slow;
    slow.maxReaderMilliseconds = 20000;
    // In the first case cat reaches end of file, so the answer is empty. In the second the reader
    // closes its output before waiting, so the answer ends while the reader still runs.
    const struct { const char* name; QByteArray script; } cases[] = {
        {"before the answer", "exec cat '" + fifo + "'"},
        {"after the answer", "exec >&-; exec cat '" + fifo + "' >/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(c.script);
        int released = 0;
        QTimer release;
        // With interval 0 the timer fires on every pass of the event loop, so it fires only if
        // readFirstSheet keeps this thread's events running while it waits.
        release.setInterval(0);
        QObject::connect(&release, &QTimer::timeout, [&] {
            // A non-blocking open of a pipe for writing fails while nobody has it open for
            // reading, so it succeeds only once the reader's cat is waiting. Closing it at once
            // gives cat end of file.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return;  // the reader has not opened it yet
            ::close(fd);
            ++released;
            release.stop();
        });
        release.start();
        const auto read = readFirstSheet(file, slow);
        release.stop();
        // There is exactly one release, because the timer stops the first time the pipe opens.
        EXPECT_EQ(released, 1);
        EXPECT_EQ(read.error, ReadError::CannotOpen);
        EXPECT_EQ(read.message, u"Não foi possível ler a planilha: o leitor de planilhas devolveu uma resposta inválida.");
    }
}

TEST_F(SheetReaderProgramTest, TheRealReaderEndsWithinItsMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build runs the reader without its address-space limit";
#endif
    // A part of 4 MB of one text, packed small: read, the reader holds it several times over
    // (XML, UTF-16, the answer), which does not fit in 80 MB (of which the program itself takes
    // some 55).
    auto parts = xlsxParts({{text(QStringLiteral("codbarras"))}});
    // 4 MB of one repeated digit compresses to very little in the zip, so the file is small while
    // reading it is not.
    parts.last().second.replace("</sheetData>", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>"
                                                    + QByteArray(4 * 1024 * 1024, '7') + "</t></is></c></row></sheetData>");
    writeZip(dir.filePath(QStringLiteral("grande.xlsx")), parts);
    Limits small;
    small.maxReaderMemoryBytes = 80LL * 1024 * 1024;
    const auto read = readFirstSheet(dir.filePath(QStringLiteral("grande.xlsx")), small);
    EXPECT_EQ(read.error, ReadError::TooLarge) << read.message.toStdString();
    EXPECT_EQ(read.message, u"Não foi possível ler a planilha: a leitura passou do limite de 80 MB de memória.");
    // With default limits the same file is read, and its text arrives whole.
    EXPECT_EQ(readFirstSheet(dir.filePath(QStringLiteral("grande.xlsx"))).sheet.text(2, 1).size(), 4 * 1024 * 1024);
}

} // namespace
