#pragma once

#include "plugins/brevanto/BrevantoApi.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace exchange {

// What the options dialog `TFrmImportaFaltas` answers.
struct ShortageImportOptions
{
    QString condition;  // empty: each order keeps its own billing condition
    QString branchItem; // the chosen branch as listed: code " - " name
    QString branchCode;

    // `rgfaturamento` 1 ("Escolher uma nova") takes the typed code; 0 passes an empty one.
    static ShortageImportOptions from(int rgfaturamento, const QString& edfat, const QString& branchItem);
};

// A row of `infoped`, the list of imported orders.
struct ImportedOrder
{
    QString pedido;
    int faturamento = 0;
    int cliente = 0;
    int qtdeitens = 0;
    QString pedidoorig;

    bool operator==(const ImportedOrder&) const = default;
};

struct ShortageImportHooks
{
    // The options dialog, modal; nothing when it is cancelled.
    std::function<std::optional<ShortageImportOptions>()> askOptions;
    // The result window `Tfrmresultimport`, modal.
    std::function<void(const QVector<ImportedOrder>&)> showResult;
};

// The shortage import: the library `Brevanto` turns the shortages of a billing return into new
// orders, stored by the one rule of shortage orders (`orders/shortage/ShortageItems`): priced at
// the billed order's condition and term, and none for a billed order that has one. The counter and the orders
// are stored in one step: a failure anywhere is reported and leaves the database as it was. The
// stored orders take the counter's next numbers, none skipped for an order left out; when every
// order is left out nothing changes (the return file stays, nothing is asked or listed). A new
// order's number already taken repairs the counter and numbers the orders again, once.
class ShortageImport
{
public:
    ShortageImport(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                   const core::PriceCipher* cipher, ShortageImportHooks hooks);

    // The library used; by default the program folder's.
    void setLibraryPath(const QString& path) { m_libraryPath = path; }

    // `ImportShortageOrders`.
    void ImportShortageOrders(const QString& returnFile, const QString& extra);
    // The reports button's own click: the shortage list the last return distribution left in
    // `retornos\retorno.xml`.
    void ImportReceivedShortages();

    // The branches offered by the options dialog: `CODIGO` " - " `RAZAO` of `FILIAIS`.
    static QStringList branchItems(platform::db::Connection& db, platform::db::Transaction& sessao);

    // `infoped` as the last import left it.
    const QVector<ImportedOrder>& infoped() const { return m_infoped; }

private:
    static int storeOrder(void* context, const BrevantoOrder* order, char* error, int errorSize);
    void store(const BrevantoOrder& order);

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    const core::PriceCipher* m_cipher;
    ShortageImportHooks m_hooks;
    QString m_libraryPath;
    QVector<ImportedOrder> m_infoped;
    QStringList m_leftOut;
    bool m_keyClash = false;
    int m_counter = 0; // the order counter as far as the stored orders took it
};

} // namespace exchange
