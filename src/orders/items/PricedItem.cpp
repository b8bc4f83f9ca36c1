/*
 * Prices one product through `SP_RETORNA_INFO_PROD` for an order header and stores it as a
 * standalone item of that order. `InsertPricedItem` calls `PriceItem` first, then builds its
 * insert from `itemInsertStatement`. With enciphered prices it also writes the deciphered working
 * copy into TMP_PEDIDO_ITEM right after the insert. Everything runs inside the caller's
 * transaction, and committing is left to the caller.
 */
#include "orders/items/PricedItem.h"
#include "orders/items/ItemPriceText.h"

#include "core/cipher/PriceCipher.h"
#include "core/directives/TDiretivas.h"
#include "orders/items/ItemWrite.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"

#include <stdexcept>

namespace orders::items {

using platform::db::Statement;
using platform::os::Money;

ItemPrice PriceItem(platform::db::Connection& db, platform::db::Transaction& sessao, qint64 product,
                    const PricingHeader& header)
{
    // Only the first row is read; when there is none, the price keeps the defaults of `ItemPrice`,
    // with supplier -1.
    Statement info(db, sessao,
                   QStringLiteral("SELECT PRECO,DESCONTO,ST,FORNEC FROM SP_RETORNA_INFO_PROD(:P_CLIENTE,:P_FILIAL,:P_ID_COND,"
                                  ":P_PROD,:P_PRAZO)"));
    info.param(QStringLiteral("P_CLIENTE")).setInteger(header.customer);
    info.param(QStringLiteral("P_FILIAL")).setInteger(header.branch);
    info.param(QStringLiteral("P_ID_COND")).setInteger(header.condition);
    // The product goes to the procedure as text, unlike the other parameters, which are integers.
    info.param(QStringLiteral("P_PROD")).setString(QString::number(product));
    info.param(QStringLiteral("P_PRAZO")).setInteger(header.term);
    info.execute();
    ItemPrice price;
    if (!info.eof()) {
        price.price = info.fieldByName(QStringLiteral("PRECO")).asMoney();
        price.discount = info.fieldByName(QStringLiteral("DESCONTO")).asMoney();
        price.st = info.fieldByName(QStringLiteral("ST")).asMoney();
        price.supplier = info.fieldByName(QStringLiteral("FORNEC")).asInt64();
    }
    return price;
}

Money InsertPricedItem(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                       const core::PriceCipher* cipher, const QString& key, qint64 product, qint64 quantity,
                       const QString& codigoT, const PricingHeader& header)
{
    const ItemPrice priced = PriceItem(db, sessao, product, header);
    const bool enciphered = directives.pricesEnciphered();
    // The standalone item's own columns follow the prices: CODIGOT, the header's term as PZ, the
    // supplier, no kit (-1), not a bonus (0), the unit and ST.
    Statement insert(db, sessao,
                     itemInsertStatement(enciphered, {{QStringLiteral("CODIGOT"), QStringLiteral(":CODIGOT")},
                                                      {QStringLiteral("PZ"), QStringLiteral(":PZ")},
                                                      {QStringLiteral("CD_FORN"), QStringLiteral(":CD_FORN")},
                                                      {QStringLiteral("CD_KIT"), QStringLiteral("-1")},
                                                      {QStringLiteral("BONIFICADO"), QStringLiteral("0")},
                                                      {QStringLiteral("UNIDADE"), QStringLiteral(":UNIDADE")},
                                                      {QStringLiteral("ST"), QStringLiteral(":ST")}}));
    insert.param(QStringLiteral("ID_PEDIDO")).setString(key);
    insert.param(QStringLiteral("CD_PROD")).setInteger(product);
    insert.param(QStringLiteral("QTDE")).setInteger(quantity);
    insert.param(QStringLiteral("CODIGOT")).setString(codigoT);
    insert.param(QStringLiteral("PZ")).setInteger(header.term);
    insert.param(QStringLiteral("CD_FORN")).setInteger(priced.supplier);
    insert.param(QStringLiteral("ST")).setMoney(priced.st);
    // The unit is part of the item's key and never empty, plain prices or not.
    insert.param(QStringLiteral("UNIDADE")).setString(QStringLiteral("UN"));
    // `encipherItemNumber` throws without a cipher or when the cipher refuses the text; this
    // happens before `execute`, so in that case no row is written.
    if (enciphered) {
        insert.param(QStringLiteral("CPRECO")).setString(encipherItemNumber(cipher, priced.price));
        insert.param(QStringLiteral("CDESCONTO")).setString(encipherItemNumber(cipher, priced.discount));
    } else {
        insert.param(QStringLiteral("PRECO")).setMoney(priced.price);
        insert.param(QStringLiteral("DESCONTO")).setMoney(priced.discount);
    }
    insert.execute();
    // The working copy is written only after the item is stored, so an insert that throws leaves
    // no copy behind.
    if (enciphered) {
        // The deciphered working copy follows the item at once, with the values its texts hold.
        const auto value = [](const QString& text) {
            // The two-decimal text is tried as a plain number first and then in the Brazilian
            // form, so either output of `twoDecimals` reads back; a text that is neither stops the
            // insert with an error.
            auto number = Money::parsePlain(text);
            if (!number)
                number = Money::parseBrazilian(text);
            if (!number)
                throw std::runtime_error(QStringLiteral("O preço %1 não é um número.").arg(text).toStdString());
            return *number;
        };
        // UPDATE OR INSERT matched on the item's full key replaces any copy already held for this
        // item instead of adding a second one; the fixed CD_KIT, BONIFICADO and UNIDADE values
        // match the insert's.
        Statement copy(db, sessao,
                       QStringLiteral("UPDATE OR INSERT INTO TMP_PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE, "
                                      "PRECO, DESCONTO, CPRECO, CDESCONTO) VALUES (:ID_PEDIDO, :CD_PROD, -1, 0, 'UN', :PRECO, "
                                      ":DESCONTO, :CPRECO, :CDESCONTO) MATCHING (ID_PEDIDO, CD_PROD, CD_KIT, BONIFICADO, UNIDADE)"));
        copy.param(QStringLiteral("ID_PEDIDO")).setString(key);
        copy.param(QStringLiteral("CD_PROD")).setInteger(product);
        // The price is rounded through its two-decimal text, so the copy holds the value the
        // enciphered text was made from rather than the unrounded one from the procedure.
        copy.param(QStringLiteral("PRECO")).setMoney(value(platform::os::Formats::twoDecimals(priced.price)));
        copy.param(QStringLiteral("DESCONTO")).setMoney(value(platform::os::Formats::twoDecimals(priced.discount)));
        // The texts are read back from the insert's parameters, so the copy holds exactly what the
        // item got, without enciphering a second time.
        copy.param(QStringLiteral("CPRECO")).setString(insert.param(QStringLiteral("CPRECO")).asString());
        copy.param(QStringLiteral("CDESCONTO")).setString(insert.param(QStringLiteral("CDESCONTO")).asString());
        copy.execute();
    }
    // Returns the discount as the procedure gave it, not the rounded copy's value.
    return priced.discount;
}

} // namespace orders::items
