/*
 * Drives shared::readFilePackage over arbitrary bytes held in memory, with a sink that checks each
 * callback. The sink checks that entries never nest, that data arrives only inside an entry and
 * that every end matches a begin. It also checks each accepted name: within the length cap, and
 * every part non-empty, not "." or "..", and free of slashes, backslashes, colons and control
 * characters. A FilePackageError is swallowed, while a failed check aborts.
 */
#include "FilePackageFuzzEntry.h"

#include "shared/FilePackageError.h"
#include "shared/FilePackageReader.h"
#include "shared/PackageEntryName.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        // Aborting, rather than throwing, keeps the reader from catching the failure and makes the
        // fuzzer record it as a crash.
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

class CheckingSink : public shared::FilePackageSink
{
public:
    bool beginEntry(const QByteArray& rawName) override
    {
        require(!m_inEntry, "entry begun inside another");
        require(rawName.size() <= shared::maxPackageEntryNameLength, "name over the cap");
        const std::optional<QStringList> parts = shared::packageEntryPath(rawName);
        // A name that packageEntryPath refuses is declined here, and the sink stays outside any
        // entry.
        if (!parts)
            return false;
        require(!parts->isEmpty(), "no parts");
        for (const QString& part : *parts) {
            require(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."), "part climbs");
            for (const QChar c : part)
                require(c != u'/' && c != u'\\' && c != u':' && c.category() != QChar::Other_Control, "bad character");
        }
        m_inEntry = true;
        return true;
    }
    void writeEntryData(const char*, qsizetype length) override
    {
        // Every data chunk must fall inside an entry and hold at least one byte.
        require(m_inEntry && length > 0, "data outside an entry");
    }
    void endEntry() override
    {
        require(m_inEntry, "end without begin");
        m_inEntry = false;
    }

private:
    bool m_inEntry = false;
};

} // namespace

void fuzzFilePackage(const std::uint8_t* data, std::size_t size)
{
    // fromRawData wraps the fuzzer's bytes without copying them, so data must outlive bytes and
    // buffer.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CheckingSink sink;
    try {
        // Any exception other than FilePackageError propagates out of this function.
        shared::readFilePackage(buffer, sink);
    } catch (const shared::FilePackageError&) {
        // A damaged package is an expected outcome.
    }
}
