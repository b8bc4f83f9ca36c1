#pragma once

#include <QHash>
#include <QSet>

class QString;
class QTableView;
class QWidget;

namespace platform::ui {

// Every shown column of `view` as wide as its title and the widest value in view, so that
// neither is cut to "..." and no room is lost. The column `stretch`, when given, then takes the width the others
// leave (at least `stretchMinimum` pixels, and its title): a long text column, whose whole text
// its hint shows, gives way so that the last columns stay in view. When the others leave it
// less than `stretchMinimum`, the column `giveWay` (another long text, whole in its hint) gives
// up what is missing, down to its title's width. Run it again when the rows or the view's
// width change.
void fitColumns(QTableView* view, int stretch = -1, int stretchMinimum = 0, int giveWay = -1);

// fitColumns again whenever the grid's rows, values or width change (a scroll bar that comes
// with more rows narrows it), for the grid's whole life.
void keepColumnsFitted(QTableView* view, int stretch = -1, int stretchMinimum = 0, int giveWay = -1);

// A grid's columns at the widths its window was designed with, for the grid's whole life: a
// column of `exact` keeps its designed width (a name cut there shows whole in its hint); any
// other designed column is at least its designed width and as wide as its title and values; a
// column without a designed width is as wide as its title and values. When the columns are
// wider than the view, the column `giveWay` (a name) gives up what is missing, down to its title.
void keepDesignedWidths(QTableView* view, const QHash<int, int>& designed, const QSet<int>& exact, int giveWay = -1);

// The width a window manager's title bar needs to show `caption` whole beside the bar's buttons.
int captionWidth(const QString& caption);

// A window at least as wide as a window manager's title bar needs to show its whole caption
// beside the bar's buttons.
void keepCaptionWhole(QWidget* window);

} // namespace platform::ui
