#pragma once

#include <QStyledItemDelegate>

namespace orders {

// The editor of the quantity column: a line of up to six digits (what QTDE holds). The value
// goes to the model when the edit is committed (Enter or Esc, leaving the cell), and the
// model's setData applies the row's rules.
class QuantityDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // A key was released in the open editor of `row`: `text` is what the cell holds now (the
    // grid's key-up, which prices the row for it before the value is posted).
    void typing(int row, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orders
