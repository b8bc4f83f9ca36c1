/*
 * Runs the order manager's database work over one shared connection and long-lived session:
 * reading the order list from SP_CONSULTA_PEDIDO, enciphering item prices still stored plain,
 * clearing marks on billed orders, purging old orders, and deleting orders with the return files
 * they leave under RETORNOS. Each public step first calls StartTransactionIfNeeded, so the steps
 * can run in any order on the shared session. FormShow runs convertPlainPrices before anything
 * else, so a failed conversion throws before any mark or order is touched. Both deletion paths end
 * in deleteOrders(keys), which deletes rows under a savepoint and touches the file system only
 * after the commit.
 */
#include "orders/manager/OrderManager.h"

#include "orders/items/ItemWrite.h"
#include "orders/manager/ReturnFiles.h"

#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "core/routines/TStr.h"
#include "core/config/ProgramPaths.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/TextPrices.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace orders {

using platform::db::Statement;
using platform::os::Paths;
using platform::os::Status;
using platform::ui::Answer;
using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::showOnTop;

namespace {

// The return page of an order and its shortage list, when the stored name stays inside RETORNOS.
QStringList returnFiles(const QString& arquivo)
{
    // A blank stored name or one that is not a bare file name gives an empty page path, and then
    // neither file is listed, so the shortage list name is never built from a name that failed
    // that check.
    const QString page = returnPageFile(arquivo);
    return page.isEmpty() ? QStringList() : QStringList{page, shortageListFile(arquivo)};
}

} // namespace

OrderManager::OrderManager(platform::db::Connection& db, platform::db::Transaction& sessao,
                           const core::TDiretivas& windowDirectives)
    : m_db(db), m_sessao(sessao), m_windowDirectives(windowDirectives)
{
}

QVector<OrderListRow> OrderManager::list(const QString& fat)
{
    core::StartTransactionIfNeeded(m_sessao);
    QVector<OrderListRow> rows;
    // The fat text goes to P_FAT unchanged; each result row becomes one OrderListRow.
    Statement query(m_db, m_sessao, QStringLiteral("SELECT * FROM SP_CONSULTA_PEDIDO(:P_FAT)"));
    query.param(QStringLiteral("P_FAT")).setString(fat);
    for (query.execute(); !query.eof(); query.next()) {
        const auto text = [&query](const char* column) { return query.fieldByName(QLatin1String(column)).asString(); };
        OrderListRow row;
        row.order = {text("ID"), text("ENVIADO"), text("FATURADO"), text("CLIENTE"), text("CODDESTINO"), text("FATURAMENT"),
                     text("PRAZO"), text("PRAZO2"), text("OBSNFE"), query.fieldByName(QStringLiteral("DTCRIACAO")).asDateTime()};
        row.RAZAO = text("RAZAO");
        row.NMPZ = text("NMPZ");
        row.NMPZ2 = text("NMPZ2");
        row.DESTINO = text("DESTINO");
        row.ARQUIVO = text("ARQUIVO");
        row.ARQRETORNO = text("ARQRETORNO");
        row.PEDORIGINA = text("PEDORIGINA");
        row.PRECO_TOTAL = query.fieldByName(QStringLiteral("PRECO_TOTAL")).asMoney();
        row.TOTAL_SEM_ST = query.fieldByName(QStringLiteral("TOTAL_SEM_ST")).asMoney();
        // The row's index in the procedure's result, so the third row gets 2;
        // OrderListModel::listOrder sorts on it to restore this order after column sorts.
        row.position = int(rows.size());
        rows.push_back(row);
    }
    return rows;
}

