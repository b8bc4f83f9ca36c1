#pragma once

#include <QColor>

#include <cstdint>

namespace core {

// A Windows colour value (red + green x 256 + blue x 65536, as core::colorFromText gives it) as a
// QColor for the widgets.
QColor toQColor(std::int32_t windowsColor);

} // namespace core
