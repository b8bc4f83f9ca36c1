#pragma once

// What the load's mark of a folder says, as one text a test compares: "none", "in progress", or
// the data files it names (sorted, space-separated) for a complete mark with its load name.

#include "shared/LoadMark.h"

#include <QString>

namespace testing_support {

inline QString loadMarkState(const QString& folder)
{
    const std::optional<shared::LoadMark> mark = shared::ReadLoadMark(folder);
    if (!mark)
        return QStringLiteral("none");
    if (mark->inProgress)
        return QStringLiteral("in progress");
    QStringList names = mark->dataFiles;
    names.sort(Qt::CaseInsensitive);
    return (mark->id.isEmpty() ? QStringLiteral("(no load name) ") : QString()) + names.join(QLatin1Char(' '));
}

} // namespace testing_support
