#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <functional>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {

// `TConfigCon`: the installation's settings held in memory by the main window, filled from the
// `CONFIG` row and by the steps of the exchange.
struct TConfigCon
{
    bool promoArchiveUnpacked = false; // the promotional archive was unpacked in this run
    bool priceTablesDecoded = false;   // the received price tables were decoded in this run
    QString documentsAlert = QStringLiteral("S");
    QString MOSTRADESC;
    QString ESTOQUE_FL;
    QString CARGATOTAL;
    int PROGRAMA = 0;
    QString password;
    QString distributorUserName;
    QString distributorUser;
    QString userCode;
    bool orderManagerExchange = false; // an exchange started by the order manager is under way
};

// Asks the user for the code the distributor gave (the access dialog); empty when none was typed.
using AskUserCode = std::function<QString()>;

class ConfigRow
{
public:
    ConfigRow(platform::db::Connection& db, platform::db::Transaction& sessao);

    // Inserts the one row (`ID_CONFIG` 1, the user code given, `CARGATOTAL` "S", today's
    // `DTULTPACK`) when the table has none; true when it did.
    bool insertIfMissing(const QString& userCode = {});

    // `EnsureConfigRow`: makes sure the row exists; on the first check of a run, with `ask` and
    // a blank user code, asks for the code (clearing `firstRunCheck`) and stores it with
    // `CARGATOTAL` "S". Returns 1 when it asked, else 0; fills the record's user code, password
    // and `CARGATOTAL`. Whatever happens, the work is committed.
    int EnsureConfigRow(TConfigCon& record, bool ask, bool& firstRunCheck, const AskUserCode& askUserCode);

    // `ReadConfigRow`: user code, `ESTOQUE_FL`, `CARGATOTAL`, `PROGRAMA` and `MOSTRADESC`; the
    // password emptied. A missing row leaves the record as it is.
    void ReadConfigRow(TConfigCon& record);

    // The user code: the one `held` for the run, else the row's. Before the first load routine
    // the record is empty and there may be no row yet: a row that cannot be read gives an empty
    // code (logged).
    QString userCode(const TConfigCon& held);

    // The server endpoint of `tessora.ini` into `porta` (3000 when line 0 is not a number) and
    // `ip`; nothing when the file is missing or has fewer than two lines.
    platform::os::Status storeEndpoint();

    // `ApplyUserParamsFile`: lines 0, 3, 4 and 5 of a `paramusu.ini` into `MOSTRADESC`,
    // `ESTOQUE_FL`, `ID_PRODCOND` and `ID_CLICOND` ("N" for the last two when the file has fewer
    // than six lines). A missing file, or one of fewer than four lines, changes nothing; failures
    // are ignored, as the user can do nothing about them.
    void ApplyUserParamsFile(const QString& path);
    // The user parameters that came with the last exchange of orders (`RECEBER\PEDIDO\paramusu.ini`),
    // applied when the main window first shows.
    void ApplyReceivedUserParams();

    // `PROGRAMA` of `CONFIG`, or 0 without a row.
    int programa();
    void setPrograma(int programa);

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
};

} // namespace core
