#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace platform::sheet {

// How much of a spreadsheet the program takes in. A file beyond these is refused as a whole,
// before anything of it is used. Rows and columns go as far as the spreadsheets themselves go (a
// catalogue of tens of thousands of products is an ordinary sheet); the filled cells are counted
// so that a sheet claiming them all cannot take the workstation's memory (about 100 bytes each).
struct Limits
{
    qint64 maxFileBytes = 64LL * 1024 * 1024;   // the file on disk (.xls and .csv are read whole)
    qint64 maxEntryBytes = 32LL * 1024 * 1024;  // one part of an .xlsx archive, uncompressed
    int maxRows = 1048576;                      // the last used row
    int maxColumns = 16384;                     // the last used column
    int maxCells = 2000000;                     // cells with a text
    // The file is read by a process of its own, so that no file can stall the program or take
    // it down: the reading process gets this much address space and this much time (CPU and
    // wall clock), and is ended when it takes longer.
    qint64 maxReaderMemoryBytes = 1024LL * 1024 * 1024;
    int maxReaderMilliseconds = 30000;
};

struct ReadOutcome;
namespace detail {
class Answer;
bool decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out);
} // namespace detail

// The first worksheet of a workbook as the user sees it: every cell as its displayed text.
// Rows and columns count from 1, as in the spreadsheet.
//
// A sheet of a hundred thousand rows is read, sent over a pipe and looked up as a whole, so its
// cells are held compactly: every text one after another in one block, and per cell its place and
// where its text lies in the block, in row order. A reader that fills cells out of that order
// (an .xls file's formats and formulas, a worksheet that lists its cells in any order) gets an
// index of the places as well, and the cells are put in order when the sheet is sent.
class Sheet
{
public:
    // The last used cell: the greatest row and the greatest column that hold a text (0 when
    // the sheet is empty).
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    // The cell's text; empty for a cell that holds nothing.
    QString text(int row, int column) const { return view(row, column).toString(); }
    // The same without a copy; valid until the sheet changes.
    QStringView view(int row, int column) const;
    int cellCount() const { return m_count; }
    // Every cell that holds a text, as f(row, column, QStringView text); in row order unless a
    // reader filled the cells out of order.
    template <typename F>
    void forEachCell(F&& f) const
    {
        for (const Cell& cell : m_cells)
            if (cell.length != 0)
                f(int(cell.row), int(cell.column), textOf(cell));
    }

    // For the readers: an empty text empties the cell (the last used cell stays where it was).
    void setText(int row, int column, QStringView text);
    // The same for a text that many cells may show (a workbook's shared strings): while the
    // reader holds it, it is kept once for all of them.
    void setSharedText(int row, int column, const QString& text);
    // Room for `cells` cells and `units` UTF-16 code units of text, for a reader that knows how
    // many come.
    void reserve(qsizetype cells, qsizetype units = 0);
    // For the reader program's answer: the last used cell as the reader left it, which a cell
    // emptied after it was filled keeps beyond the cells that hold a text.
    void setExtent(int lastRow, int lastColumn);

private:
    friend class detail::Answer;
    friend bool detail::decodeOutcome(const QByteArray& answer, const Limits& limits, ReadOutcome& out);

    // A cell's place and its text in the block; a length of 0 is a cell emptied again.
    struct Cell
    {
        quint32 row;
        quint32 column;
        quint32 offset;
        quint32 length;
    };
    static quint64 key(quint32 row, quint32 column) { return (quint64(row) << 32) | column; }
    static quint64 key(const Cell& cell) { return key(cell.row, cell.column); }
    QStringView textOf(const Cell& cell) const { return QStringView(m_chars).mid(cell.offset, cell.length); }
    const Cell* find(quint32 row, quint32 column) const;
    // Where `text` lies in the block, copied there unless it is a shared text already in it.
    quint32 place(const QString* shared, QStringView text);
    void put(int row, int column, const QString* shared, QStringView text);

    QString m_chars;
    std::vector<Cell> m_cells;        // in row order, each place once, unless m_index is in use
    QHash<quint64, quint32> m_index;  // place -> cell, once a reader filled cells out of order
    bool m_unordered = false;
    bool m_rewritten = false;  // a cell's text replaced or emptied: its old text stays in the block
    // The shared texts already in the block, by their data (each kept alive by m_sharedTexts).
    struct Span
    {
        quint32 offset;
        quint32 length;
    };
    QHash<const QChar*, Span> m_sharedAt;
    QList<QString> m_sharedTexts;
    int m_count = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};

// Why a workbook could not be read.
enum class ReadError {
    None,
    CannotOpen,   // missing, unreadable, not a spreadsheet the program knows, or damaged
    NoWorksheet,  // a workbook without any worksheet
    TooLarge,     // beyond the Limits
};

struct ReadOutcome
{
    Sheet sheet;
    ReadError error = ReadError::None;
    QString message;  // why, for the user (Portuguese, as the system speaks)
    bool ok() const { return error == ReadError::None; }
};

// Reads the first worksheet of an .xlsx/.xlsm workbook, an .xls workbook or a .csv file (told
// apart by their content, the name's ending only for text files). Only the cells' values are
// read: formulas give the value the spreadsheet saved with them, macros and links to other
// files are never run or followed. The file is closed again before the call returns, whatever
// happened.
//
// The reading runs in the reader program (`tessora-sheetreader`, beside the running program
// file) within the limits' memory and time; a reader that crashes, runs out of memory or time,
// or answers nonsense ends as a "Não foi possível ler a planilha: ..." outcome. Returns only
// then; where the calling thread has a Qt event dispatcher, its events (painting, timers, but no
// user input) go on meanwhile, so callers must not be started again by them.
ReadOutcome readFirstSheet(const QString& path, const Limits& limits = {});

// The same reading inside this process, without the reader program's limits: what the reader
// program itself runs (and the fuzzers and the benchmark's reference).
ReadOutcome readFirstSheetHere(const QString& path, const Limits& limits = {});

// The reader program readFirstSheet starts. Tests (and only tests) point it elsewhere; an empty
// path goes back to the one beside the running program file.
void setReaderProgram(const QString& program);
QString readerProgram();

// The displayed text of a number cell: an integral number as its plain digits (a barcode stays
// "7891234567895", never "7,89123E+12"), any other with up to fifteen significant digits and
// the decimal comma.
QString numberText(double value);
// The same for a number as the file stores it in text ("7891234567895", "1.5E3", "12.50").
QString numberText(const QString& stored);

} // namespace platform::sheet
