#pragma once

#include "platform/os/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orders {

class OrderSession;

// One instalment as SP_PARCELAS gives it.
struct InstallmentRow
{
    int number = 0;
    QString days;
    platform::os::Money value;
};

// "1º 30  Dias R$   100,00": the number, "º ", the days padded with blanks to the longest days
// text of the list, " Dias R$" and the value "###,##0.00" right-aligned in 9 characters (a
// longer value is written whole).
QStringList formatInstallmentLines(const QList<InstallmentRow>& rows);

// The instalments of a product line, for the per-line dialog.
struct LineInstallments
{
    int line = 0;
    QString name;
    QStringList lines;
};

// Fetches the instalments of the order from the schema file's procedures.
class Installments
{
public:
    explicit Installments(OrderSession& session) : m_session(session) {}
    // The whole order, for the footer list.
    QStringList wholeOrder();
    // One list per product line of the order; only lines 1 and 2 are listed.
    QList<LineInstallments> perLine();

private:
    QList<InstallmentRow> fetch(bool withLine, int line);

    OrderSession& m_session;
};

} // namespace orders
