/*
 * Reads the user fields from PARAM_PE and formats the main window's caption from them and the
 * program version. readUser's result, whether filled, all empty or missing, goes to text, and
 * dottedVersion supplies text's first argument.
 */
#include "core/startsteps/MainCaption.h"

#include "core/database/Database.h"
#include "core/routines/TStr.h"
#include "platform/os/ProgramVersion.h"

#include <exception>

namespace core {

std::optional<MainCaption::User> MainCaption::readUser(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    try {
        const auto dataSet = CreateIBDataSet(db, sessao);
        dataSet->setSelectSql(QStringLiteral("SELECT * FROM PARAM_PE"));
        // Any std::exception thrown while the data set is created, opened or read turns into
        // nullopt, so the caption shows only the version.
        dataSet->open();
        User user;
        // Only the first row is read. An empty table gives a User of empty strings, so the caption
        // keeps its arrows with blank parts.
        if (!dataSet->isEmpty()) {
            user.USUARIO = dataSet->fieldByName(QStringLiteral("USUARIO")).asString();
            user.NOME_USUARIO = dataSet->fieldByName(QStringLiteral("NOME_USUARIO")).asString();
            user.NM_DISTRIB = dataSet->fieldByName(QStringLiteral("NM_DISTRIB")).asString();
        }
        return user;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString MainCaption::text(const QString& dottedVersion, const std::optional<User>& user)
{
    if (!user)
        return TStr::formatTemplate(QStringLiteral("Tessora - Versão {0}"), {dottedVersion});
    return TStr::formatTemplate(QStringLiteral("Tessora - Versão {0}  ->  {1}  ->  Usuário: {2} - {3}"),
                                {dottedVersion, user->NM_DISTRIB, user->USUARIO, user->NOME_USUARIO});
}

QString MainCaption::dottedVersion()
{
    return platform::os::ProgramVersion::own() + u'.';
}

} // namespace core
