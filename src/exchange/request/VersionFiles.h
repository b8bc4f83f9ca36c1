#pragma once

#include "platform/os/Result.h"

#include <QString>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class ConvertDll;
}

namespace exchange {

// The small files that tell the server, through Vandrel, what this installation has and wants:
// `ControleVersao.ini` (versions of the programs and data files), `versaotessora.ini` (order
// program, versions, promotional archive date, request kind, return date, latest product date)
// and `DtCargaUsu.ini` (the user's load date line). Line files, rewritten whole.

// The version of a program file or library as four numbers each followed by "." ("1.2.0.15.");
// empty when the file does not exist or carries no version.
QString GetFileVersionDotted(const QString& path);
// The 7 characters after the first "\"VERSAO\":\"" of the mapping file; empty when the file does
// not exist or has no such text.
QString ReadConfJsonVersion(const QString& path);
// The root attribute `versao` of the schema file; empty when the file or the attribute is missing.
QString ReadSchemaVersion(const QString& path);

bool IsProductTableEmpty(platform::db::Connection& db, platform::db::Transaction& sessao);
// The highest `DT` of `PRODUTO` as "dd/mm/yyyy hh:nn:ss"; the zero date when no product has one.
QString GetLatestProductDate(platform::db::Connection& db, platform::db::Transaction& sessao);

struct VersionRequest
{
    int programa = 0;     // `PROGRAMA` of the configuration row
    QString kind;         // "PARC", "TUDO" or "FULL"
    QString returnDate;   // "YYYY-MM-DD" for a return request, else empty
};

// `WriteVersionFiles`: both version files of the program folder. A version that cannot be read
// gives an empty line (or the error text of the mapping file), never a failed request.
platform::os::Status WriteVersionFiles(platform::db::Connection& db, platform::db::Transaction& sessao,
                                       const core::ConvertDll& convertDll, const VersionRequest& request);

// `DtCargaUsu.ini` from the last line of `receber\tudo\paramusu.ini` that contains "XX".
platform::os::Status WriteDtCargaUsu();

} // namespace exchange
