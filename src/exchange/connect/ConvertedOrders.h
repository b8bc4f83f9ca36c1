#pragma once

#include "platform/os/Money.h"
#include "platform/os/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
struct PathConfig;
struct ConvertBranch;
struct ConvertCustomer;
class ConvertDll;
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace exchange {

// `BuildCustomerArray` and `BuildBranchArray`: the customers and branches handed to the
// conversion library. A branch's code is `COD_FILIAL` of the load's `FILIAL`; with no branch the
// library gets the one entry "FILIAL" / "0".
QVector<core::ConvertCustomer> BuildCustomerArray(platform::db::Connection& db, platform::db::Transaction& sessao);
QVector<core::ConvertBranch> BuildBranchArray(platform::db::Connection& db, platform::db::Transaction& sessao);

// `SplitToList`: the pieces of `text` between separators; a separator at the very end adds no
// empty piece, two in a row add one.
void SplitToList(const QString& text, QChar separator, QStringList& list);

// `RemoveDuplicatePedItems`: in each file matching the path or mask, an item line ("7") whose
// product, kit and bonus repeat an earlier item of the same order is removed. Each file is
// written once, whole, when something was removed.
platform::os::Status RemoveDuplicatePedItems(const QString& pathOrMask);

// Tessora's own order file, as the order manager writes it for the standard program (an existing
// file that names `NRPEDCLI`).
bool isOwnOrderFile(const QString& path);

// What the import of a converted order file did.
struct ConvertedImport
{
    int ordersImported = 0;
    QStringList rejectedLines; // item lines left out, each with its reason
};

// `ImportConvertedOrders`: the orders of the converted order file into `PEDIDO` and
// `PEDIDO_ITEM`, priced by `SP_RETORNA_INFO_PROD`, each order in a savepoint of its own (a key
// clash repairs the counter and stores that order again; the orders before it stay). An order
// imported before and not returned yet is skipped; a "4@" line three below a header ends the
// import there. Item lines get the discount appended ("DES") unless `GRAVA_INFO_DESC` is "N";
// the file is then written once, whole. Any other failure undoes the whole file's orders.
platform::os::Result<ConvertedImport> ImportConvertedOrders(platform::db::Connection& db, platform::db::Transaction& sessao,
                                                            const core::TDiretivas& directives,
                                                            const core::PriceCipher* cipher, const QString& path,
                                                            bool duplicateTest);

// Everything `ConvertExternalOrders` works with.
struct ConvertContext
{
    platform::db::Connection& db;
    platform::db::Transaction& sessao;
    const core::TDiretivas& directives;
    const core::PriceCipher* priceCipher;
    const core::ConvertDll& convertDll;
    core::PathConfig& paths;
    QStringList& consumedOrderFiles; // the list of consumed order files of the program
};

// What `ConvertExternalOrders` came to.
enum class ConvertOutcome
{
    Converted,     // a converted file was produced and its orders imported
    NothingToSend, // no order file to convert, or the conversion produced none
    Failed,        // shown to the user already; nothing is sent
};

// `ConvertExternalOrders`: converts the order files of the order program in use into
// `enviar\tessped.ped` and imports its new orders.
ConvertOutcome ConvertExternalOrders(ConvertContext& context);

} // namespace exchange
