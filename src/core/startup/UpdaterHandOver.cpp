/*
 * Decides whether a received package calls for the updater and starts it: packageWaiting() tests
 * the trigger paths, and start() resolves the updater's program file and hands it to the caller's
 * starter.
 */
#include "core/startup/UpdaterHandOver.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"

namespace core {

using platform::os::Paths;
using platform::os::Status;

const QStringList& UpdaterHandOver::triggers()
{
    static const QStringList list{
        QStringLiteral("receber\\pedido\\versaoatu._zip"),
        QStringLiteral("receber\\pedido\\cargaJSON._zip"),
    };
    return list;
}

bool UpdaterHandOver::packageWaiting()
{
    for (const QString& trigger : triggers()) {
        if (Paths::exists(trigger))
            return true;
    }
    return false;
}

Status UpdaterHandOver::start(const QString& programPath, const Starter& starter)
{
    const QString updater = Paths::resolve(platform::os::ProgramFiles::Sorvanel);
    // The caller's starter does the launching; its Status comes back unchanged, holding the error
    // text when the updater could not be started.
    return starter(updater, {programPath}, platform::os::ProgramFolder::path());
}

QString UpdaterHandOver::failureMessage(const QString& error)
{
    return QStringLiteral("Não foi possível iniciar o atualizador:\r%1\rO Tessora será iniciado normalmente.")
        .arg(error);
}

} // namespace core
