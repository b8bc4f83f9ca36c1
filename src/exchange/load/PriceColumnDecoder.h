#pragma once

#include "platform/db/Value.h"
#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace core {
class PriceCipher;
}
namespace platform::db {
class Connection;
class Transaction;
}

namespace exchange {

// One enciphered price table: the server sends each value of a plain column enciphered in the
// column of the same name with a leading "C".
struct EncipheredTable
{
    QString cptName; // as the directive CPT writes it
    QString table;
    QStringList keyColumns;
    QStringList cipherColumns;
    QStringList plainColumns;
    bool quantities = false; // whole numbers (sales limits), not amounts
    // A row with any enciphered value has every plain column negated, the ones that arrived
    // plain included (kits: the server sends those negative as well).
    bool negateWholeRow = false;
};

// DecipherTmpPriceColumns: for every table named in the directive CPT, each row not decoded yet
// (UPDATED null or 0) gets its plain columns from its enciphered ones - the deciphered number
// negated - and UPDATED = 1, so that a second run leaves it alone. A column whose enciphered
// value is null keeps its received value and is not negated, except in a table that negates the
// whole row (kits); a row without any enciphered value is left as it is. Deciphering is strict: a damaged text stops the decoding with an error that
// names the table and both statements; that table goes back to its savepoint, the tables before
// it keep their decoded rows. The writes belong to the transaction's next commit.
class PriceColumnDecoder;

// The plain value of one enciphered text as the decoding stores it (the text trimmed of blanks
// as the column holds it): the deciphered number negated, an amount to four decimals or a whole
// quantity. Otherwise the failure's detail for the message: the cipher's reason in parentheses
// after a blank, or nothing when the deciphered text is no number.
platform::os::Result<platform::db::Value> decipheredPlainValue(const core::PriceCipher& cipher, QStringView storedText,
                                                              bool quantities);

class PriceColumnDecoder
{
public:
    PriceColumnDecoder(platform::db::Connection& connection, platform::db::Transaction& transaction,
                       const core::PriceCipher& cipher);

    platform::os::Status decipherTmpPriceColumns(const QString& cpt);

    // Rows decoded by the last run, all tables together.
    std::int64_t rowsDecoded() const { return m_rowsDecoded; }

    static const std::vector<EncipheredTable>& tables();
    // Whether the table holds a row the decoding would decipher (UPDATED null or 0 and an
    // enciphered value).
    static bool hasRowsToDecode(platform::db::Connection& connection, platform::db::Transaction& transaction,
                                const EncipheredTable& table);

private:
    platform::os::Status decodeTable(const EncipheredTable& table);

    platform::db::Connection& m_connection;
    platform::db::Transaction& m_transaction;
    const core::PriceCipher& m_cipher;
    std::int64_t m_rowsDecoded = 0;
};

} // namespace exchange
