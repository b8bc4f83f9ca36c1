#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace core {

// The hand-over to the updater at start: when a version or load package waits in
// receber\pedido, the updater unpacks it and starts Tessora again, so Tessora must not touch the
// folder first.
class UpdaterHandOver
{
public:
    // Starts a program without waiting for it: program file, arguments, working folder.
    using Starter = std::function<platform::os::Status(const QString&, const QStringList&, const QString&)>;

    // The packages that call for the updater, relative to the program folder, in the order tested.
    static const QStringList& triggers();
    static bool packageWaiting();

    // Starts the updater of the program folder with `programPath` (Tessora's own program file) as
    // its only argument, in the program folder. An error text when it could not be started.
    static platform::os::Status start(const QString& programPath, const Starter& starter);

    // What the user is told when the updater could not be started; Tessora then starts normally.
    static QString failureMessage(const QString& error);
};

} // namespace core
