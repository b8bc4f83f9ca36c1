/*
 * Stores log lines, passes status text to a listener when one is set, and writes the lines to a
 * file on save.
 */
#include "updater/UpdateLog.h"

#include "platform/os/LineFile.h"

namespace updater {

void UpdateLog::status(const QString& text) const
{
    if (m_statusListener)
        m_statusListener(text);
}

platform::os::Status UpdateLog::save(const QString& path) const
{
    return platform::os::LineFile::write(path, m_lines);
}

} // namespace updater
