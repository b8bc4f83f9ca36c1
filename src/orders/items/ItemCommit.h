#pragma once

#include "platform/os/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

#include <optional>

namespace core {
class PriceCipher;
struct TDiretivas;
}

namespace platform::db {
class Connection;
class Transaction;
}

namespace orders {
class OrderSession;
class ProductRowStore;
struct ProductRow;
}

namespace orders::items {

using platform::os::Money;

// One row of the product list as the commit reads it: the typed quantity and the row's prices.
struct TypedLine
{
    int QTDE = 0;
    int CODIGO = 0;
    int COD_FORN = 0;
    Money PRECO;
    int PRAZO = 0;
    Money DESCONTO;
    Money VRUNIT;
    Money VRLIQ;
    Money ST;
    int CDLINHA = 0;
    std::optional<int> ID_COND_ITEM;
    QString VENDA = QStringLiteral("UN");
    // The quantity the order held when the row was listed: a row still at it was not typed and
    // is written only when the header changed.
    int ordered = 0;
};

// A priced row of the product list as the commit writes it.
TypedLine typedLine(const ProductRow& row);
// The product list's rows as the commit takes them: every row, whatever filter the list shows
// (a filtered-out row with a quantity is still in the order the user typed).
QList<TypedLine> typedLines(const ProductRowStore& products);

// Inserts `line` into the order `key` as a new item bought on its own, with the statement and
// the values the commit inserts it with (an order made without the window, from lines priced as
// the window prices them). The deciphered working copy is the caller's (refillWorkingCopy).
// Throws DbError, or std::runtime_error when prices are enciphered and the cipher is missing.
void insertTypedLine(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                     const core::PriceCipher* cipher, const QString& key, const TypedLine& line);

// What a commit did. `error` is the text of the failure that stopped it (shown once, by the
// caller); the items written before it stay written.
struct CommitOutcome
{
    int written = 0;
    QDateTime stamp;  // the order's new DTULTATU, when something was written
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Writes typed quantities into the order's items. The rows with a quantity are visited from the
// largest quantity down; a product already bought on its own is updated (in unit mode "M" only
// the item of the same unit of sale), any other is inserted. The statements are the items
// list's own, chosen by the directives; with enciphered prices (CPT not "NULL") the prices go
// into CPRECO and CDESCONTO and the working copy of plain values is refreshed afterwards.
//
// The whole commit is one step of the session's transaction: nothing is committed before the
// last row was written, so a process killed at any moment leaves the order as it was before or
// after the commit.
class ItemCommit
{
public:
    ItemCommit(OrderSession& session, const core::PriceCipher* cipher);

    // HeaderChanged of the session forces every typed row to be written again.
    // kitsJustBought: the kit dialog wrote items the working copy must take in (KitsJustBought).
    CommitOutcome commit(QList<TypedLine> lines, bool kitsJustBought = false);

    // RewriteTextPrices: rebuilds TMP_PEDIDO_ITEM of the current order from the enciphered texts
    // and writes the plain values into it. Runs only when the order has items or kits were just
    // bought. Throws DbError; the caller commits.
    void rewriteTextPrices(bool kitsJustBought);

    // The product's origin condition (ID_COND_ITEM) is written whatever GRAVA_COND_ITEM says, as
    // the spreadsheet import does.
    void setConditionAlwaysWritten(bool on) { m_conditionAlwaysWritten = on; }

    // Called after each written row with the number written so far (tests stop the commit there).
    void setAfterRow(std::function<void(int)> afterRow) { m_afterRow = std::move(afterRow); }

    // The item key of the list (CHAVE): order key, product code and kit code run together.
    static QString itemKey(const QString& orderKey, int product, int kit);

private:
    OrderSession& m_session;
    const core::PriceCipher* m_cipher;
    std::function<void(int)> m_afterRow;
    bool m_conditionAlwaysWritten = false;
};

} // namespace orders::items
