#pragma once

// Small helpers the order window's files share (only they include this).

#include "orders/OrderSession.h"
#include "core/directives/TDiretivas.h"

#include <QLabel>
#include <QString>

namespace orders::window_parts {

constexpr HeaderRow AllRows[] = {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term,
                                 HeaderRow::Term2};

inline int indexOf(HeaderRow row)
{
    return static_cast<int>(row);
}

using core::isSOrO;

inline QLabel* plainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Texts of the load and of the server are shown as they are, never as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace orders::window_parts
