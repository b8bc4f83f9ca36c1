#pragma once

#include <QStringList>

class QLabel;
class QTableView;

// What a window cuts of its own texts, for the tests that look at a window at the order takers'
// screen size. Each entry names the text; an empty list means everything shows whole.
namespace testing_support {

// The titles and the cells in view of the grid's shown columns that are wider than their column,
// and the shown columns that end beyond the grid's visible width.
QStringList cutGridTexts(const QTableView* view);
// Each line of the label that does not fit its width, or the lines beyond its height.
QStringList cutLabelText(const QLabel* label);

} // namespace testing_support
