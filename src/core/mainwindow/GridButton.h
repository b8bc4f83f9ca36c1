#pragma once

#include <QToolButton>

namespace core {

// A button of the main window's grid: it fills its cell and wraps its caption over as many lines
// as the cell needs, with the glyph above, so that long captions stay readable on small screens.
class GridButton : public QToolButton
{
    Q_OBJECT
public:
    explicit GridButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace core
