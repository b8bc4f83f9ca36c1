#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace updater {

// What the updater tells: the lines of its log, in the order of its steps, and the status text
// of its window.
class UpdateLog
{
public:
    using StatusListener = std::function<void(const QString&)>;

    void add(const QString& line) { m_lines << line; }
    const QStringList& lines() const { return m_lines; }

    void setStatusListener(StatusListener listener) { m_statusListener = std::move(listener); }
    void status(const QString& text) const;

    // The log as a line file, replacing the previous one.
    platform::os::Status save(const QString& path) const;

private:
    QStringList m_lines;
    StatusListener m_statusListener;
};

} // namespace updater
