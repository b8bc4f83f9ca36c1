#pragma once

#include "orders/manager/OrderManager.h"
#include "platform/os/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orders {

// The order manager's return viewer, apart from its widgets: which page is an order's billing
// return (RETORNOS\ + `ARQUIVO`), what of it is shown (the whole page, or the block of one
// order) and whether printing has a return to print.
class ReturnView
{
public:
    static constexpr QStringView SelectReturnMessage = u"Favor selecionar um retorno!";
    static constexpr QStringView SelectReturnCaption = u"Informação!";

    // What the viewer is to show: the page's text and the folder its addresses lead into.
    struct Shown
    {
        QString html;
        QString folder;
    };

    // `Button4Click`: the order's whole return page. Nothing when the order has none (a blank
    // `ARQUIVO`, a missing file); a failure when the file is there but cannot be read. Once a
    // whole page has been given, printing has a return to print.
    platform::os::Result<std::optional<Shown>> wholeReturnPage(const OrderListRow& row);
    // `Button3Click`: the order's block of its return page (the whole page when the page does
    // not name the order). Printing is not unlocked by it.
    platform::os::Result<std::optional<Shown>> returnBlockOfOrder(const OrderListRow& row) const;

    // The return-shown flag: set by the first whole page, never cleared.
    bool returnShown() const { return m_returnShown; }

    // The number the return page knows the order by: its number in the other order program
    // when it has one, else its key; either as stored.
    static QString orderNumber(const OrderListRow& row);
    // The lines from the first that opens the order's block ("<pedidos fatura" and
    // " numero='" + number + "' cli") to the first at or after it that closes a block
    // ("</pedidos>"), joined again; from the first line without an opening, to the last without
    // a closing.
    static QString orderBlock(const QStringList& lines, const QString& number);
    // The page's text: in the character set its markup declares, else in the system's code page.
    static QString decode(const QByteArray& bytes);

private:
    static platform::os::Result<std::optional<Shown>> readPage(const OrderListRow& row);

    bool m_returnShown = false;
};

} // namespace orders