int OrderManager::convertPlainPrices()
{
    // Without enciphered prices nothing is read or written and the session is not started; the
    // count is 0.
    if (!m_windowDirectives.pricesEnciphered())
        return 0;
    core::StartTransactionIfNeeded(m_sessao);
    struct Item
    {
        items::ItemRowKey key;
        QString price, discount;
    };
    // Everything from here to release() is one savepoint step; release() is reached only when no
    // exception was thrown.
    platform::db::SavepointGuard step(m_sessao);
    // All plain items are collected first, and the inner scope ends the reading statement before
    // the update statement is built.
    QVector<Item> plainItems;
    {
        // Picks items whose CPRECO and CDESCONTO are both null and whose order still exists, with
        // PRECO and DESCONTO formatted by FORMAT_VR and a null read as 0.
        Statement plain(m_db, m_sessao,
                        QStringLiteral("SELECT I.ID_PEDIDO,I.CD_PROD,I.CD_KIT,I.BONIFICADO,I.UNIDADE,"
                                       "(SELECT VRFORMAT FROM FORMAT_VR(COALESCE(I.PRECO,0)))PRECO,"
                                       "(SELECT VRFORMAT FROM FORMAT_VR(COALESCE(I.DESCONTO,0)))DESCONTO "
                                       "FROM PEDIDO_ITEM I WHERE (I.CPRECO IS NULL)AND (I.CDESCONTO IS NULL)"
                                       "AND EXISTS(SELECT FIRST 1 1 FROM PEDIDO P WHERE (P.ID=I.ID_PEDIDO)) "
                                       "ORDER BY I.ID_PEDIDO,I.CD_PROD,I.CD_KIT,I.BONIFICADO,I.UNIDADE"));
        for (plain.execute(); !plain.eof(); plain.next()) {
            Item item{items::ItemRowKey::read(plain), {}, {}};
            // The text goes through the one writer of the enciphered form, so that the reader
            // never meets another.
            const auto cipherText = [&](const QString& column) {
                // An empty result means the formatted text is not a number; the throw aborts the
                // whole conversion, naming the product and order.
                const auto value = items::readPriceNumberText(plain.fieldByName(column).asString());
                if (!value)
                    throw std::runtime_error(QStringLiteral("O preço do produto %1 do pedido %2 não é um número.")
                                                 .arg(item.key.product).arg(item.key.order).toStdString());
                return items::encipherItemNumber(m_cipher, *value);
            };
            item.price = cipherText(QStringLiteral("PRECO"));
            item.discount = cipherText(QStringLiteral("DESCONTO"));
            plainItems.push_back(item);
        }
    }
    if (!plainItems.isEmpty()) {
        // One update is prepared and rebound for each item; bindOld fills the OLD_ key parameters
        // that the where clause matches.
        Statement write(m_db, m_sessao,
                        items::itemEncipherStatement(QStringLiteral("(ID_PEDIDO = :OLD_ID_PEDIDO) AND (CD_PROD = :OLD_CD_PROD) "
                                                                    "AND (CD_KIT = :OLD_CD_KIT) AND (BONIFICADO = :OLD_BONIFICADO) "
                                                                    "AND (UNIDADE = :OLD_UNIDADE)")));
        for (const Item& item : plainItems) {
            write.param(QStringLiteral("CPRECO")).setString(item.price);
            write.param(QStringLiteral("CDESCONTO")).setString(item.discount);
            item.key.bindOld(write);
            write.execute();
        }
    }
    // Runs even when no plain items were found, so the working copy is brought up to date on every
    // call with enciphering on.
    items::bringWorkingCopyCurrent(m_db, m_sessao, m_cipher);
    step.release();
    // commitRetaining keeps the session open for the steps that follow.
    m_sessao.commitRetaining();
    return int(plainItems.size());
}

int OrderManager::FormShow(const QDateTime& now)
{
    // The count is not needed here; a failure throws before the marks are cleared.
    convertPlainPrices();
    core::StartTransactionIfNeeded(m_sessao);
    // Clears the mark '1' only on billed orders; a null FATURADO becomes '' through COALESCE, so
    // such an order keeps its mark.
    Statement unmark(m_db, m_sessao,
                     QStringLiteral("UPDATE PEDIDO SET ENVIADO = 'N' WHERE ENVIADO = '1' AND TRIM(COALESCE(FATURADO, '')) = 'S'"));
    unmark.execute();
    unmark.close();
    // The session lives as long as the program: a real commit here, while no cursor is open,
    // lets the engine collect the record versions the day's work left behind.
    m_sessao.commitAtSafePoint();
    // The purge runs only when DEL_PED_10DIAS is exactly "S".
    if (m_windowDirectives.DEL_PED_10DIAS != u"S")
        return 0;
    int days = m_windowDirectives.LIMITEDIASDELPED;
    // A limit of 0 or below falls back to 10 days.
    if (days < 1)
        days = 10;
    Statement old(m_db, m_sessao, QStringLiteral("SELECT ID FROM PEDIDO WHERE DTCRIACAO IS NOT NULL AND DTCRIACAO < :LIMITE"));
    // The comparison is strict: with 10 days, an order created 11 days before now is purged and
    // one created exactly 10 days before is kept.
    old.param(QStringLiteral("LIMITE")).setDateTime(now.addDays(-days));
    QStringList keys;
    for (old.execute(); !old.eof(); old.next())
        keys << old.field(0).asString();
    // The keys are gathered and the cursor closed before the deletion reuses the session.
    old.close();
    if (keys.isEmpty())
        return 0;
    // deleteOrders has already rolled back to its savepoint; the failure becomes an exception
    // carrying its message.
    if (Status deleted = deleteOrders(keys); !deleted)
        throw std::runtime_error(deleted.error().toStdString());
    return int(keys.size());
}

