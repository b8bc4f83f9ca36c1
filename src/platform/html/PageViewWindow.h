#pragma once

class QWidget;

namespace platform::html {

// A window whose web views come after it shows: the views draw into texture-based children, and
// a window decides whether it composes such children when its native window is made. One that
// learns it later is given a new native window, and what the window manager sent to the first
// one meanwhile (a close, an activation) is lost. Called before the window shows, this gives it a
// texture-based child of its own, never shown, so that its native window is made right the
// first time. Off screen (no display: tests, tools) nothing is done: no window manager talks to
// the window, and such a child cannot be composed there.
void prepareForLaterPageViews(QWidget& window);

} // namespace platform::html
