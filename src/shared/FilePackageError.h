#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <stdexcept>

namespace shared {

// A file package that cannot be written or read: its message is meant for the user.
class FilePackageError : public std::runtime_error
{
public:
    explicit FilePackageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A failed step of replacing `target` (platform::os::ReplacingFile) as the package's error.
inline void throwUnlessWritten(const platform::os::Status& status, const QString& target)
{
    if (!status)
        throw FilePackageError(QStringLiteral("Não foi possível gravar %1: %2").arg(target, status.error()));
}

} // namespace shared
