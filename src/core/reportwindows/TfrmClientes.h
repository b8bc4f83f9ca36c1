/*
 * Declares the customer picker dialog, which keeps references to the connection and session it
 * queries. It holds the chosen customers in a ClientSelection, with a one-time load flag and one
 * typed search per grid column. It also holds the child widgets it creates, which Qt parenting
 * keeps alive. Besides being wired to the widgets, the click handlers are public, and accessors
 * expose each control.
 */
#pragma once

#include "core/reports/ClientSelection.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// The customer picker of the titles report ("Escolher Cliente"): all customers or a selection
// of those that have titles, and whether only overdue titles are listed.
class TfrmClientes : public QDialog
{
    Q_OBJECT
public:
    TfrmClientes(platform::db::Connection& db, platform::db::Transaction& sessao, const QColor& colour, bool lightFonts,
                 QWidget* parent = nullptr);

    // The selection ("123;4567;"), empty for all customers.
    QString selection() const { return m_selection.selection(); }
    bool onlyOverdue() const;

    QRadioButton* chkSelect() const { return m_chkSelect; }
    QRadioButton* chkTodos() const { return m_chkTodos; }
    QCheckBox* chkVencidos() const { return m_chkVencidos; }
    QPushButton* btnGerar() const { return m_btnGerar; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QPushButton* btnRem() const { return m_btnRem; }
    QPushButton* btnLim() const { return m_btnLim; }
    QTableWidget* dbgClientes() const { return m_dbgClientes; }
    QListWidget* lstClientes() const { return m_lstClientes; }
    QLabel* lblProcura() const { return m_lblProcura; }

    // These are reached from the buttons, and also by double clicks and Enter in the grid and the
    // list.
    void btnAddClick();
    void btnRemClick();
    void btnLimClick();
    void btnGerarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPickerControlsEnabled(bool selecting);
    void pegaClientes();
    void search(const QString& text, int column);
    void refreshList();

    // Held by reference: the dialog must not outlive the connection and session it was given.
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    ClientSelection m_selection;
    // Set after the first grid load and never cleared.
    bool m_loaded = false;
    // Typed prefixes, one per column; they are cleared on show, on a column change and on Enter in
    // the grid.
    QString m_nameSearch;
    QString m_codeSearch;

    QRadioButton* m_chkSelect;
    QRadioButton* m_chkTodos;
    QCheckBox* m_chkVencidos;
    QPushButton* m_btnGerar;
    QPushButton* m_btnAdd;
    QPushButton* m_btnRem;
    QPushButton* m_btnLim;
    QTableWidget* m_dbgClientes;
    QListWidget* m_lstClientes;
    QLabel* m_lblProcura;
};

} // namespace core
