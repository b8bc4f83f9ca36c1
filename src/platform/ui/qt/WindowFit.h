#pragma once

class QTableView;
class QWidget;

namespace platform::ui {

// Every shown column of `view` as wide as its title and the widest value in view, so that
// neither is cut to "..." and no room is lost. The column `stretch`, when given, then takes the width the others
// leave (at least `stretchMinimum` pixels, and its title): a long text column, whose whole text
// its hint shows, gives way so that the last columns stay in view. Run it again when the rows or
// the view's width change.
void fitColumns(QTableView* view, int stretch = -1, int stretchMinimum = 0);

// fitColumns again whenever the grid's rows, values or width change (a scroll bar that comes
// with more rows narrows it), for the grid's whole life.
void keepColumnsFitted(QTableView* view, int stretch = -1, int stretchMinimum = 0);

// A window at least as wide as a window manager's title bar needs to show its whole caption
// beside the bar's buttons.
void keepCaptionWhole(QWidget* window);

} // namespace platform::ui
