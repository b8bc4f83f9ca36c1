#pragma once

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

} // namespace shared
