#pragma once

#include "platform/os/Money.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace core {

// The value cut (toward zero) to whole cents when flag is 1; any other flag leaves it as it is.
platform::os::Money truncateToCents(int flag, platform::os::Money value);

// The first value when flag is set, else the second.
QVariant chooseVariant(bool flag, const QVariant& first, const QVariant& second);

// A colour written "RRGGBB" in hexadecimal (any "#" and "$" in it are dropped) as a Windows
// colour value, red + green x 256 + blue x 65536. An empty text or one that is not six hex
// digits gives the default 12639424 (red 192, green 220, blue 192).
constexpr std::int32_t DefaultTextColor = 12639424;
std::int32_t colorFromText(const QString& text);

QString stripLeadingZeros(const QString& text);

// True when value is a whole multiple of divisor (0 is a multiple of everything). A divisor of
// 0 throws std::domain_error.
bool isMultipleOf(std::int64_t value, std::int64_t divisor);

// True when the text is not empty and holds only the digits 0 to 9.
bool isAllDigits(const QString& text);

// The code of a list item "code - name": the text before the first "-", trimmed; empty
// without a "-".
QString extractCodeBeforeHyphen(const QString& text);

} // namespace core
