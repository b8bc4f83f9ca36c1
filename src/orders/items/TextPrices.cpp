/*
 * Keeps the deciphered working copy TMP_PEDIDO_ITEM in step with the enciphered prices of
 * PEDIDO_ITEM. bringWorkingCopyCurrent asks staleWorkingCopies which orders differ, then calls
 * refillWorkingCopy once per order or once for every order. refillWorkingCopy runs
 * SP_INSERE_ITEM_TMP, reads the copied rows, deciphers CPRECO and CDESCONTO through
 * decipherItemPrice, and writes PRECO and DESCONTO back, finding each row again by its ItemRowKey.
 * All work runs in the caller's transaction, started here when needed, and nothing is committed.
 */
#include "orders/items/TextPrices.h"

#include "core/cipher/PriceCipher.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/items/ItemPriceText.h"
#include "platform/db/Statement.h"

#include <QList>

#include <stdexcept>

namespace orders::items {

using platform::db::Statement;
using platform::os::Money;

namespace {

// Gives callers a reference or throws NoCipherText; it is only reached for a non-empty text, so a
// missing cipher fails only when there is something to decipher.
const core::PriceCipher& requireCipher(const core::PriceCipher* cipher)
{
    if (!cipher)
        throw std::runtime_error(NoCipherText);
    return *cipher;
}

} // namespace

ItemRowKey ItemRowKey::read(const Statement& row)
{
    return {row.fieldByName(QStringLiteral("ID_PEDIDO")).asString(), row.fieldByName(QStringLiteral("CD_PROD")).asInteger(),
            row.fieldByName(QStringLiteral("CD_KIT")).asInteger(), row.fieldByName(QStringLiteral("BONIFICADO")).asInteger(),
            row.fieldByName(QStringLiteral("UNIDADE")).asString()};
}

// These names match the WHERE clause of the UPDATE in refillWorkingCopy, so each row is written
// back under the key it was read with.
void ItemRowKey::bindOld(Statement& statement) const
{
    statement.param(QStringLiteral("OLD_ID_PEDIDO")).setString(order);
    statement.param(QStringLiteral("OLD_CD_PROD")).setInteger(product);
    statement.param(QStringLiteral("OLD_CD_KIT")).setInteger(kit);
    statement.param(QStringLiteral("OLD_BONIFICADO")).setInteger(bonus);
    statement.param(QStringLiteral("OLD_UNIDADE")).setString(unit);
}

Money decipherItemPrice(const core::PriceCipher* cipher, const QString& text, int product)
{
    // An empty text is zero without touching the cipher or the reader.
    if (text.isEmpty())
        return Money();
    auto deciphered = requireCipher(cipher).decipherPriceText(text, core::DecipherMode::WholeText);
    std::optional<Money> value;
    // A failed decipher and a deciphered text that readPriceNumberText cannot read both leave
    // value empty and end in the same exception, so neither becomes a price of zero.
    if (deciphered.ok())
        value = readPriceNumberText(deciphered.value());
    if (!value)
        throw std::runtime_error(QStringLiteral("O preço cifrado do produto %1 não pôde ser lido.").arg(product).toStdString());
    return *value;
}

void refillWorkingCopy(platform::db::Connection& db, platform::db::Transaction& sessao, const core::PriceCipher* cipher,
                       const QString& orderKey, bool allOrders)
{
    sessao.startIfNeeded();
    {
        // The refill statement lives only in this block, so it is gone before the working copy is
        // read back below.
        Statement refill(db, sessao, core::procedureContract(core::Procedure::SP_INSERE_ITEM_TMP).execute());
        refill.param(QStringLiteral("P_PEDIDO")).setString(orderKey);
        refill.param(QStringLiteral("P_TODOS")).setInteger(allOrders ? 1 : 0);
        refill.execute();
    }
    struct Row
    {
        ItemRowKey key;
        Money price, discount;
    };
    // Every row is read and deciphered before the first is written: a text that cannot be read
    // stops the work before it changed anything.
    QList<Row> rows;
    {
        // The WHERE is added only for one order; with allOrders the whole copy is read and
        // orderKey is never bound.
        Statement read(db, sessao,
                       QStringLiteral("SELECT ID_PEDIDO,CD_PROD,CD_KIT,BONIFICADO,UNIDADE,CPRECO,CDESCONTO FROM TMP_PEDIDO_ITEM TI")
                           + (allOrders ? QString() : QStringLiteral(" WHERE (TI.ID_PEDIDO=:ID_PEDIDO)")));
        if (!allOrders)
            read.param(QStringLiteral("ID_PEDIDO")).setString(orderKey);
        for (read.execute(); !read.eof(); read.next()) {
            Row row{ItemRowKey::read(read), {}, {}};
            row.price = decipherItemPrice(cipher, read.fieldByName(QStringLiteral("CPRECO")).asString(), row.key.product);
            row.discount = decipherItemPrice(cipher, read.fieldByName(QStringLiteral("CDESCONTO")).asString(), row.key.product);
            rows << row;
        }
    }
    // One UPDATE is built and reused for every row, with its parameters bound again each time;
    // with no rows read, nothing is written.
    Statement write(db, sessao,
                    QStringLiteral("UPDATE TMP_PEDIDO_ITEM SET PRECO=:PRECO,DESCONTO=:DESCONTO WHERE (ID_PEDIDO=:OLD_ID_PEDIDO)"
                                   "AND (CD_PROD=:OLD_CD_PROD)AND (CD_KIT=:OLD_CD_KIT)AND (BONIFICADO=:OLD_BONIFICADO)"
                                   "AND (UNIDADE=:OLD_UNIDADE)"));
    for (const Row& row : rows) {
        write.param(QStringLiteral("PRECO")).setMoney(row.price);
        write.param(QStringLiteral("DESCONTO")).setMoney(row.discount);
        row.key.bindOld(write);
        write.execute();
    }
}

QStringList staleWorkingCopies(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    sessao.startIfNeeded();
    // Two halves joined by UNION: an enciphered item (CPRECO set) with no copy row of the same key
    // and texts, where IS NOT DISTINCT FROM lets two null CDESCONTO match; and a copy row whose
    // item is gone or has no CPRECO. UNION drops repeated values, so each order comes back once
    // even when both halves name it.
    Statement stale(db, sessao,
                    QStringLiteral("SELECT I.ID_PEDIDO FROM PEDIDO_ITEM I WHERE (I.CPRECO IS NOT NULL)AND NOT EXISTS("
                                   "SELECT 1 FROM TMP_PEDIDO_ITEM T WHERE (T.ID_PEDIDO=I.ID_PEDIDO)AND (T.CD_PROD=I.CD_PROD)"
                                   "AND (T.CD_KIT=I.CD_KIT)AND (T.BONIFICADO=I.BONIFICADO)AND (T.UNIDADE=I.UNIDADE)"
                                   "AND (T.CPRECO=I.CPRECO)AND (T.CDESCONTO IS NOT DISTINCT FROM I.CDESCONTO)) "
                                   "UNION "
                                   "SELECT T.ID_PEDIDO FROM TMP_PEDIDO_ITEM T WHERE NOT EXISTS("
                                   "SELECT 1 FROM PEDIDO_ITEM I WHERE (I.ID_PEDIDO=T.ID_PEDIDO)AND (I.CD_PROD=T.CD_PROD)"
                                   "AND (I.CD_KIT=T.CD_KIT)AND (I.BONIFICADO=T.BONIFICADO)AND (I.UNIDADE=T.UNIDADE)"
                                   "AND (I.CPRECO IS NOT NULL))"));
    QStringList orders;
    for (stale.execute(); !stale.eof(); stale.next())
        orders << stale.field(0).asString();
    return orders;
}

int bringWorkingCopyCurrent(platform::db::Connection& db, platform::db::Transaction& sessao, const core::PriceCipher* cipher)
{
    const QStringList stale = staleWorkingCopies(db, sessao);
    // Past a few dozen orders one pass over the whole copy costs less than one call per order.
    constexpr qsizetype WholeCopyFrom = 40;
    // With 39 stale orders this makes 39 calls for one order each; with 40 or more it makes one
    // call over all orders. Either way the count returned is the number of stale orders, 0 when
    // none were found.
    if (stale.size() >= WholeCopyFrom) {
        refillWorkingCopy(db, sessao, cipher, QStringLiteral("00000000"), true);
        return int(stale.size());
    }
    for (const QString& order : stale)
        refillWorkingCopy(db, sessao, cipher, order, false);
    return int(stale.size());
}

} // namespace orders::items
