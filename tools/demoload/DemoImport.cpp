#include "tools/demoload/DemoImport.h"

#include "core/cipher/PriceCipher.h"
#include "core/startsteps/CrashMarker.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/config/ConfigRow.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "platform/db/Statement.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "tools/demoload/DemoLoad.h"

#include <QFile>

namespace tools {

using platform::os::Status;

platform::os::Status importDemoLoad(const QString& programFolder, double scale)
{
    // The folder the caller worked in comes back afterwards.
    struct Restore
    {
        QString previous = platform::os::ProgramFolder::path();
        ~Restore() { platform::os::ProgramFolder::setOverride(previous); }
    } restore;
    platform::os::ProgramFolder::setOverride(programFolder);

    const auto mapping = exchange::LoadMapping::read(platform::os::Paths::resolve(u"CONF.json"));
    if (!mapping)
        return Status::failure(mapping.error());
    // Readable by its user only, as an installation keeps it (the start warns otherwise).
    QFile::setPermissions(platform::os::Paths::resolve(u"settings.conf"), QFile::ReadOwner | QFile::WriteOwner);
    platform::os::Settings settings(platform::os::Paths::resolve(u"settings.conf"));
    auto tables = core::PriceCipherTables::fromSettings(settings);
    if (!tables)
        return Status::failure(tables.error());
    const core::PriceCipher cipher(std::move(tables).value());

    DemoLoadWriter writer(*mapping, DemoLoadSize::scaled(scale));
    writer.setCipher(&cipher, DemoLoadWriter::defaultEncipheredTables());
    if (const Status written = writer.write(platform::os::Paths::resolve(u"receber\\tudo")); !written)
        return written;
    // The load counts as produced now and current for a day, as the server dates the loads it
    // sends; after that the order buttons report it stale.
    if (const Status written = writeLoadAgeFile(platform::os::Paths::resolve(u"receber\\tudo\\paramusu.ini"),
                                                platform::os::Clock::now(), DemoLoadValidityHours);
        !written)
        return written;

    Status outcome;
    {
        core::MainWindowCreation creation;
        if (!creation.run())
            return Status::failure(QStringLiteral("the database could not be opened"));
        core::Database& d = creation.database();
        // The load arrives as it would from the server and goes through the program's load
        // routine: import, directives, decoding of the enciphered prices.
        core::TConfigCon config;
        bool firstRunCheck = false;
        exchange::LoadRoutine routine({d.db(), d.Sessao(), config, firstRunCheck, creation.directives(),
                                       creation.priceCipher() ? &*creation.priceCipher() : nullptr},
                                      {});
        outcome = routine.run();
        // The installation belongs to the demo load's user, so that no access dialog asks for it.
        platform::db::Statement user(d.db(), d.Sessao(), QStringLiteral("SELECT USUARIO FROM PARAM_PE"));
        user.execute();
        const QString userCode = user.eof() ? QString() : user.field(0).asString();
        user.close();
        firstRunCheck = true;
        core::ConfigRow(d.db(), d.Sessao()).EnsureConfigRow(config, true, firstRunCheck, [&userCode] { return userCode; });
    }
    core::CrashMarker::clear();
    return outcome;
}

} // namespace tools
