#pragma once

#include <QByteArray>

namespace testing_support {

// A received table file with the first value of `key` (a text) replaced by `value`, as a server
// would send an odd row; false when the file holds no such text value.
inline bool replaceFirstText(QByteArray& json, const QByteArray& key, const QByteArray& value)
{
    const qsizetype at = json.indexOf('"' + key + '"');
    if (at < 0)
        return false;
    const qsizetype colon = json.indexOf(':', at);
    const qsizetype start = colon < 0 ? -1 : json.indexOf('"', colon);
    const qsizetype end = start < 0 ? -1 : json.indexOf('"', start + 1);
    if (end < 0)
        return false;
    json.replace(start + 1, end - start - 1, value);
    return true;
}

} // namespace testing_support
