#pragma once

#include "platform/os/Result.h"

#include <QFileDevice>
#include <QString>

#include <optional>

namespace platform::os {

// Copies a file over `target` so that the target holds either its old content or the whole
// copy (through ReplacingFile: a link at the target is replaced, not followed). The copy gets `permissions`, or else the source's mode. On failure the target
// stays as it was.
Status copyFileReplacing(const QString& source, const QString& target,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Moves a file onto `target`, replacing it in one step; across file systems it is copied as
// above and the source deleted once the copy is in place. On failure the source stays.
Status moveFileReplacing(const QString& source, const QString& target);

} // namespace platform::os
