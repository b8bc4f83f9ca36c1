#pragma once

// The engine's message buffers (input parameters, output rows) for the classes of this layer.

#include "platform/db/FbRef.h"
#include "platform/db/Value.h"

#include <firebird/Interface.h>

#include <vector>

namespace platform::db::fb {

class EngineStatus;

// What reading or writing a blob needs.
struct BlobContext
{
    Firebird::IAttachment* attachment;
    Firebird::ITransaction* transaction;
    EngineStatus& status;
};

class MessageBuffer
{
public:
    MessageBuffer() = default;
    ~MessageBuffer();
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

    // Lays the buffer out after the metadata. For input, CHAR parameters are sent as VARCHAR so
    // that short values need no padding.
    void build(EngineStatus& status, Firebird::IMessageMetadata* metadata, bool forInput);
    void clear();

    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    unsigned char* data() { return m_buffer.empty() ? nullptr : reinterpret_cast<unsigned char*>(m_buffer.data()); }
    std::size_t count() const { return m_columns.size(); }
    const std::vector<ColumnInfo>& columns() const { return m_columns; }

    bool isNull(std::size_t i) const;
    Value read(std::size_t i, const BlobContext& blobs) const;
    void write(std::size_t i, const Value& value, const BlobContext& blobs);

private:
    unsigned char* at(unsigned offset) { return data() + offset; }
    const unsigned char* at(unsigned offset) const
    {
        return reinterpret_cast<const unsigned char*>(m_buffer.data()) + offset;
    }
    void writeText(std::size_t i, const QString& text);

    FbRef<Firebird::IMessageMetadata> m_metadata;
    std::vector<ColumnInfo> m_columns;
    std::vector<unsigned> m_offsets;
    std::vector<unsigned> m_nullOffsets;
    std::vector<std::max_align_t> m_buffer;
    // The last timestamp read and its date-time: making a local date-time asks the time zone
    // each time, and the rows of a list often share one stamp (the items of one import).
    mutable ISC_TIMESTAMP m_lastStamp{};
    mutable QDateTime m_lastDateTime;
};

} // namespace platform::db::fb
