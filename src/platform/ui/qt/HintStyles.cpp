#include "platform/ui/qt/HintStyles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QToolTip>

namespace platform::ui {

namespace {

// The info background and a window caption band's colour as the order takers' system draws them.
const QColor infoBackground(0xFF, 0xFF, 0xE1);
const QColor captionBand(0xB9, 0xD1, 0xEA);

HintStyle& current()
{
    static HintStyle style = HintStyle::Info;
    return style;
}

void apply(HintStyle style)
{
    QFont type = QApplication::font();
    type.setItalic(true);
    type.setBold(style == HintStyle::Info);
    QToolTip::setFont(type);
    QPalette colours = QToolTip::palette();
    colours.setColor(QPalette::ToolTipBase, style == HintStyle::Info ? infoBackground : captionBand);
    colours.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(colours);
    // A hint on screen is reused for the next one: it takes the new look at once.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel")) {
            top->setFont(type);
            top->setPalette(colours);
        }
    current() = style;
}

// Chooses the look of each hint as it is asked for: a hint asked for over an item view's cells
// is the cell's own (its full text), any other one the widget's or its window's.
class HintStyleFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* view = widget ? qobject_cast<QAbstractItemView*>(widget->parentWidget()) : nullptr;
            const HintStyle style = view && view->viewport() == widget ? HintStyle::Caption : HintStyle::Info;
            if (style != current())
                apply(style);
        }
        return false;
    }
};

} // namespace

void installHintStyles()
{
    static HintStyleFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HintStyleFilter(qApp);
    qApp->installEventFilter(filter);
    apply(HintStyle::Info);
}

HintStyle currentHintStyle()
{
    return current();
}

} // namespace platform::ui
