/*
 * Builds a shortage order from the order manager. It checks that the row's order is billed, opens
 * the shortage list file of its return, and finds the order's items there. It refuses a second
 * shortage order for the same billed order. It then loads the items into ITEMFALTA and runs
 * SP_GERA_PED_FALTAS with the billed order's key. After that, the missing items are stored into
 * the order that was made, priced at the billed order's header through storeShortageItems. Each
 * refusal is shown as an information dialog and returns false. A failure inside the savepoint is
 * rolled back and rethrown.
 */
#include "orders/shortage/ShortageOrder.h"

#include "core/database/Database.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/shortage/ShortageItems.h"
#include "orders/manager/ReturnFiles.h"
#include "orders/shortage/ShortageList.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace orders {

using platform::db::Statement;

namespace {

void inform(const QString& text)
{
    platform::ui::Dialogs::current().show(platform::ui::Message{text, QStringLiteral("Informação!"),
                                                                platform::ui::Icon::Information,
                                                                platform::ui::Buttons::Ok, platform::ui::Answer::None, true});
}

const QString NoList = QStringLiteral("Impossível gerar pedido!\r\rArquivo de faltas não encontrado!");

} // namespace

ShortageOrder::ShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao,
                             const core::TDiretivas& directives, const core::PriceCipher* cipher)
    : m_db(db), m_sessao(sessao), m_directives(directives), m_cipher(cipher)
{
}

QString ShortageOrder::listKey(const OrderListRow& row)
{
    const QString origin = row.PEDORIGINA.trimmed();
    // A blank PEDORIGINA falls back to the order's key: origin "  " and ID "A12 " give "A12".
    // billedOrderByNumber's query falls back the same way.
    return origin.isEmpty() ? row.order.ID.trimmed() : origin;
}

bool ShortageOrder::buildFor(const OrderListRow& row)
{
    if (!row.billed()) {
        inform(QStringLiteral("Pedido de falta só poderá ser gerado de pedidos faturados!"));
        return false;
    }
    const QString name = shortageListFile(row.returnPage());
    // An empty name is never resolved. An empty name and a path that is not a regular file both
    // give the same not-found message.
    const QFileInfo info(name.isEmpty() ? QString() : platform::os::Paths::resolve(name));
    if (name.isEmpty() || !info.isFile()) {
        inform(NoList);
        return false;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        inform(NoList + QStringLiteral("\r") + file.errorString());
        return false;
    }
    bool numeric = false;
    // A non-numeric customer skips reading the file and leaves found false, so it is reported as
    // the order missing from the list.
    const int customer = row.order.CLIENTE.trimmed().toInt(&numeric);
    const QString key = listKey(row);
    const ShortageLookup lookup = numeric ? ShortageList::find(file.readAll(), ShortageList::customerColumns(customer), key)
                                          : ShortageLookup{};
    if (!lookup.found) {
        // Without its header the list cannot tell which of its items are this order's.
        inform(QStringLiteral("Impossível gerar pedido!\r\rO pedido %1 não consta do arquivo de faltas!").arg(key));
        return false;
    }

    // Any pending work of the session is committed first, then a transaction is started if none is
    // active.
    if (m_sessao.isActive())
        m_sessao.commitRetaining();
    core::StartTransactionIfNeeded(m_sessao);
    // One shortage order per billed order, whichever way it was made.
    const QString id = row.order.ID.trimmed();
    // Checked before anything is written, so a refusal leaves ITEMFALTA and the orders untouched.
    if (const QString made = existingShortageOrder(m_db, m_sessao, id); !made.isEmpty()) {
        inform(QStringLiteral("Impossível gerar pedido!\r\r") + shortageOrderExistsMessage(key, made));
        return false;
    }
    // Read before the savepoint. A missing header is only acted on after the procedure has made an
    // order, at which point it undoes that order.
    const std::optional<BilledOrder> billed = billedOrderByKey(m_db, m_sessao, id);
    // ITEMFALTA is emptied and committed outside the savepoint. It then holds only this order's
    // rows when the procedure reads them, and a rollback below leaves it empty rather than
    // restoring older rows.
    Statement empty(m_db, m_sessao, QStringLiteral("DELETE FROM ITEMFALTA"));
    empty.execute();
    m_sessao.commitRetaining();

    // A failure half-way must not leave part of this order's items behind for the next commit.
    static const QString Savepoint = QStringLiteral("PEDIDO_FALTAS");
    m_sessao.savepoint(Savepoint);
    QStringList leftOut;
    QString made;
    try {
        Statement insert(m_db, m_sessao,
                         QStringLiteral("INSERT INTO ITEMFALTA (PEDIDO, CD_PROD, QTDE) VALUES (:PEDIDO, :CD_PROD, :QTDE)"));
        for (const ShortageItem& item : lookup.items) {
            // Rows are keyed by the list key, while the procedure receives the order ID.
            insert.param(QStringLiteral("PEDIDO")).setString(key);
            insert.param(QStringLiteral("CD_PROD")).setInteger(item.product);
            insert.param(QStringLiteral("QTDE")).setInteger(item.quantity);
            insert.execute();
        }
        Statement build(m_db, m_sessao, core::procedureContract(core::Procedure::SP_GERA_PED_FALTAS).execute());
        build.param(QStringLiteral("P_PEDIDO")).setString(id);
        build.execute();
        // The result is read back through FALTA_PEDIDO. If no tie row is found, `made` stays
        // empty, no items are priced, and the call still returns true.
        made = existingShortageOrder(m_db, m_sessao, id);
        // Throwing here rolls back the procedure's work together with the loaded items, through
        // the catch below.
        if (!made.isEmpty() && !billed)
            throw std::runtime_error(QStringLiteral("O pedido %1 não tem condição de pagamento ou prazo: suas faltas não "
                                                    "podem ser precificadas.").arg(key).toStdString());
        if (!made.isEmpty()) {
            // The missing items at the billed order's condition and term, as the shortage import prices them.
            QVector<ShortageLine> lines;
            for (const ShortageItem& item : lookup.items)
                lines.push_back({item.product, item.quantity});
            (void)storeShortageItems(m_db, m_sessao, m_directives, m_cipher, made, billed->header, lines, leftOut);
        }
        m_sessao.releaseSavepoint(Savepoint);
    } catch (...) {
        // The rollback undoes everything since the savepoint, the release then removes the
        // savepoint itself, and the original exception propagates unchanged.
        m_sessao.rollbackToSavepoint(Savepoint);
        m_sessao.releaseSavepoint(Savepoint);
        throw;
    }
    // Only reached when the savepoint was released. commitRetaining keeps the transaction context
    // for the window.
    m_sessao.commitRetaining();
    if (!leftOut.isEmpty())
        inform(leftOut.join(u'\r'));
    return true;
}

} // namespace orders
