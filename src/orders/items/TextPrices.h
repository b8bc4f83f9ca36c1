#pragma once

#include "platform/os/Money.h"

#include <QString>
#include <QStringList>

namespace core {
class PriceCipher;
}

namespace platform::db {
class Connection;
class Statement;
class Transaction;
} // namespace platform::db

namespace orders::items {

// The key of an item row, which PEDIDO_ITEM and its working copy share.
struct ItemRowKey
{
    QString order;
    int product = 0;
    int kit = -1;
    int bonus = 0;
    QString unit;

    // ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO and UNIDADE of the statement's current row.
    static ItemRowKey read(const platform::db::Statement& row);
    // Binds OLD_ID_PEDIDO, OLD_CD_PROD, OLD_CD_KIT, OLD_BONIFICADO and OLD_UNIDADE.
    void bindOld(platform::db::Statement& statement) const;
};

// A stored enciphered text read back (an empty text is 0). Throws, naming the product, when the
// text is not a price: a damaged text never becomes a smaller price.
platform::os::Money decipherItemPrice(const core::PriceCipher* cipher, const QString& text, int product);

// Rebuilds the deciphered working copy TMP_PEDIDO_ITEM from the enciphered texts of one order
// (allOrders false) or of every order (allOrders true, orderKey "00000000"), and writes the
// plain values into it. Throws on the first failure; the caller's savepoint or transaction
// decides what stays. Nothing is committed here.
void refillWorkingCopy(platform::db::Connection& db, platform::db::Transaction& sessao, const core::PriceCipher* cipher,
                       const QString& orderKey, bool allOrders);

// The orders whose working copy no longer matches their enciphered items: an item without its
// row (or with other texts), or a row whose item is gone. One set-based read, no deciphering.
QStringList staleWorkingCopies(platform::db::Connection& db, platform::db::Transaction& sessao);

// Brings the working copy up to date where it is stale: the stale orders one by one, or the
// whole copy again when most of it is stale. Every writer of items keeps the copy current, so
// this normally reads and writes nothing. Returns the number of orders refilled.
int bringWorkingCopyCurrent(platform::db::Connection& db, platform::db::Transaction& sessao, const core::PriceCipher* cipher);

} // namespace orders::items
