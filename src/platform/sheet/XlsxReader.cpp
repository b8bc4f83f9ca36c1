// .xlsx and .xlsm workbooks: a ZIP package of XML parts. Only four parts are read (the package
// relationships, the workbook with its relationships, the shared strings and the first
// worksheet); macros, external links and everything else in the package stay untouched.

#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetReaders.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace platform::sheet::detail {

namespace {

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// A failure while reading the package; caught once, at the reader's edge.
struct Refused
{
    ReadError error;
    QString message;
};

[[noreturn]] void refuse(const QString& reason)
{
    throw Refused{ReadError::CannotOpen, QStringLiteral("Não foi possível ler a planilha: %1").arg(reason)};
}

class Package
{
public:
    Package(const QString& path, const Limits& limits) : m_limits(limits)
    {
        int code = 0;
        m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
            refuse(text);
        }
    }

    bool has(const QString& name) const { return locate(name) >= 0; }

    // A part's bytes, never more than the limit allows, whatever its header claims.
    QByteArray read(const QString& name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            refuse(QStringLiteral("a parte %1 não existe.").arg(name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool sized = zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
        if (sized && stat.size > zip_uint64_t(m_limits.maxEntryBytes))
            tooLarge();
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0));
        if (!entry)
            refuse(QString::fromLocal8Bit(zip_strerror(m_zip.get())));
        QByteArray bytes;
        // The size the package claims, within the limit: room taken once instead of growing the
        // part again and again (the claim is only a hint; the reading below keeps to the limit).
        if (sized)
            bytes.reserve(qsizetype(stat.size));
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
            if (n < 0)
                refuse(QString::fromLocal8Bit(zip_file_strerror(entry.get())));
            if (n == 0)
                break;
            if (bytes.size() + n > m_limits.maxEntryBytes)
                tooLarge();
            bytes.append(buffer, qsizetype(n));
        }
        return bytes;
    }

private:
    zip_int64_t locate(const QString& name) const
    {
        // Part names of a package are compared without regard to letter case.
        return zip_name_locate(m_zip.get(), name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    }

    [[noreturn]] void tooLarge() const
    {
        throw Refused{ReadError::TooLarge, QStringLiteral("Uma parte da planilha passa do limite de %1 MB.")
                                               .arg(megabytes(m_limits.maxEntryBytes))};
    }

    const Limits& m_limits;
    std::unique_ptr<zip_t, ArchiveCloser> m_zip;
};

// The next token of a part. A document type declaration is refused outright: the parts of a
// workbook never carry one, and it is how entity tricks get in.
bool advance(QXmlStreamReader& xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        refuse(QStringLiteral("a planilha traz uma declaração de tipo de documento, que não é aceita."));
    if (xml.hasError())
        refuse(QStringLiteral("XML inválido (%1).").arg(xml.errorString()));
    return token != QXmlStreamReader::EndDocument;
}

// The text of the current element, children included, added to `text`; the same guard on
// every token.
void appendElementText(QXmlStreamReader& xml, QString& text)
{
    int depth = 1;
    while (depth > 0 && advance(xml)) {
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
        else if (xml.isCharacters())
            text += xml.text();
    }
}


