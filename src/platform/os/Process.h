#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

class QObject;

namespace platform::os {

// Starting other programs. A program always receives an argument list; nothing passes through
// a shell, so no argument can change what runs.

// Runs `program` and waits for its end in a local event loop without a time limit. While it
// runs, `window` (a QWidget, reached through its "enabled" property so this layer needs no
// widgets) is disabled: it takes no input but keeps repainting. The program's output goes to
// ours and its input is empty. Returns the exit code, or an error when the program could not
// be started or did not end normally.
Result<int> runProcessAndWait(const QString& program, const QStringList& arguments,
                              QObject* window = nullptr, const QString& workingFolder = QString());

// How a program run to its end ended: a caller that must tell "it never ran" from "it ran and
// was ended half-way" (killed, crashed) asks for this.
struct ProcessEnd
{
    enum class Kind { NotStarted, Crashed, Exited };
    Kind kind = Kind::NotStarted;
    int exitCode = 0;
    QString error; // why it did not start, or how it ended; empty when it exited
};
ProcessEnd runProcessToEnd(const QString& program, const QStringList& arguments, QObject* window = nullptr,
                           const QString& workingFolder = QString());

// Starts `program` and lets it run on its own, also after we end (hand-overs between the
// programs). Returns its process id.
Result<qint64> startProcessDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder = QString());

} // namespace platform::os
