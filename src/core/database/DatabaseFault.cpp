#include "core/database/DatabaseFault.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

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
    335545043, // isc_decrypt_error: "Missing crypt plugin, but page appears encrypted" (a scrambled page)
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

DatabaseFault databaseFault(const std::exception& error)
{
    const auto* db = dynamic_cast<const platform::db::DbError*>(&error);
    if (!db)
        return DatabaseFault::None;
    // A write that found no room (the engine's code says "write" or "I/O", the system's ENOSPC).
    if (db->hasSystemError(ENOSPC) || db->message().contains(QLatin1String("No space left on device")))
        return DatabaseFault::DiskFull;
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

QString diskFullMessage(const QString& folder, qint64 needed)
{
    constexpr qint64 MB = 1024 * 1024;
    QStorageInfo disk(folder);
    disk.refresh();
    const qint64 available = disk.isValid() ? std::max<qint64>(disk.bytesAvailable(), 0) : 0;
    const QString free = available < MB ? QStringLiteral("menos de 1 MB") : QStringLiteral("%1 MB").arg(available / MB);
    const qint64 missing = std::max<qint64>(needed - available, MB);
    return QStringLiteral("Não há espaço livre suficiente no disco da pasta \"%1\": restam %2 e o Tessora precisa de "
                          "pelo menos %3 MB para trabalhar.\r"
                          "Libere pelo menos %4 MB nesse disco (apague ou mova para outro disco arquivos que não usa "
                          "mais e esvazie a lixeira) e abra o Tessora de novo.\r"
                          "O Tessora será fechado; o banco de dados fica como está.")
        .arg(QDir::toNativeSeparators(folder), free)
        .arg((needed + MB - 1) / MB)
        .arg((missing + MB - 1) / MB);
}

} // namespace core
