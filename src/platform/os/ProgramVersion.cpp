#include "platform/os/ProgramVersion.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>

// The marker is the only place the prefix is spelled, so a reader scanning this very file
// finds the marker and not a separate copy of the prefix. Its name is given to the linker by
// tessora_embed_version, so every program file carries it.
extern "C" {
extern const char tessora_version_marker[];
[[gnu::used]] const char tessora_version_marker[] = "TESSORA-VERSION:" TESSORA_PROGRAM_VERSION;
}

namespace platform::os {

namespace {

const char* const Marker = tessora_version_marker;
constexpr qsizetype PrefixLength = 16;

// "a.b.c.d": four groups of decimal digits.
bool isVersion(QByteArrayView text)
{
    int groups = 1;
    bool digitSeen = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == '.' && digitSeen) {
            ++groups;
            digitSeen = false;
        } else {
            return false;
        }
    }
    return groups == 4 && digitSeen;
}

} // namespace

QString ProgramVersion::own()
{
    return QString::fromLatin1(Marker + PrefixLength);
}

std::optional<QString> ProgramVersion::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const char* begin = reinterpret_cast<const char*>(mapped);
    const char* end = begin + file.size();
    const std::boyer_moore_horspool_searcher searcher(Marker, Marker + PrefixLength);
    for (const char* at = std::search(begin, end, searcher); at != end;
         at = std::search(at + 1, end, searcher)) {
        const char* value = at + PrefixLength;
        const char* stop = std::find(value, end, '\0');
        constexpr qsizetype MaxLength = 4 * 10 + 3;
        if (stop != end && stop - value <= MaxLength && isVersion(QByteArrayView(value, stop - value)))
            return QString::fromLatin1(value, stop - value);
    }
    return std::nullopt;
}

} // namespace platform::os
