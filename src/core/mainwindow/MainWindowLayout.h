#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The sizes of the main window's top bar, kept proportional to the window at every resize.
// They grow from the designed height of the bar, never from the current one, so resizing twice
// does not compound.
struct TopBarSizes
{
    int panel1Height = 0;
    int gridPanel2Width = 0;
    int panel2Width = 0;

    static constexpr int DesignedPanel1Height = 96;
    static TopBarSizes forWidth(int designedPanel1Height, int panel1Width);
};

// The button glyphs: picture file of each button, read from the program folder's Icons folder
// when it exists, otherwise from the current folder.
struct ButtonGlyph
{
    QString button;
    QString file;

    static const QList<ButtonGlyph>& all();
    // The path a glyph is read from, or empty when its file is not there.
    static QString pathOf(const QString& file);
};

} // namespace core
