#pragma once

#include <QDialog>

class QLineEdit;

namespace exchange {

// The access dialog of a new installation: the user types the code the distributor's support
// gave; OK stores it as the user line of `tessora.ini` and closes.
class Tfrmconfigini : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmconfigini(QWidget* parent = nullptr);

    // The code typed, in upper case.
    QString code() const;
    QLineEdit* Edit1() const { return m_edit1; }

    // Shows the dialog modally and returns the code typed (empty when none).
    static QString ask();

public slots:
    void Button1Click();

private:
    QLineEdit* m_edit1 = nullptr;
};

} // namespace exchange
