/*
 * Holds a database failure's message with its ISC codes, SQLCODE, SQLSTATE and system error
 * numbers, and answers membership tests over them; isKeyViolation accepts either of two codes for
 * a clashing key.
 */
#include "platform/db/DbError.h"

#include <algorithm>

namespace platform::db {

DbError::DbError(const QString& message, std::vector<long> gdsCodes, int sqlCode, QString sqlState)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_gdsCodes(std::move(gdsCodes))
    , m_sqlCode(sqlCode)
    , m_sqlState(std::move(sqlState))
{
}

bool DbError::hasGdsCode(long code) const
{
    // Searches every code of the vector, not only the primary one.
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

bool DbError::hasSystemError(int error) const
{
    return std::find(m_systemErrors.begin(), m_systemErrors.end(), error) != m_systemErrors.end();
}

bool DbError::isKeyViolation() const
{
    return hasGdsCode(gds::uniqueKeyViolation) || hasGdsCode(gds::duplicateValue);
}

} // namespace platform::db
