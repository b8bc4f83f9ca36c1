#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTableView;

namespace orders {

// "Selecionar colunas": the columns a grid offers, each ticked while it is shown, listed by their
// titles or, with "[Exibir com nome real]", by their fields' names. "&OK" keeps the choice when
// at least one column stays ticked; otherwise it says so and the dialog stays open.
class ColumnChooser : public QDialog
{
    Q_OBJECT
public:
    struct Column
    {
        int index = -1; // the grid's column
        QString title;
        QString field;
        bool shown = true;
    };
    explicit ColumnChooser(QList<Column> columns, QWidget* parent = nullptr);

    // The columns as ticked.
    QList<Column> chosen() const;

    QListWidget* list() const { return m_list; }
    QCheckBox* realNames() const { return m_realNames; }
    QPushButton* ok() const { return m_ok; }

private:
    void showNames();
    void okClicked();

    QList<Column> m_columns;
    QListWidget* m_list;
    QCheckBox* m_realNames;
    QPushButton* m_ok;
};

// Gives a grid its title arrow: the corner above the row numbers shows an arrow, and a click on
// it opens the column chooser over the columns `offered` gives (the grid's columns the window
// lets the user show or hide), then shows and hides them as chosen.
void installTitleArrow(QTableView* grid, std::function<QList<ColumnChooser::Column>()> offered);

} // namespace orders
