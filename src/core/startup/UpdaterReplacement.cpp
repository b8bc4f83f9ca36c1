#include "core/startup/UpdaterReplacement.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"

#include <QFile>
#include <QSaveFile>

namespace core {

using platform::os::Paths;
using platform::os::Status;
namespace ProgramFiles = platform::os::ProgramFiles;

const QStringList& UpdaterReplacement::sources()
{
    static const QStringList list{
        ProgramFiles::PromoUpdater.toString(),
        QStringLiteral("Receber\\pedido\\") + ProgramFiles::ReceivedUpdater.toString(),
        QStringLiteral("Receber\\tudo\\") + ProgramFiles::ReceivedUpdater.toString(),
    };
    return list;
}

Status UpdaterReplacement::installCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    const auto runnable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
    if (!out.setPermissions(runnable))
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    if (!out.commit())
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    return {};
}

QStringList UpdaterReplacement::run()
{
    QStringList failures;
    const QString target = Paths::resolve(ProgramFiles::Sorvanel);
    for (const QString& relative : sources()) {
        if (!Paths::exists(relative))
            continue;
        const QString source = Paths::resolve(relative);
        if (const Status copied = installCopy(source, target); !copied) {
            failures << copied.error();
            continue;
        }
        if (!QFile::remove(source))
            failures << QStringLiteral("%1: não foi possível apagar").arg(source);
    }
    return failures;
}

} // namespace core
