#pragma once

#include "core/cipher/PriceCipher.h"

#include <QString>

namespace testing_support {

// The price cipher as the program builds it from a settings file; throws with the reason where
// the file does not make one, so that the test using it fails saying why.
core::PriceCipher priceCipherFromSettings(const QString& settingsFile);
// The same from the shipped deploy/settings.conf.
core::PriceCipher shippedPriceCipher();

} // namespace testing_support
