/*
 * Loads the promotional and logo page settings from the PARAM_PE data file into a BannerSettings.
 * ReadBannerPaths first resets everything to the defaults, with the local IMG base and the user
 * code it was given. It then lays the values of each object in the file's "CAD" array over them,
 * in order. A missing file or a document without that array counts as success with the defaults; a
 * file that cannot be opened or is not JSON returns a failure.
 */
#include "core/pages/BannerSettings.h"

#include "platform/os/Paths.h"
#include "platform/os/ProgramFolder.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace core {

namespace {

// A value of the file as text: strings as they are, numbers as written.
std::optional<QString> text(const nlohmann::json& value)
{
    // Booleans, null, arrays and objects give no value, so a key holding one of them is skipped.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<long long>());
    // Non-integer numbers keep their JSON spelling, so 1.5 becomes "1.5".
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return std::nullopt;
}

} // namespace

QString BannerSettings::localBase()
{
    return platform::os::ProgramFolder::path() + QStringLiteral("/IMG/");
}

platform::os::Status BannerSettings::ReadBannerPaths(const QString& userCodeOfConfig)
{
    *this = BannerSettings{};
    promoBase = localBase();
    userCode = userCodeOfConfig;
    // The "._json" name wins whenever both files exist.
    QString path = platform::os::Paths::resolve(u"receber\\tudo\\PARAM_PE._json");
    if (!QFile::exists(path))
        path = platform::os::Paths::resolve(u"receber\\tudo\\PARAM_PE.json");
    if (!QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::os::Status::failure(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    // With no callback and exceptions turned off, bad JSON gives a discarded value instead of
    // throwing.
    const nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (document.is_discarded())
        return platform::os::Status::failure(QStringLiteral("O arquivo %1 não é um JSON válido.").arg(path));
    if (!document.is_object() || !document.contains("CAD") || !document["CAD"].is_array())
        return {};
    // Each JSON key is paired with the field it overwrites.
    const std::pair<const char*, QString*> keys[] = {{"CPRMPE", &promoBase}, {"CPRM", &promoFolder}, {"CLOG", &logoFolder},
                                                     {"HTMLP", &promoPage}, {"HTMLL", &logoPage}};
    for (const auto& object : document["CAD"]) {
        if (!object.is_object())
            continue;
        for (const auto& [key, target] : keys) {
            if (!object.contains(key))
                continue;
            // An empty or non-scalar value leaves the field as it is, so a later object changes
            // only the keys it actually fills.
            if (const auto value = text(object[key]); value && !value->isEmpty())
                *target = *value;
        }
        // "USU" is taken even when it is empty or non-scalar: {"USU": true} sets an empty user
        // code and still marks it as coming from the file.
        if (object.contains("USU")) {
            userCode = text(object["USU"]).value_or(QString());
            userCodeFromFile = true;
        }
    }
    return {};
}

} // namespace core
