/*
 * Lays out one engine message, the input parameters or output columns of a statement, in an
 * aligned buffer and converts each field between that raw form and a Value. build copies the
 * metadata's column descriptions and offsets and sizes the buffer; read decodes a field by its SQL
 * type; write encodes a value, converting it to the column's form when its type doesn't already
 * match, and sets the null indicator. Blobs are read or created segment by segment in the
 * attachment and transaction of a BlobContext, and text travels as UTF-8.
 */
#include "platform/db/MessageBuffer.h"

#include "platform/db/FbApi.h"

#include <cstring>

namespace platform::db::fb {

using platform::os::Decimal;
using platform::os::Rounding;

namespace {

constexpr std::int64_t julianDayOfIscEpoch = 2400001; // 17 Nov 1858, day 0 of ISC_DATE
// Largest piece read or written per blob segment call; it also sizes readBlob's stack buffer.
constexpr unsigned maxSegment = 32768;

ISC_DATE encodeDate(const QDate& d)
{
    // Day numbers count from the ISC epoch: the epoch's own Julian day gives 0 and the next day 1.
    return static_cast<ISC_DATE>(d.toJulianDay() - julianDayOfIscEpoch);
}

QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(d + julianDayOfIscEpoch);
}

ISC_TIME encodeTime(const QTime& t)
{
    // ISC_TIME counts ten-thousandths of a second, so milliseconds are multiplied by 10:
    // 00:00:01.5 is 1500 ms, stored as 15000.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

QTime decodeTime(ISC_TIME t)
{
    // Dividing by 10 drops precision finer than a millisecond.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

DbError truncation()
{
    // Carries the engine's codes and SQLCODE for truncation, so callers test the same codes
    // whether the engine or this layer caught it.
    return DbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                  "string right truncation"),
                   {gds::arithmeticException, gds::stringTruncation}, -802);
}

// UTF-8 of `text` written to `out` (which holds at least 3 bytes per UTF-16 unit); returns
// the byte count.
std::size_t encodeUtf8(QStringView text, unsigned char* out)
{
    unsigned char* p = out;
    const qsizetype n = text.size();
    // A single UTF-16 unit gives at most 3 bytes and a surrogate pair 4 bytes for 2 units, which
    // is where the 3-bytes-per-unit bound comes from.
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
            continue;
        }
        // A valid pair becomes one code point written as four bytes; a lone surrogate becomes
        // U+FFFD, so the output stays well-formed UTF-8.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        // Below 0x800 two bytes, below 0x10000 three, else four; 'é' (0xE9) gives C3 A9.
        if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<std::size_t>(p - out);
}

template<typename T>
T load(const unsigned char* p)
{
    T v;
    // memcpy reads the value whatever the alignment of its offset.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template<typename T>
void store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

QByteArray readBlob(const ISC_QUAD& id, const BlobContext& blobs)
{
    ISC_QUAD blobId = id;
    // Opened in the caller's transaction; the id is copied because openBlob takes a non-const
    // pointer.
    FbRef<Firebird::IBlob> blob(blobs.attachment->openBlob(&blobs.status, blobs.transaction, &blobId, 0, nullptr));
    QByteArray content;
    unsigned char chunk[maxSegment];
    for (;;) {
        unsigned got = 0;
        // A segment longer than the chunk comes back over several calls; RESULT_NO_DATA ends the
        // loop.
        const int result = blob->getSegment(&blobs.status, sizeof chunk, chunk, &got);
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        content.append(reinterpret_cast<const char*>(chunk), got);
    }
    blob->close(&blobs.status);
    // A successful close released the blob, so the holder must not release it again.
    blob.disown();
    return content;
}

ISC_QUAD writeBlob(const QByteArray& content, const BlobContext& blobs)
{
    ISC_QUAD id{};
    FbRef<Firebird::IBlob> blob(blobs.attachment->createBlob(&blobs.status, blobs.transaction, &id, 0, nullptr));
    for (qsizetype done = 0; done < content.size();) {
        // Written in pieces of at most maxSegment bytes: 70000 bytes go as 32768, 32768 and 4464;
        // empty content writes no segment.
        const unsigned n = static_cast<unsigned>(qMin<qsizetype>(maxSegment, content.size() - done));
        blob->putSegment(&blobs.status, n, content.constData() + done);
        done += n;
    }
    blob->close(&blobs.status);
    blob.disown();
    return id;
}

} // namespace

