#include "core/database/DatabaseFault.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>

namespace core {

namespace {

// The engine's codes (iberror.h) that mean the file's contents cannot be trusted.
constexpr long damageCodes[] = {
    335544323, // isc_bad_db_format: not a valid database
    335544333, // isc_bug_check: an internal consistency check failed on a page
    335544335, // isc_db_corrupt: database file appears corrupt
    335544379, // isc_wrong_ods: an on-disk structure this engine does not know
    335544405, // isc_badpage: a page of the wrong kind or number
    335544649, // isc_bad_checksum
    335544650, // isc_page_type_err
};

// Failures to reach the file at all.
constexpr long openCodes[] = {
    335544344, // isc_io_error
    335544734, // isc_io_open_err
    335544739, // isc_io_access_err
    335544352, // isc_no_priv
    335544345, // isc_lock_conflict
    335544510, // isc_lock_timeout
};

bool readFailed(const platform::db::DbError& error)
{
    // The operation's name is the engine's own word in its message, never translated.
    return error.hasGdsCode(335544736 /* isc_io_read_err */)
        || (error.hasGdsCode(335544344 /* isc_io_error */) && error.message().contains(QLatin1String("\"read\"")));
}

} // namespace

bool databaseFileCutShort(const QString& databaseFile)
{
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header page: the page header (type 1 for the database header, 16 bytes), then the
    // page size as a little-endian 16-bit number.
    const QByteArray head = file.read(18);
    if (head.size() < 18 || head[0] != 1)
        return false;
    const int pageSize = quint8(head[16]) | (quint8(head[17]) << 8);
    if (pageSize != 4096 && pageSize != 8192 && pageSize != 16384 && pageSize != 32768)
        return false;
    return file.size() % pageSize != 0;
}

DatabaseFault databaseFault(const std::exception& error)
{
    const auto* db = dynamic_cast<const platform::db::DbError*>(&error);
    if (!db)
        return DatabaseFault::None;
    for (long code : damageCodes)
        if (db->hasGdsCode(code))
            return DatabaseFault::Damaged;
    if (readFailed(*db))
        return DatabaseFault::Damaged;
    for (long code : openCodes)
        if (db->hasGdsCode(code))
            return DatabaseFault::Unopened;
    return DatabaseFault::None;
}

QString damagedDatabaseMessage(const QString& databaseFile)
{
    return QStringLiteral("O banco de dados \"%1\" está danificado e não pode ser usado.\r"
                          "O Tessora não grava mais nada nele e será fechado.\r"
                          "Não apague o arquivo: ele pode conter pedidos ainda não transmitidos. "
                          "Guarde uma cópia dele e procure o suporte para recuperá-lo.")
        .arg(QDir::toNativeSeparators(databaseFile));
}

QString unopenedDatabaseMessage(const QString& databaseFile, const QString& detail)
{
    return QStringLiteral("Não foi possível abrir o banco de dados \"%1\".\r"
                          "Verifique se o arquivo não está em uso por outro programa e se o usuário pode ler e "
                          "gravar nele, e abra o Tessora de novo.\rDetalhe: %2")
        .arg(QDir::toNativeSeparators(databaseFile), detail);
}

} // namespace core
