#include "tools/demoload/DemoImport.h"

#include "core/cipher/PriceCipher.h"
#include "core/mainwindow/CrashMarker.h"
#include "core/mainwindow/MainWindowCreation.h"
#include "exchange/config/ConfigRow.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "tools/demoload/DemoLoad.h"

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
    platform::os::Settings settings(platform::os::Paths::resolve(u"settings.conf"));
    auto tables = core::PriceCipherTables::fromSettings(settings);
    if (!tables)
        return Status::failure(tables.error());
    const core::PriceCipher cipher(std::move(tables).value());

    DemoLoadWriter writer(*mapping, DemoLoadSize::scaled(scale));
    writer.setCipher(&cipher, DemoLoadWriter::defaultEncipheredTables());
    if (const Status written = writer.write(platform::os::Paths::resolve(u"receber\\tudo")); !written)
        return written;

    Status outcome;
    {
        core::MainWindowCreation creation;
        if (!creation.run())
            return Status::failure(QStringLiteral("the database could not be opened"));
        core::Database& d = creation.database();
        const auto report = exchange::JsonDataImport(d.db(), d.Sessao()).run();
        for (const auto& table : report.tables)
            if (!table.imported)
                outcome = Status::failure(table.table + QStringLiteral(": ") + table.error);
        platform::db::Statement cpt(d.db(), d.Sessao(), QStringLiteral("SELECT CPT FROM PARAM_PE"));
        cpt.execute();
        const QString cptText = cpt.eof() ? QString() : cpt.field(0).asString();
        cpt.close();
        exchange::PriceColumnDecoder decoder(d.db(), d.Sessao(), cipher);
        if (const auto decoded = decoder.decipherTmpPriceColumns(cptText); !decoded && outcome)
            outcome = Status::failure(decoded.error());
        // The installation belongs to the demo load's user, so that no access dialog asks for it.
        platform::db::Statement user(d.db(), d.Sessao(), QStringLiteral("SELECT USUARIO FROM PARAM_PE"));
        user.execute();
        const QString userCode = user.eof() ? QString() : user.field(0).asString();
        user.close();
        exchange::ConfigRow(d.db(), d.Sessao()).insertIfMissing(userCode);
        d.Sessao().commitRetaining();
    }
    core::CrashMarker::clear();
    return outcome;
}

} // namespace tools
