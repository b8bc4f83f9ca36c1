#pragma once

#include "orders/products/SupplierList.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QLineEdit;
class QTableView;

namespace orders {

// The rows of the supplier list for the dialog's grid.
class SupplierListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SupplierListModel(SupplierList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), m_list(list) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_list.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }

private:
    SupplierList& m_list;
};

// The supplier search ("Pesquisa Fornecedores"): lists the suppliers for the order's header,
// narrows them as the user types, and hands the chosen supplier's name back.
class TFrmPesquisaForn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPesquisaForn(QWidget* parent = nullptr);

    SupplierList& list() { return m_list; }
    // Fills the list; before the dialog is shown.
    void LoadSuppliers(platform::db::Connection& db, platform::db::Transaction& sessao, int customer, int branch,
                       int condition, int term);
    void setRows(std::vector<SupplierRow> rows);
    // The "Pesquisa:" label in white (FONTE_CLARA_RODAPE other than "N").
    void setLightCaption(bool light);

    // The chosen supplier's name, once the dialog ended with OK.
    const QString& chosen() const { return m_chosen; }

    QLineEdit* edConsulta() const { return m_edit; }
    QTableView* dbgForn() const { return m_grid; }

    void FilterSuppliers(const QString& text);
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void titleClicked(int column);

    SupplierList m_list;
    SupplierListModel m_model{m_list};
    QLabel* m_label;
    QLineEdit* m_edit;
    QTableView* m_grid;
    QString m_chosen;
    bool m_descending = false;
};

// ShowSupplierSearch: a fresh dialog, modal; the chosen name, or nothing when not confirmed.
std::optional<QString> ShowSupplierSearch(QWidget* parent, platform::db::Connection& db, platform::db::Transaction& sessao,
                                          int customer, int branch, int condition, int term, bool lightCaption);

} // namespace orders
