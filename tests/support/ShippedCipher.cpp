/*
 * Builds the price cipher from a settings file as the program does, turning a table-loading error
 * into an exception that names the file and the reason. shippedPriceCipher points it at the deploy
 * copy in the source tree.
 */
#include "support/ShippedCipher.h"

#include "core/cipher/PriceCipherTables.h"
#include "platform/os/Settings.h"

#include <stdexcept>
#include <utility>

namespace testing_support {

core::PriceCipher priceCipherFromSettings(const QString& settingsFile)
{
    const platform::os::Settings settings(settingsFile);
    auto tables = core::PriceCipherTables::fromSettings(settings);
    if (!tables.ok())
        throw std::runtime_error("price cipher from " + settingsFile.toStdString() + ": " + tables.error().toStdString());
    return core::PriceCipher(std::move(tables).value());
}

core::PriceCipher shippedPriceCipher()
{
    return priceCipherFromSettings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
}

} // namespace testing_support
