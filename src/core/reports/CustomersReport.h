#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/os/Result.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {

// The customers report: every customer of the local table CLIENTE as one HTML table, the
// licence date (DTALVARA) coloured by how close it is to expiry and, when the directive
// EXIBE_LIMITE is "S", each customer's credit limit and balance. Saved as RELATORIOS\RelCli.htm.
class CustomersReport
{
public:
    static constexpr QStringView File = u"RELATORIOS\\RelCli.htm";
    static constexpr QStringView OldFile = u"RELATORIOS\\RelCli.html";

    // How a licence date cell looks.
    struct Licence
    {
        QString style;
        QString text;
    };
    // The licence cell for a text "yyyymmdd" (the query gives 19791231 for none): coloured
    // yellow within 30 days, orange on the day, red once past; "..." for no date or a text that
    // is not a date.
    static Licence licence(const QString& yyyymmdd, QDate today);

    // The page (UTF-8 text). `today` decides the licence colours.
    static platform::os::Result<QString> build(platform::db::Connection& db, platform::db::Transaction& sessao,
                                               const QString& exibeLimite, QDate today);

    // Builds the page and writes it as RELATORIOS\RelCli.htm (an old RelCli.html goes); the path.
    static platform::os::Result<QString> write(platform::db::Connection& db, platform::db::Transaction& sessao,
                                               const QString& exibeLimite, QDate today);
};

} // namespace core
