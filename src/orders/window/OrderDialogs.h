#pragma once

#include "orders/CustomerSearch.h"
#include "orders/Installments.h"
#include "orders/OrderSession.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace orders {

// The dimming mask over the order window while it is busy: a child of the window that covers
// it whole, takes no input for the controls below and paints the desktop colour at alpha 180.
class TfrmMascaraTransp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMascaraTransp(QWidget* window);
    // Laid over the window's whole area again (it may have been resized meanwhile).
    void cover();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The invoice remark (F8): "Gravar" stores the trimmed text, cut to 60 characters.
class Tfrmobservacao : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmobservacao(QWidget* parent = nullptr);
    QLineEdit* edtOBSNFE() const { return m_edtOBSNFE; }
    QLineEdit* edtONSENT() const { return m_edtONSENT; }

private:
    QLineEdit* m_edtOBSNFE;
    QLineEdit* m_edtONSENT;
};

// The shortcut keys (F1); Enter closes it.
class TfrmAjuda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAjuda(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The customer search (Ctrl+F in the customer lookup). chosen() names the customer picked.
class TFrmPesquisa : public QDialog
{
    Q_OBJECT
public:
    TFrmPesquisa(CustomerSearch& search, QWidget* parent = nullptr);
    QLineEdit* edtPesq() const { return m_edtPesq; }
    QTableWidget* dbgListaPesq() const { return m_grid; }
    QRadioButton* rbtTp2() const { return m_rbtTp2; }
    // Places the dialog under the field, as wide as it.
    void placeUnder(QWidget* field);

signals:
    void chosen(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CustomerSearch::Kind kind() const;
    void fill(const QList<CustomerSearch::Row>& rows);
    void choose();

    CustomerSearch& m_search;
    QRadioButton* m_rbtTp1;
    QRadioButton* m_rbtTp2;
    QLineEdit* m_edtPesq;
    QTableWidget* m_grid;
};

// The result dialog of the spreadsheet import: a message, and with choices the radio group
// "O que deseja fazer?", whose pick (0..2) is returned; -1 without choices.
int ShowResultDialog(QWidget* parent, const QString& message, const QString& caption, bool warning, bool withChoices);

// The instalments of each product line side by side.
void ShowLineInstallmentsDialog(QWidget* parent, const QList<LineInstallments>& lines);

// The documents alert with its grid; returns whether the user switched it off for this run.
bool ShowDocumentsAlert(QWidget* parent, const QString& message, const QList<OrderSession::AlertRow>& rows,
                        bool lightFont);

} // namespace orders