MessageBuffer::~MessageBuffer()
{
    clear();
}

void MessageBuffer::clear()
{
    m_metadata.reset();
    m_columns.clear();
    m_offsets.clear();
    m_nullOffsets.clear();
    m_buffer.clear();
}

void MessageBuffer::build(EngineStatus& status, Firebird::IMessageMetadata* metadata, bool forInput)
{
    // Rebuilding drops the old metadata and buffer first.
    clear();
    const unsigned n = metadata->getCount(&status);

    bool hasChar = false;
    // Only input messages are searched for CHAR parameters.
    for (unsigned i = 0; i < n && forInput; ++i)
        hasChar = hasChar || metadata->getType(&status, i) == SQL_TEXT;
    // CHAR parameters are rebuilt as VARCHAR so text is written with its own length rather than
    // padded; write has no SQL_TEXT case and relies on this.
    if (hasChar) {
        const FbRef<Firebird::IMetadataBuilder> builder(metadata->getBuilder(&status));
        for (unsigned i = 0; i < n; ++i) {
            if (metadata->getType(&status, i) == SQL_TEXT)
                builder->setType(&status, i, SQL_VARYING);
        }
        m_metadata.reset(builder->getMetadata(&status));
    } else {
        // The caller's metadata is shared, so addRef gives m_metadata a reference of its own to
        // release.
        metadata->addRef();
        m_metadata.reset(metadata);
    }

    m_columns.resize(n);
    m_offsets.resize(n);
    m_nullOffsets.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo& c = m_columns[i];
        // Descriptions come from the rebuilt metadata, so CHAR inputs appear as SQL_VARYING.
        c.name = QString::fromUtf8(m_metadata->getAlias(&status, i));
        c.relation = QString::fromUtf8(m_metadata->getRelation(&status, i));
        c.sqlType = m_metadata->getType(&status, i);
        c.scale = m_metadata->getScale(&status, i);
        c.length = m_metadata->getLength(&status, i);
        c.subType = m_metadata->getSubType(&status, i);
        c.charSet = m_metadata->getCharSet(&status, i);
        c.nullable = m_metadata->isNullable(&status, i);
        c.kind = columnKindOf(c.sqlType, c.scale, c.subType, c.charSet);
        m_offsets[i] = m_metadata->getOffset(&status, i);
        m_nullOffsets[i] = m_metadata->getNullOffset(&status, i);
    }
    const unsigned length = m_metadata->getMessageLength(&status);
    // Counted in max_align_t units, rounded up with one spare, so the buffer's start suits any
    // field type; length 20 with 16-byte units gives 3 units.
    m_buffer.assign((length + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1, std::max_align_t{});
}

bool MessageBuffer::isNull(std::size_t i) const
{
    // The null indicator is a short; any non-zero value means null.
    return load<short>(at(m_nullOffsets[i])) != 0;
}

