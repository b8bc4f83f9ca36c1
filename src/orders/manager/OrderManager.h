#pragma once

#include <functional>

#include "orders/transmission/OrderTransmission.h"
#include "platform/os/Clock.h"
#include "platform/os/Money.h"
#include "platform/os/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace core {
struct PathConfig;
} // namespace core

namespace orders {

// A row of the order list (`SP_CONSULTA_PEDIDO`).
struct OrderListRow
{
    TransmitRow order;
    QString RAZAO, NMPZ, NMPZ2, DESTINO, ARQUIVO, PEDORIGINA;
    QString ARQRETORNO; // the return page archived for the order under RETORNOS
    platform::os::Money PRECO_TOTAL, TOTAL_SEM_ST;
    int position = 0; // the row's place in the list as the procedure gave it

    bool billed() const { return order.FATURADO.trimmed() == u"S"; }
    // The name under RETORNOS of the order's return page (its shortage list named after it): the
    // page its exchange archived; for a return applied without one, the document its line named.
    QString returnPage() const { return ARQRETORNO.trimmed().isEmpty() ? ARQUIVO : ARQRETORNO; }
    bool marked() const { return order.ENVIADO == u"1"; }
};

// The order manager's rules: the list by billing state, the steps each showing runs (stale
// marks cleared, old orders purged) and the deletion of marked orders.
class OrderManager
{
public:
    OrderManager(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& windowDirectives);

    // `P_FAT`: "T" all, "S" billed, "N" not billed.
    QVector<OrderListRow> list(const QString& fat = QStringLiteral("T"));

    // The cipher item prices are enciphered with (none: only orders without plain or enciphered
    // prices to convert can be shown when `CPT` is not "NULL").
    void setPriceCipher(const core::PriceCipher* cipher) { m_cipher = cipher; }

    // The showing steps: with enciphered prices (`CPT` not "NULL") the plain item prices are
    // enciphered and the working copy brought up to date (convertPlainPrices); billed orders lose a stored
    // mark; with `DEL_PED_10DIAS` "S" the orders created more than `LIMITEDIASDELPED` days ago
    // (10 when it is below 1; an order without a creation date is never purged) are deleted.
    // Returns how many were purged. A conversion that fails throws before the marks and the
    // purge, leaving everything as it was.
    int FormShow(const QDateTime& now = platform::os::Clock::now());

    // With `CPT` not "NULL": the items still holding plain prices get them enciphered (the
    // canonical number text) and 0 in PRECO and DESCONTO, and TMP_PEDIDO_ITEM is brought up to
    // date with the deciphered values (only the orders whose copy is stale: the item writers keep
    // it current). One step: after a failure nothing of it stays, and
    // the error is thrown. Returns the number of items converted.
    int convertPlainPrices();

    // The delete routine: the orders with their items, kits and order rows in one transaction;
    // after the commit their return pages and shortage lists (regular files directly in
    // RETORNOS) that no order left still names. Their working copy goes with them. Nothing is deleted when one of them fails.
    platform::os::Status deleteOrders(const QStringList& keys);

    // `cxbExcluirPedidoClick` in its interactive form: asks, deletes the marked rows (and the
    // pending order file), reports. True when the list is to be read again from its first row
    // (orders deleted, or the question declined, which drops the marks); false when nothing was
    // asked (an empty list, nothing marked) and the list stays on its row. `readListAgain` runs
    // once the orders are gone and before the count is told, so that the message never stands
    // over a list that still shows them.
    bool deleteOrders(const QVector<OrderListRow>& rows, core::PathConfig& paths,
                               const std::function<void()>& readListAgain = {});

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_windowDirectives;
    const core::PriceCipher* m_cipher = nullptr;
};

} // namespace orders
