#pragma once

#include "orders/kits/KitPurchase.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orders::kits {

// The kit purchase dialog: the kits on offer with the quantity to buy (the only cell that can
// be typed in), the products of the kit under the cursor, "Confirmar" and "Sair\Cancelar". Its
// rules, reads and writes are KitPurchase's; the dialog shows them.
class TFrmListKits : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmListKits(KitPurchase& rules, QWidget* parent = nullptr);

    QTableWidget* DbgLstKits() const { return m_kits; }
    QTableWidget* dbgPrdKit() const { return m_products; }
    QLabel* lblDescKit() const { return m_lblDescKit; }
    QPushButton* btnConfCompra() const { return m_btnConfCompra; }
    QPushButton* btnCancela() const { return m_btnCancela; }

    // The quantity typed into a kit's row, as the cell editor would post it.
    void typeQuantity(int row, int quantity);
    // The products of the kit in this row.
    void showKit(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Esc and the title bar leave as "Sair\Cancelar" does, asking first.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillKits();
    void refreshKitRow(int row);
    int quantityColumn() const;
    void confirmClicked();
    void cancelClicked();

    KitPurchase& m_rules;
    QList<GridColumn> m_kitColumns;
    QList<GridColumn> m_productColumns;
    QList<KitProduct> m_current;
    int m_currentRow = -1;
    bool m_filling = false;
    QTableWidget* m_kits = nullptr;
    QTableWidget* m_products = nullptr;
    QLabel* m_panCabLstKit = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_lblDescKit = nullptr;
    QWidget* m_panBtnCancel = nullptr;
    QPushButton* m_btnConfCompra = nullptr;
    QPushButton* m_btnCancela = nullptr;
};

// ShowKitList: the kit dialog, as wide as the order window less 5 pixels, shown modally; exec
// stands in for showing it (tests answer it). Returns when it closed.
void ShowKitList(QWidget* orderWindow, KitPurchase& rules, const std::function<int(TFrmListKits&)>& exec = {});

} // namespace orders::kits