void skipElement(QXmlStreamReader& xml)
{
    int depth = 1;
    while (depth > 0 && advance(xml)) {
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
}

struct Relationship
{
    QString type;
    QString target;  // resolved to a part name
};

// A relationship's target as a part name: relative to the folder of the part that names it,
// or from the package root when it starts with "/".
QString resolve(const QString& sourceFolder, const QString& target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : sourceFolder + target;
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return parts.join(u'/');
}

QHash<QString, Relationship> relationships(const Package& package, const QString& relsPart, const QString& sourceFolder)
{
    QHash<QString, Relationship> rels;
    if (!package.has(relsPart))
        return rels;
    QXmlStreamReader xml(package.read(relsPart));
    while (advance(xml)) {
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;  // links to other files are never followed
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    Relationship{a.value(QLatin1String("Type")).toString(), resolve(sourceFolder, a.value(QLatin1String("Target")).toString())});
    }
    return rels;
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString relationshipId(const QXmlStreamAttributes& attributes)
{
    // r:id, whatever prefix the producer bound to the relationships namespace.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

QStringList sharedStrings(const Package& package, const QString& part, const Limits& limits)
{
    QStringList strings;
    if (part.isEmpty() || !package.has(part))
        return strings;
    QXmlStreamReader xml(package.read(part));
    QString current;
    bool inItem = false;
    while (advance(xml)) {
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr") {
                skipElement(xml);  // reading aids for East Asian text, not shown in the cell
            } else if (inItem && xml.name() == u"t") {
                appendElementText(xml, current);
            }
        } else if (xml.isEndElement() && xml.name() == u"si") {
            if (strings.size() >= limits.maxCells)
                throw Refused{ReadError::TooLarge, QStringLiteral("A lista de textos da planilha passa do limite de %1 textos.")
                                                       .arg(limits.maxCells)};
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// The number format of each cell style, by the style's index (a cell's "s").
QStringList cellFormats(const Package& package, const QString& part)
{
    QStringList codes;
    if (part.isEmpty() || !package.has(part))
        return codes;
    QXmlStreamReader xml(package.read(part));
    QHash<int, QString> own;
    bool inCellStyles = false;
    while (advance(xml)) {
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellStyles = false;
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            own.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellStyles = true;
        } else if (inCellStyles && xml.name() == u"xf") {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            const auto found = own.constFind(id);
            codes << (found != own.constEnd() ? *found : builtInFormat(id));
        }
    }
    return codes;
}

// A date written as a date (t="d"): the day number the spreadsheets count.
std::optional<double> dayNumber(const QString& iso)
{
    QDateTime when = QDateTime::fromString(iso.trimmed(), Qt::ISODate);
    if (!when.isValid()) {
        const QDate day = QDate::fromString(iso.trimmed(), Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        when = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    const QDate day = when.date();
    qint64 days = QDate(1899, 12, 30).daysTo(day);
    if (day < QDate(1900, 3, 1))
        ++days;  // the spreadsheets count a 29th of February 1900
    return double(days) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

struct Display
{
    QStringList formats;  // by cell style
    bool date1904 = false;
};

// "BC12" -> row 12, column 55; false for a reference that is not a cell's.
bool parseReference(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (c > 1 << 20)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

void readWorksheet(const Package& package, const QString& part, const QStringList& strings, const Display& display,
                   const Limits& limits, ReadOutcome& out)
{
    const QByteArray bytes = package.read(part);
    // Room for as many cells as the part can hold (each takes some 16 bytes of it at the least),
    // within the limit: never more than the part itself takes.
    out.sheet.reserve(std::min<qsizetype>(bytes.size() / 16, std::max(limits.maxCells, 0)), bytes.size() / 2);
    QXmlStreamReader xml(bytes);
    int row = 0;
    int column = 0;
    bool inData = false;
    // The texts of a cell, kept from cell to cell so that their room is taken once.
    QString value;
    QString inlineText;
    while (advance(xml)) {
        if (xml.isEndElement() && xml.name() == u"sheetData")
            inData = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"sheetData") {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Counted on without a number, but never past the limit: a row that wraps around
            // would take the cells after it below the first row, out of sight of the limit.
            row = ok && r > 0 ? r : std::min(row, limits.maxRows) + 1;
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;

        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        const QString format = display.formats.value(a.value(QLatin1String("s")).toInt());
        const QStringView ref = a.value(QLatin1String("r"));
        if (ref.isEmpty() || !parseReference(ref, row, column))
            ++column;
        if (row > limits.maxRows) {
            fail(out, ReadError::TooLarge, QStringLiteral("A planilha passa do limite de %1 linhas.").arg(limits.maxRows));
            return;
        }
        value.resize(0);
        inlineText.resize(0);
        bool hasValue = false;
        int depth = 1;
        while (depth > 0 && advance(xml)) {
            if (xml.isEndElement()) {
                --depth;
                continue;
            }
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value.resize(0);
                appendElementText(xml, value);
                hasValue = true;
            } else if (xml.name() == u"t") {
                appendElementText(xml, inlineText);
            } else if (xml.name() == u"rPh" || xml.name() == u"f" || xml.name() == u"extLst") {
                skipElement(xml);  // a formula is shown by the value saved with it
            } else {
                ++depth;  // <is>, <r>: their <t> count
            }
        }

        QString text;
        if (type == u"inlineStr") {
            text = formatText(inlineText, format);
        } else if (!hasValue) {
            text.clear();  // a formula never calculated, or a cell with a format only
        } else if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                refuse(QStringLiteral("a célula %1 aponta um texto que não existe.").arg(ref.toString()));
            text = formatText(strings[index], format);
        } else if (type == u"b") {
            text = value.trimmed() == u"1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
        } else if (type == u"d") {
            const std::optional<double> day = dayNumber(value);
            text = day && !isGeneralFormat(format) ? formatNumber(*day, format, false) : value;
        } else if (type == u"str") {
            text = formatText(value, format);
        } else if (type == u"e") {
            text = value;
        } else if (isGeneralFormat(format)) {
            text = numberText(value);  // an integer of any length keeps all its digits
        } else {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            text = ok ? formatNumber(number, format, display.date1904) : value;
        }
        // A shared string goes into the sheet once for all the cells that show it.
        if (!(type == u"s" ? addSharedCell(out, limits, row, column, text) : addCell(out, limits, row, column, text)))
            return;
    }
}

bool truth(QStringView v)
{
    return v == u"1" || v == u"true";
}

} // namespace

void readXlsx(const QString& path, const Limits& limits, ReadOutcome& out)
{
    try {
        const Package package(path, limits);
        QString workbook = QStringLiteral("xl/workbook.xml");
        for (const Relationship& rel : relationships(package, QStringLiteral("_rels/.rels"), QString()))
            if (rel.type.endsWith(u"/officeDocument"))
                workbook = rel.target;
        if (workbook.endsWith(u".bin", Qt::CaseInsensitive))
            refuse(QStringLiteral("pastas de trabalho binárias (.xlsb) não são lidas; salve a planilha como .xlsx."));
        const auto rels = relationships(package, relsOf(workbook), folderOf(workbook));

        QString firstWorksheet;
        Display display;
        {
            QXmlStreamReader xml(package.read(workbook));
            while (firstWorksheet.isEmpty() && advance(xml)) {
                if (xml.isStartElement() && xml.name() == u"workbookPr")
                    display.date1904 = truth(xml.attributes().value(QLatin1String("date1904")));
                if (!xml.isStartElement() || xml.name() != u"sheet")
                    continue;
                const auto rel = rels.constFind(relationshipId(xml.attributes()));
                if (rel != rels.constEnd() && rel->type.endsWith(u"/worksheet"))
                    firstWorksheet = rel->target;  // chart sheets and dialog sheets are passed over
            }
        }
        if (firstWorksheet.isEmpty() || !package.has(firstWorksheet)) {
            fail(out, ReadError::NoWorksheet, QStringLiteral("A pasta de trabalho não contém nenhuma planilha."));
            return;
        }
        QString stringsPart;
        QString stylesPart;
        for (const Relationship& rel : rels) {
            if (rel.type.endsWith(u"/sharedStrings"))
                stringsPart = rel.target;
            else if (rel.type.endsWith(u"/styles"))
                stylesPart = rel.target;
        }
        const QStringList strings = sharedStrings(package, stringsPart, limits);
        display.formats = cellFormats(package, stylesPart);
        readWorksheet(package, firstWorksheet, strings, display, limits, out);
    } catch (const Refused& refused) {
        fail(out, refused.error, refused.message);
    }
}

} // namespace platform::sheet::detail