Status OrderManager::deleteOrders(const QStringList& keys)
{
    // files holds the paths to remove after the commit; arquivos holds the stored return names of
    // the deleted orders.
    QStringList files;
    QStringList arquivos;
    core::StartTransactionIfNeeded(m_sessao);
    static const QString Savepoint = QStringLiteral("EXCLUI_PEDIDOS");
    m_sessao.savepoint(Savepoint);
    try {
        Statement arquivo(m_db, m_sessao,
                          QStringLiteral("SELECT COALESCE(NULLIF(TRIM(ARQRETORNO), ''), ARQUIVO) FROM PEDIDO WHERE ID = :ID"));
        Statement items(m_db, m_sessao, QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = :ID"));
        Statement copy(m_db, m_sessao, QStringLiteral("DELETE FROM TMP_PEDIDO_ITEM WHERE ID_PEDIDO = :ID"));
        Statement kits(m_db, m_sessao, QStringLiteral("DELETE FROM KIT_COMPRADO WHERE ID_PEDIDO = :ID"));
        Statement order(m_db, m_sessao, QStringLiteral("DELETE FROM PEDIDO WHERE ID = :ID"));
        for (const QString& key : keys) {
            arquivo.param(QStringLiteral("ID")).setString(key);
            arquivo.execute();
            // A key with no order gives no name, and its deletes below match nothing.
            if (!arquivo.eof() && !arquivo.field(0).isNull())
                arquivos << arquivo.field(0).asString();
            arquivo.close();
            // The items, the working copy and the kits go before the order row itself.
            for (Statement* s : {&items, &copy, &kits, &order}) {
                s->param(QStringLiteral("ID")).setString(key);
                s->execute();
            }
        }
        // One return answers every order of its exchange: its files stay while an order names them.
        arquivos.removeDuplicates();
        // This runs after every delete, so orders removed in the same call no longer count as
        // naming a file.
        Statement named(m_db, m_sessao,
                        QStringLiteral("SELECT FIRST 1 1 FROM PEDIDO WHERE ARQRETORNO = :ARQUIVO OR ARQUIVO = :ARQUIVO"));
        for (const QString& name : std::as_const(arquivos)) {
            named.param(QStringLiteral("ARQUIVO")).setString(name);
            named.execute();
            // A name still used by any remaining order in either column keeps its files: if two
            // deleted orders share a return with a kept third, nothing is queued.
            if (named.eof())
                files << returnFiles(name);
            named.close();
        }
        m_sessao.releaseSavepoint(Savepoint);
        m_sessao.commitRetaining();
    } catch (const std::exception& e) {
        // Any exception rolls back every delete of this call and drops the savepoint; the queued
        // files are discarded, so none is removed.
        m_sessao.rollbackToSavepoint(Savepoint);
        m_sessao.releaseSavepoint(Savepoint);
        return Status::failure(QString::fromUtf8(e.what()));
    }
    // Paths are resolved from RETORNOS-relative names; only regular files that are not symbolic
    // links are removed, and a file that cannot be removed does not change the result.
    for (const QString& file : files) {
        const QFileInfo info(Paths::resolve(file));
        if (info.isFile() && !info.isSymLink())
            QFile::remove(info.filePath());
    }
    // An empty Status means success.
    return {};
}

bool OrderManager::deleteOrders(const QVector<OrderListRow>& rows, core::PathConfig& paths,
                                         const std::function<void()>& readListAgain)
{
    // Returns false without asking anything.
    if (rows.isEmpty()) {
        showOnTop(QStringLiteral("Não existem pedidos para exclusão!"), QStringLiteral("Exclusão!"), Icon::Error);
        return false;
    }
    QStringList keys;
    for (const OrderListRow& row : rows) {
        // Only rows marked ENVIADO "1" are deleted.
        if (row.marked())
            keys << row.order.ID;
    }
    if (keys.isEmpty()) {
        showOnTop(QStringLiteral("Escolha ao menos um pedido para exclusão!"), QStringLiteral("Erro de exclusão!"), Icon::Error);
        return false;
    }
    const QString question = core::TStr::formatTemplate(QStringLiteral("Confirmar a seleção de ({0}) pedido(s) para exclusão?"),
                                                        {QString::number(keys.size())});
    // Any answer but Yes returns true with nothing deleted.
    if (showOnTop(question, QStringLiteral("Confirmação!"), Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes)
        return true;
    // The pending order file may hold orders that are about to disappear.
    core::LoadProgramPaths(m_db, m_sessao, paths);
    if (const QString pending = paths.pendingOrderFile(); !pending.isEmpty() && QFileInfo(pending).isFile())
        QFile::remove(pending);
    if (Status deleted = deleteOrders(keys); !deleted)
        throw std::runtime_error(deleted.error().toStdString());
    // Runs before the count message is shown.
    if (readListAgain)
        readListAgain();
    // The count is reported only when more than one order was deleted.
    if (keys.size() > 1)
        showOnTop(core::TStr::formatTemplate(QStringLiteral("Foram excluidos ({0}) pedidos!"), {QString::number(keys.size())}),
             QStringLiteral("Informação"), Icon::Information);
    return true;
}

} // namespace orders
