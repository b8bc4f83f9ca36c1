#include "orders/productsui/QuantityDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orders {

QWidget* QuantityDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setMaxLength(6);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), editor));
    editor->setProperty("row", index.row());
    return editor;
}

void QuantityDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    // The row's values change while its quantity is typed (its tier): what is typed stays.
    if (line->isModified())
        return;
    line->setText(QString::number(index.data(Qt::EditRole).toInt()));
    line->selectAll();
}

void QuantityDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    model->setData(index, text.isEmpty() ? QStringLiteral("0") : text, Qt::EditRole);
}

bool QuantityDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Esc leaves the quantity as Enter does: what was typed is kept, and the closing checks it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && qobject_cast<QLineEdit*>(watched)) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, static_cast<QKeyEvent*>(event)->modifiers());
        QStyledItemDelegate::eventFilter(watched, &enter);
        return true;
    }
    // The delegate's own handling first: a key that closes the editor posts before this runs.
    const bool handled = QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease)
        if (auto* line = qobject_cast<QLineEdit*>(watched); line && line->isVisible())
            emit typing(line->property("row").toInt(), line->text());
    return handled;
}

} // namespace orders
