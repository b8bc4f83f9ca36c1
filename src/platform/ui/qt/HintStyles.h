#pragma once

namespace platform::ui {

// The two looks of the program's hints (tool tips). Info, every hint but a cell's: bold italic
// type on the info background. Caption, a cell's full text shown over a grid: italic type on the
// colour of a window caption's band. Both in the info text colour.
enum class HintStyle { Info, Caption };

// From now on every hint of the application takes its look from where it shows: a hint of an
// item view's cell the caption look, any other the info look. The first call installs it for the
// rest of the program's run; later calls do nothing.
void installHintStyles();

// The look the hint being shown, or the last one, took.
HintStyle currentHintStyle();

} // namespace platform::ui
