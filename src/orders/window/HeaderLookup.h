#pragma once

#include "orders/OrderSession.h"

#include <QComboBox>
#include <QElapsedTimer>

#include <optional>

class QStandardItemModel;
class QTableView;

namespace orders {

// One lookup of the order header: a list with several columns that drops down under the field,
// whose rows carry the keys of the header list. The user's pick is reported by chosen(); the
// window sets the current key without signals.
class HeaderLookup : public QComboBox
{
    Q_OBJECT
public:
    HeaderLookup(HeaderRow row, QWidget* parent = nullptr);
    HeaderRow row() const { return m_row; }

    // Titles of the columns, the rows' texts and keys; textColumn is the column the field shows.
    void setRows(const QStringList& titles, const QList<QStringList>& rows, const QList<int>& keys, int textColumn);
    void setCurrentKey(const std::optional<int>& key);
    std::optional<int> currentKey() const;
    void showPopup() override;

protected:
    // Typing into the closed customer list picks the first customer whose name begins with
    // what was typed (letters typed in a quick run add up), as a pick from the list does.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void chosen(int key);

private:
    HeaderRow m_row;
    QStandardItemModel* m_model;
    QTableView* m_view;
    int m_textColumn = 0;
    QString m_typed;
    QElapsedTimer m_lastTyped;
};

} // namespace orders
