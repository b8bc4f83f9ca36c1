#include "core/mainwindow/WindowColour.h"

namespace core {

// The low byte is red, the next is green and the third is blue; the top byte is dropped.
QColor toQColor(std::int32_t windowsColor)
{
    return QColor(windowsColor & 0xFF, (windowsColor >> 8) & 0xFF, (windowsColor >> 16) & 0xFF);
}

} // namespace core
