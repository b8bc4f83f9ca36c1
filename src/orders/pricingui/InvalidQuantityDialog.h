#pragma once

#include "orders/pricing/QuantityRules.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orders::pricing {

// ShowInvalidQuantity's dialog: the product, why its quantity was refused and the quantity
// typed, white, 600 x 210, with the information icon on the left and one OK button.
class InvalidQuantityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InvalidQuantityDialog(const InvalidQuantity& refusal, QWidget* parent = nullptr);

    QLabel* productLabel() const { return m_product; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* typedLabel() const { return m_typed; }
    QPushButton* okButton() const { return m_ok; }

    // Shows it modally, centred on `mainWindow`.
    static void present(const InvalidQuantity& refusal, QWidget* mainWindow);

private:
    QLabel* m_product = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_typed = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace orders::pricing