Value MessageBuffer::read(std::size_t i, const BlobContext& blobs) const
{
    if (isNull(i))
        return {};
    const ColumnInfo& c = m_columns[i];
    const unsigned char* p = at(m_offsets[i]);
    switch (c.sqlType) {
    case SQL_TEXT: {
        // Octets come back as the raw bytes, padding included.
        if (c.kind == ColumnKind::Octets)
            return QByteArray(reinterpret_cast<const char*>(p), c.length);
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), c.length);
        // UTF8 pads a CHAR(n) with blanks up to 4n bytes; the column holds n characters.
        const qsizetype chars = static_cast<qsizetype>(c.charLength());
        if (s.size() > chars)
            s.truncate(chars);
        return s;
    }
    case SQL_VARYING: {
        const auto len = load<std::uint16_t>(p);
        if (c.kind == ColumnKind::Octets)
            return QByteArray(reinterpret_cast<const char*>(p + 2), len);
        return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const std::int64_t raw = c.sqlType == SQL_SHORT ? load<std::int16_t>(p)
                               : c.sqlType == SQL_LONG  ? load<std::int32_t>(p)
                                                        : load<std::int64_t>(p);
        // A non-negative scale returns the integer as is; a negative scale is the count of decimal
        // places: raw 12345 with scale -2 is 123.45.
        if (c.scale >= 0)
            return raw;
        return Decimal::fromScaled(raw, -c.scale);
    }
    case SQL_FLOAT:
        return static_cast<double>(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        // The last decoded timestamp is cached, so rows repeating the same value reuse one
        // QDateTime instead of building it again.
        if (!m_lastDateTime.isValid() || ts.timestamp_date != m_lastStamp.timestamp_date
            || ts.timestamp_time != m_lastStamp.timestamp_time) {
            m_lastDateTime = QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
            m_lastStamp = ts;
        }
        return m_lastDateTime;
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(p) != 0;
    case SQL_BLOB: {
        const QByteArray content = readBlob(load<ISC_QUAD>(p), blobs);
        // Text blobs decode as UTF-8; other blobs stay bytes.
        if (c.kind == ColumnKind::TextBlob)
            return QString::fromUtf8(content);
        return content;
    }
    default:
        throw layerError(QStringLiteral("Unsupported column type %1 of %2").arg(c.sqlType).arg(c.name));
    }
}

void MessageBuffer::writeText(std::size_t i, const QString& text)
{
    const ColumnInfo& c = m_columns[i];
    unsigned char* p = at(m_offsets[i]);
    std::size_t len = 0;
    // When even 3 bytes per character fits, UTF-8 goes straight into the field; otherwise the real
    // byte length is checked first. With length 40, 13 characters go direct, while 20 ASCII
    // characters take the second path and fit.
    if (static_cast<std::size_t>(text.size()) * 3 <= c.length) {
        len = encodeUtf8(text, p + 2);
    } else {
        const QByteArray utf8 = text.toUtf8();
        if (static_cast<std::size_t>(utf8.size()) > c.length)
            throw truncation();
        len = static_cast<std::size_t>(utf8.size());
        std::memcpy(p + 2, utf8.constData(), len);
    }
    // The two-byte prefix holds the byte length, not the character count.
    store<std::uint16_t>(p, static_cast<std::uint16_t>(len));
}

