#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace platform::db {

// A failure of the database: the engine's own text together with its codes, so that callers can
// tell a key clash from a lost connection without matching words in the text.
class DbError : public std::runtime_error
{
public:
    // gdsCodes: every ISC error code of the status vector, the primary one first.
    DbError(const QString& message, std::vector<long> gdsCodes = {}, int sqlCode = 0,
            QString sqlState = {});

    const QString& message() const { return m_message; }
    // The primary ISC code (isc_unique_key_violation, ...); 0 for errors raised by this layer.
    long gdsCode() const { return m_gdsCodes.empty() ? 0 : m_gdsCodes.front(); }
    const std::vector<long>& gdsCodes() const { return m_gdsCodes; }
    bool hasGdsCode(long code) const;
    // A row refused because its primary or unique key is taken.
    bool isKeyViolation() const;
    // The SQLCODE the engine derives from the status (-803 for a unique key violation, ...).
    int sqlCode() const { return m_sqlCode; }
    const QString& sqlState() const { return m_sqlState; }
    // The system's error numbers the engine reported with it (errno: ENOSPC for a full disk).
    const std::vector<int>& systemErrors() const { return m_systemErrors; }
    void setSystemErrors(std::vector<int> errors) { m_systemErrors = std::move(errors); }
    bool hasSystemError(int error) const;

private:
    QString m_message;
    std::vector<long> m_gdsCodes;
    int m_sqlCode = 0;
    QString m_sqlState;
    std::vector<int> m_systemErrors;
};

// ISC codes that callers test (the values of Firebird's iberror.h).
namespace gds {
inline constexpr long arithmeticException = 335544321;  // numeric overflow or string truncation
inline constexpr long conversionError = 335544334;      // conversion error from string
inline constexpr long duplicateValue = 335544349;       // duplicate value in a unique index
inline constexpr long transactionNotActive = 335544332; // invalid transaction handle
inline constexpr long dsqlError = 335544569;            // dynamic SQL error (syntax, unknown names)
inline constexpr long unknownTable = 335544580;         // table unknown
inline constexpr long unknownColumn = 335544578;        // column unknown
inline constexpr long uniqueKeyViolation = 335544665;   // primary or unique key violated
inline constexpr long foreignKeyViolation = 335544466;
inline constexpr long stringTruncation = 335544914;
inline constexpr long numericOutOfRange = 335544916;
inline constexpr long userException = 335544517;        // exception raised by a procedure
inline constexpr long transliterationFailed = 335544565; // a character the column's set lacks
} // namespace gds

} // namespace platform::db
