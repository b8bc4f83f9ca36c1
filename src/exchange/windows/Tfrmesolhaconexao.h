#pragma once

#include "exchange/connect/ConnectWorkflow.h"

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QPushButton;

namespace exchange {

// The request dialog: what the exchange is for (send the orders, ask for a load, ask for the
// returns of a date).
class Tfrmesolhaconexao : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmesolhaconexao(QWidget* parent = nullptr);

    // Shows the dialog with `preselected` chosen until it is cancelled or OK is pressed with a
    // chosen item.
    RequestChoice ask(int preselected);

    QButtonGroup* TEscolha() const { return m_escolha; }
    QDateEdit* dtp1() const { return m_dtp1; }
    QPushButton* btnok() const { return m_btnok; }

private:
    void btnokClick();

    QButtonGroup* m_escolha = nullptr;
    QDateEdit* m_dtp1 = nullptr;
    QPushButton* m_btnok = nullptr;
};

} // namespace exchange
