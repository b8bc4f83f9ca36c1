#include "orders/productsui/QuantityDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace orders {

QWidget* QuantityDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setMaxLength(6);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), editor));
    return editor;
}

void QuantityDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(QString::number(index.data(Qt::EditRole).toInt()));
    line->selectAll();
}

void QuantityDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    model->setData(index, text.isEmpty() ? QStringLiteral("0") : text, Qt::EditRole);
}

} // namespace orders
