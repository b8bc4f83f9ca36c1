/*
 * Decodes enciphered price columns of the listed tables into their plain counterparts. tables()
 * pairs each enciphered column with a plain column by position. decipheredPlainValue deciphers one
 * stored text, checks that it writes a number and returns that number negated. decodeTable selects
 * every row not yet marked UPDATED and deciphers its non-null enciphered columns. It then updates
 * the row through a statement chosen by which columns were present, and sets UPDATED=1 so later
 * runs skip the row. Each table runs inside a savepoint, and decipherTmpPriceColumns walks the
 * tables named in a ';'-separated CPT list, stopping at the first failure.
 */
#include "exchange/load/PriceColumnDecoder.h"

#include "core/cipher/PriceCipher.h"
#include "core/routines/TStr.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Money.h"

#include <map>
#include <memory>
#include <optional>

namespace exchange {

using platform::db::DbError;
using platform::db::Statement;
using platform::os::Money;
using platform::os::Status;

namespace {

// A failure of one row, told with the statements of its table.
struct RowFailure
{
    // Thrown from inside the row loop to leave it. The catch then formats the message with the
    // table's SQL texts.
    QString text;
};

// The number a deciphered text writes, with "." as the decimal point. The cipher puts a "0" in
// front of the number it enciphers; some servers encipher the number alone, so "0-12.34" and
// "-12.34" both stand for -12.34. Anything but an optional sign, digits and at most one point
// with digits after it is refused.
std::optional<QString> numberText(const QString& deciphered, bool wholeNumber)
{
    QStringView text = deciphered;
    // Example: "0-12.34" drops the leading zero and goes on as "-12.34", while "012.5" keeps its
    // zero as an ordinary digit.
    if (text.size() > 1 && text.front() == QLatin1Char('0') && (text[1] == QLatin1Char('-') || text[1] == QLatin1Char('+')))
        text = text.mid(1);
    qsizetype i = !text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+')) ? 1 : 0;
    qsizetype digits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        ++digits;
    if (digits == 0)
        return std::nullopt;
    // For whole numbers the point is never consumed, so "5.0" leaves i on '.' and fails the final
    // length check.
    if (i < text.size() && text[i] == QLatin1Char('.') && !wholeNumber) {
        qsizetype decimals = 0;
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
            ++decimals;
        if (decimals == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    return text.toString();
}

} // namespace

platform::os::Result<platform::db::Value> decipheredPlainValue(const core::PriceCipher& cipher, QStringView storedText,
                                                              bool quantities)
{
    using R = platform::os::Result<platform::db::Value>;
    // A decipher failure carries its reason as " (reason)" so it can be appended straight to the
    // row message; a text that does not form a number fails with an empty reason.
    const auto plain = cipher.decipherPriceText(storedText, core::DecipherMode::SkipServerPrefix);
    if (!plain)
        return R::failure(QStringLiteral(" (%1)").arg(plain.error()));
    const auto number = numberText(*plain, quantities);
    // Both kinds are stored negated. Example: a deciphered "0-12.34" becomes "-12.34" and is
    // stored as the amount 12.34; a quantity "7" is stored as -7.
    if (number && quantities) {
        bool ok = false;
        const qlonglong quantity = number->toLongLong(&ok);
        if (ok)
            return platform::db::Value(std::int64_t(-quantity));
    } else if (number) {
        if (const auto amount = Money::parsePlain(*number))
            return platform::db::Value(platform::os::Decimal::fromMoney(-*amount));
    }
    return R::failure(QString());
}

const std::vector<EncipheredTable>& PriceColumnDecoder::tables()
{
    // Built once on first call. Within each entry, the enciphered and plain column lists line up
    // index by index, and the row-update mask in decodeTable relies on that order.
    static const std::vector<EncipheredTable> list = {
        {"EXCECOES_PROD_FIL", "TMP_EXCECOES_PROD_FIL", {"COD_FIL", "ID_COND", "COD_PROD"}, {"CPRECO", "CDESCONTO"}, {"PRECO", "DESCONTO"}},
        {"PRODUTO_PRECO_PRAZO", "TMP_PRODUTO_PRECO_PRAZO", {"CD_PROD", "ID_PRAZO"}, {"CPRECO"}, {"PRECO"}},
        {"PRECO_TABELA", "TMP_PRECO_TABELA", {"TBL", "COD_PRODUTO", "COD_FIL"}, {"CPRECO"}, {"PRECO"}},
        {"PRECO_CONDICAO", "TMP_PRECO_CONDICAO", {"COD_COND", "COD_PRODUTO", "ST_CONFIG"}, {"CPRECO"}, {"PRECO"}},
        {"COND_PROD", "TMP_COND_PROD", {"COD_COND", "COD_PRODUTO", "ST_CONFIG"}, {"CDESCONTO"}, {"DESCONTO"}},
        {"COND_FORN", "TMP_COND_FORN", {"COD_COND", "COD_FORN"}, {"CDESCONTO"}, {"DESCONTO"}},
        {"COND_GRUPO", "TMP_COND_GRUPO", {"COD_COND", "COD_GRUPO"}, {"CDESCONTO"}, {"DESCONTO"}},
        {"KIT_PROMOCAO_PRODUTO", "TMP_KIT_PROMOCAO_PRODUTO", {"CD_COND", "CD_KIT", "CD_PROD", "BONIFICADO"},
         {"CPERC_DESC", "CPRECO_PARTIDA", "CPERCENT_PRECO"}, {"PERC_DESC", "PRECO_PARTIDA", "PERCENT_PRECO"}, false, true},
        {"PROGRESSIVO", "TMP_PROGRESSIVO", {"COD_FAT", "COD_PROD"}, {"CDESC1", "CDESC2", "CDESC3", "CDESC4", "CDESC5"},
         {"DESC1", "DESC2", "DESC3", "DESC4", "DESC5"}},
        {"INFO_ST_N", "TMP_INFO_ST_N", {"UFF", "UFC", "NF_CLI", "CD_PRODUTO", "ID_TRIBUTACAO"},
         {"CPRECO_IVA", "CPRECO_PMC", "CPRECO_FP"}, {"PRECO_IVA", "PRECO_PMC", "PRECO_FP"}},
        {"PRODUTO", "TMP_PRODUTO", {"COD_PROD"}, {"CPRECO"}, {"PRECO"}},
        {"DESC_PROD_CLI", "TMP_DESC_PROD_CLI", {"CD_CLI", "CD_PROD"}, {"CDESCONTO"}, {"DESCONTO"}},
        {"LIMITE_PROD_VENDA", "TMP_LIMITE_PROD_VENDA", {"CD_CLI", "CD_FIL", "CD_COND", "CD_PROD"}, {"CQTD_MIN", "CQTD_MAX"},
         {"QTD_MIN", "QTD_MAX"}, true},
    };
    return list;
}

namespace {
// The rows the decoding reads; written so that the index on UPDATED serves it.
const QString RowsToDecode = QStringLiteral("(UPDATED IS NULL OR UPDATED=0)");
} // namespace

// True as soon as one row not yet marked UPDATED holds any enciphered column that is not null.
// FIRST 1 stops the scan at that row.
bool PriceColumnDecoder::hasRowsToDecode(platform::db::Connection& connection, platform::db::Transaction& transaction,
                                         const EncipheredTable& table)
{
    QStringList enciphered;
    for (const QString& column : table.cipherColumns)
        enciphered << QStringLiteral("%1 IS NOT NULL").arg(column);
    Statement probe(connection, transaction,
                    QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 AND (%3)")
                        .arg(table.table, RowsToDecode, enciphered.join(QStringLiteral(" OR "))));
    probe.execute();
    return !probe.eof();
}

PriceColumnDecoder::PriceColumnDecoder(platform::db::Connection& connection, platform::db::Transaction& transaction,
                                       const core::PriceCipher& cipher)
    : m_connection(connection), m_transaction(transaction), m_cipher(cipher)
{
}

// Tables are decoded in the order CPT names them. A name matching no entry is passed over, and
// tables decoded before a failure keep their committed savepoints. m_rowsDecoded counts rows
// across every table of this call.
Status PriceColumnDecoder::decipherTmpPriceColumns(const QString& cpt)
{
    m_rowsDecoded = 0;
    for (const QString& name : cpt.split(QLatin1Char(';'))) {
        for (const EncipheredTable& table : tables()) {
            if (table.cptName != name)
                continue;
            if (Status s = decodeTable(table); !s)
                return s;
        }
    }
    return {};
}

Status PriceColumnDecoder::decodeTable(const EncipheredTable& table)
{
    QStringList selected = table.keyColumns;
    for (const QString& column : table.cipherColumns)
        selected << QStringLiteral("TRIM(%1) %1").arg(column);
    // Fields come back as DB_KEY at index 0, then the key columns, then the trimmed enciphered
    // columns under their own names; the loop below indexes them in that order.
    const QString selectSql = QStringLiteral("SELECT RDB$DB_KEY DB_KEY,%1 FROM %2 WHERE %3")
                                  .arg(selected.join(QLatin1Char(',')), table.table, RowsToDecode);
    // The update of a row sets the columns it deciphered; rows differ in which ones they have.
    // In a table that negates the whole row, the columns that arrived plain are negated in place.
    const auto updateSql = [&](unsigned mask) {
        QStringList sets;
        for (int i = 0; i < table.plainColumns.size(); ++i) {
            if (mask & (1u << i))
                sets << QStringLiteral("%1=:%1").arg(table.plainColumns[i]);
            else if (table.negateWholeRow)
                sets << QStringLiteral("%1=%1*(-1)").arg(table.plainColumns[i]);
        }
        sets << QStringLiteral("UPDATED=1");
        return QStringLiteral("UPDATE %1 SET %2 WHERE (RDB$DB_KEY=:DB_KEY)").arg(table.table, sets.join(QLatin1Char(',')));
    };
    // The all-columns update text stands as the message's ModifySQL when a failure happens before
    // any row picked its own statement.
    const unsigned allColumns = (1u << table.plainColumns.size()) - 1;
    QString currentUpdate = updateSql(allColumns);

    try {
        platform::db::SavepointGuard savepoint(m_transaction);
        Statement select(m_connection, m_transaction, selectSql);
        std::map<unsigned, std::unique_ptr<Statement>> updates;
        const int keyCount = int(table.keyColumns.size());
        // Bit i of mask marks enciphered column i as present. Example: a PROGRESSIVO row with only
        // CDESC1 and CDESC3 gets mask 0b101, so its update sets DESC1 and DESC3 only.
        for (select.execute(); !select.eof(); select.next()) {
            unsigned mask = 0;
            std::vector<platform::db::Value> values(std::size_t(table.plainColumns.size()));
            for (int i = 0; i < table.cipherColumns.size(); ++i) {
                const auto& field = select.field(1 + keyCount + i);
                if (field.isNull())
                    continue;
                auto value = decipheredPlainValue(m_cipher, field.asString(), table.quantities);
                if (!value) {
                    QStringList key;
                    for (int k = 0; k < keyCount; ++k)
                        key << table.keyColumns[k] + QLatin1Char('=') + select.field(1 + k).asString();
                    throw RowFailure{QStringLiteral("%1 ilegível no registro %2%3")
                                         .arg(table.cipherColumns[i], key.join(QLatin1Char(',')), value.error())};
                }
                values[std::size_t(i)] = std::move(value).value();
                mask |= 1u << i;
            }
            if (mask == 0)
                continue; // nothing enciphered in this row: it stays as received
            // One prepared update per distinct mask, made the first time that combination appears
            // and reused for every later row with the same columns.
            auto& update = updates[mask];
            if (!update) {
                update = std::make_unique<Statement>(m_connection, m_transaction, updateSql(mask));
            }
            currentUpdate = update->sql();
            for (int i = 0; i < table.plainColumns.size(); ++i)
                if (mask & (1u << i))
                    update->param(table.plainColumns[i]).setValue(values[std::size_t(i)]);
            // The row is addressed by its RDB$DB_KEY from the select, so the update needs none of
            // the key columns.
            update->param(QStringLiteral("DB_KEY")).setBytes(select.field(0).asBytes());
            update->execute();
            ++m_rowsDecoded;
        }
        // Reached only when every row was deciphered and updated; a RowFailure or DbError leaves
        // the loop before release().
        savepoint.release();
    } catch (const RowFailure& failure) {
        // The message names the table, both SQL texts and the reason, separated by carriage
        // returns.
        return Status::failure(core::TStr::formatTemplate(QStringLiteral("Erro tabela {0};\rSelectSQL: {1};\r ModifySQL: {2};\r MsgErro:{3};"),
                                                          {table.cptName, selectSql, currentUpdate, failure.text}));
    } catch (const DbError& error) {
        return Status::failure(core::TStr::formatTemplate(QStringLiteral("Erro tabela {0};\rSelectSQL: {1};\r ModifySQL: {2};\r MsgErro:{3};"),
                                                          {table.cptName, selectSql, currentUpdate, error.message()}));
    }
    return {};
}

} // namespace exchange
