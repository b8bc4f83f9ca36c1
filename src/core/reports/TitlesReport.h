#pragma once

#include "core/directives/TDiretivas.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/os/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {

// The titles report: the open titles of the user's customers, one block per customer with its
// titles coloured by due date and its totals, and a grand total; built from the two templates
// and saved as RELATORIOS\titulos.html.
class TitlesReport
{
public:
    static constexpr QStringView File = u"RELATORIOS\\titulos.html";
    static constexpr QStringView NoTitlesMessage = u"Não existem títulos em aberto, ou a carga de dados está desatualizada!";

    struct Request
    {
        // The chosen customers; empty for all of them.
        QList<qint64> customers;
        bool onlyOverdue = false;
    };

    struct Templates
    {
        QString page;
        QString block;
    };

    // The customer codes of a picker selection ("123;4567;"); what is not a code is left out.
    static QList<qint64> codesOfSelection(const QString& selection);

    // The page, or nothing when no customer has an open title for the request. `now` stands for
    // the moment of the report: titles due before its date are overdue.
    static platform::os::Result<std::optional<QString>> build(platform::db::Connection& db, platform::db::Transaction& sessao,
                                                              const TDiretivas& directives, const Request& request,
                                                              const QDateTime& now, const Templates& templates);

    // Builds the page from the templates in TEMPLATES and writes it (system code page) as
    // RELATORIOS\titulos.html, replacing it. The path written, or an empty text when there was
    // nothing to report.
    static platform::os::Result<QString> write(platform::db::Connection& db, platform::db::Transaction& sessao,
                                               const TDiretivas& directives, const Request& request, const QDateTime& now);
};

} // namespace core
