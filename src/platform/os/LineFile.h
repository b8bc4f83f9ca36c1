#pragma once

#include "platform/os/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace platform::os {

// Line files: single-byte Windows-1252 text, one value a line, lines ended by CR LF, always
// rewritten whole. Reading also takes files written with bare LF (or bare CR) line ends.
class LineFile
{
public:
    static Result<QStringList> read(const QString& path);
    // Every line, the last one too, is followed by CR LF; the file is replaced atomically.
    static Status write(const QString& path, const QStringList& lines);

    // The same conversions on bytes in memory.
    static QStringList parse(QByteArrayView bytes);
    static QByteArray serialize(const QStringList& lines);
};

} // namespace platform::os
