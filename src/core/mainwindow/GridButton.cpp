/*
 * Paints a grid button in two passes. First the style draws the frame and menu arrow with text and
 * icon removed from the option. Then the glyph and a word-wrapped caption are drawn by hand inside
 * the button's sub-control area.
 */
#include "core/mainwindow/GridButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace core {

GridButton::GridButton(QWidget* parent) : QToolButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setIconSize(QSize(24, 24));
}

QSize GridButton::sizeHint() const
{
    return {80, 30};
}

QSize GridButton::minimumSizeHint() const
{
    return {20, 20};
}

void GridButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The frame and the menu arrow as the style draws them; glyph and caption drawn below.
    const QString caption = option.text;
    const QIcon glyph = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    // Inset by 3 pixels on each side. With a menu button popup, the style's SC_ToolButton area
    // leaves out the arrow part.
    QRect area = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this).adjusted(3, 3, -3, -3);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // The glyph is drawn only when the area is taller than the icon plus one text line. For
    // example, a 24-pixel icon with a 16-pixel line needs more than 40 pixels, otherwise only the
    // caption is shown.
    if (!glyph.isNull() && area.height() > iconSize().height() + fontMetrics().height()) {
        const QRect glyphRect(area.center().x() - iconSize().width() / 2, area.top(), iconSize().width(), iconSize().height());
        glyph.paint(&painter, glyphRect, Qt::AlignCenter, mode);
        area.setTop(glyphRect.bottom() + 2);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // Trimming drops the leading blanks of the window's captions so they do not shift the
    // centring; "&" is shown as a mnemonic underline.
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption.trimmed());
}

} // namespace core
