#pragma once

#include <QString>

namespace core {

// MakePriceCipherKey: `length` symbols drawn uniformly from `symbols` (which must not be empty)
// by a generator seeded once per thread from the operating system, so that keys made in quick
// succession still differ.
QString makePriceCipherKey(int length, const QString& symbols);

} // namespace core
