#pragma once

#include <QList>
#include <QString>

namespace orders {

// The order manager's button pictures: each button with the picture file it shows when the
// installation has it (read from the program folder's Icons folder when there is one).
struct ManagerButtonPicture
{
    const char* button;
    const char* file;
};
const QList<ManagerButtonPicture>& managerButtonPictures();

// A double click on the splitter between the order grid and the return viewer: the grid's new
// height. A collapsed grid (1 pixel) takes the viewer's height back; a grid whose splitter lies
// in the lower half of the area below the top panel, with the viewer open, takes the viewer's
// height too (the viewer closes); any other grid collapses to 1 pixel.
// splitterTop is the splitter's position in the window.
int toggledGridHeight(int gridHeight, int viewerHeight, int splitterTop, int windowHeight, int topPanelHeight);

} // namespace orders