void MessageBuffer::write(std::size_t i, const Value& value, const BlobContext& blobs)
{
    const ColumnInfo& c = m_columns[i];
    // Null sets the indicator to -1 and leaves the data bytes untouched.
    if (std::holds_alternative<std::monostate>(value)) {
        store<short>(at(m_nullOffsets[i]), -1);
        return;
    }
    // The common cases straight from the value; everything else through its column form.
    const Value* v = &value;
    Value converted;
    // A value already of the column's own type skips convert::toColumn: an int64 for an Integer
    // column is stored as it is, while a QString for it is converted first.
    const bool direct = (c.kind == ColumnKind::Text && (std::holds_alternative<QString>(value) || std::holds_alternative<QByteArray>(value)))
                     || (c.kind == ColumnKind::Integer && std::holds_alternative<std::int64_t>(value))
                     || (c.kind == ColumnKind::Scaled && std::holds_alternative<Decimal>(value))
                     || (c.kind == ColumnKind::Timestamp && std::holds_alternative<QDateTime>(value))
                     || (c.kind == ColumnKind::Date && std::holds_alternative<QDate>(value))
                     || (c.kind == ColumnKind::Double && std::holds_alternative<double>(value));
    if (!direct) {
        converted = convert::toColumn(value, c);
        v = &converted;
        // A conversion may yield null, which is then written as null.
        if (std::holds_alternative<std::monostate>(converted)) {
            store<short>(at(m_nullOffsets[i]), -1);
            return;
        }
    }

    unsigned char* p = at(m_offsets[i]);
    switch (c.sqlType) {
    case SQL_VARYING:
        if (c.kind == ColumnKind::Octets || std::holds_alternative<QByteArray>(*v)) {
            // Octets as they are; bytes given to a text column are its UTF-8 text.
            const QByteArray& bytes = std::get<QByteArray>(*v);
            // The length is checked in bytes against the column's length.
            if (static_cast<unsigned>(bytes.size()) > c.length)
                throw truncation();
            store<std::uint16_t>(p, static_cast<std::uint16_t>(bytes.size()));
            std::memcpy(p + 2, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        } else {
            writeText(i, std::get<QString>(*v));
        }
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        std::int64_t raw = 0;
        if (c.kind == ColumnKind::Scaled) {
            // Rounded half away from zero to the column's places, so 1.005 at scale -2 gives raw
            // 101; an empty result is reported as out of range.
            const auto scaled = std::get<Decimal>(*v).rescaled(-c.scale, Rounding::HalfAwayFromZero);
            if (!scaled)
                throw layerError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                                "numeric value is out of range"),
                                 gds::arithmeticException, -802);
            raw = scaled->raw();
        } else {
            raw = std::get<std::int64_t>(*v);
        }
        // The range depends on storage width: raw 40000 fails for a SQL_SHORT column even when its
        // scale makes it 400.00.
        const std::int64_t limit = c.sqlType == SQL_SHORT ? 32767 : c.sqlType == SQL_LONG ? 2147483647 : INT64_MAX;
        if (raw > limit || raw < -limit - 1)
            throw layerError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                            "numeric value is out of range"),
                             gds::arithmeticException, -802);
        if (c.sqlType == SQL_SHORT)
            store<std::int16_t>(p, static_cast<std::int16_t>(raw));
        else if (c.sqlType == SQL_LONG)
            store<std::int32_t>(p, static_cast<std::int32_t>(raw));
        else
            store<std::int64_t>(p, raw);
        break;
    }
    case SQL_FLOAT:
        // Narrowed to float, which keeps fewer digits than the double given.
        store<float>(p, static_cast<float>(std::get<double>(*v)));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store<double>(p, std::get<double>(*v));
        break;
    case SQL_TYPE_DATE:
        store<ISC_DATE>(p, encodeDate(std::get<QDate>(*v)));
        break;
    case SQL_TYPE_TIME:
        store<ISC_TIME>(p, encodeTime(std::get<QTime>(*v)));
        break;
    case SQL_TIMESTAMP: {
        const QDateTime& dt = std::get<QDateTime>(*v);
        ISC_TIMESTAMP ts;
        // Date and time are taken as the QDateTime holds them; no time zone conversion is applied.
        ts.timestamp_date = encodeDate(dt.date());
        ts.timestamp_time = encodeTime(dt.time());
        store<ISC_TIMESTAMP>(p, ts);
        break;
    }
    case SQL_BOOLEAN:
        store<FB_BOOLEAN>(p, std::get<bool>(*v) ? FB_TRUE : FB_FALSE);
        break;
    case SQL_BLOB: {
        const QByteArray content = c.kind == ColumnKind::TextBlob ? std::get<QString>(*v).toUtf8()
                                                                  : std::get<QByteArray>(*v);
        // The blob is created before the statement runs, in the same transaction, and the field
        // holds only its id.
        store<ISC_QUAD>(p, writeBlob(content, blobs));
        break;
    }
    default:
        throw layerError(QStringLiteral("Unsupported parameter type %1").arg(c.sqlType));
    }
    // The indicator is cleared only after the field was written, so a throw above leaves it as it
    // was.
    store<short>(at(m_nullOffsets[i]), 0);
}

} // namespace platform::db::fb
