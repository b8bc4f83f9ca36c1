/*
 * Keeps one order's PEDIDO header row in a cached data set, together with the ID counter table and
 * the lookup lists of customers, branches, conditions and terms. open() either reserves a new
 * number and inserts an empty row, or loads a stored order and positions the lists on its values.
 * Edits go through setPedidoValue and setPedidoText into the cached row. close() saves the row, or
 * undoes a new order that never got an item. The session transaction is shared, and commitWork
 * commits it only once the order has a stored item.
 */
#include "orders/OrderSession.h"
#include "core/directives/TDiretivas.h"

#include "platform/os/Clock.h"
#include "core/database/Database.h"
#include "core/routines/TStr.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/OrderKey.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Pause.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QLoggingCategory>

namespace orders {

namespace {

Q_LOGGING_CATEGORY(lcOrder, "tessora.orders")

using platform::db::DataSet;
using platform::db::DbError;
using platform::db::Statement;

using core::isSOrO;


// Every warning about the order being loaded goes through this one OK-only message.
void attention(const QString& text)
{
    platform::ui::Dialogs::current().show(
        platform::ui::Message{text, QStringLiteral("Atenção"), platform::ui::Icon::Warning, platform::ui::Buttons::Ok,
                              platform::ui::Answer::None, true});
}

QString fmt(const QString& text, const QStringList& values)
{
    return core::TStr::formatTemplate(text, values);
}

} // namespace

// The statements depend only on SEPARA_LINHA. When isSOrO holds for it, insert, update and refresh
// also carry PRAZO2; otherwise that column is never written or read.
OrderStatements orderStatements(const core::TDiretivas& dir)
{
    OrderStatements s;
    if (!isSOrO(dir.SEPARA_LINHA)) {
        s.pedidoInsert = QStringLiteral(
            "INSERT INTO PEDIDO(ARQUIVO,CLIENTE,CODDESTINO,DESTINO,DTCRIACAO,ENVIADO,FATURADO,FATURAMENT,ID,MARCADO,"
            "PEDORIGINA,SETOR,OBSNFE,OBSENT,PRAZO)VALUES(:ARQUIVO,:CLIENTE,:CODDESTINO,:DESTINO,:DTCRIACAO,:ENVIADO,"
            ":FATURADO,:FATURAMENT,:ID,:MARCADO,:PEDORIGINA,:SETOR,:OBSNFE,:OBSENT,:PRAZO)");
        s.pedidoModify = QStringLiteral(
            "UPDATE PEDIDO SET ARQUIVO=:ARQUIVO,CLIENTE=:CLIENTE,CODDESTINO=:CODDESTINO,DESTINO=:DESTINO,"
            "DTCRIACAO=:DTCRIACAO,DTULTATU=:DTULTATU,ENVIADO=:ENVIADO,FATURADO=:FATURADO,FATURAMENT=:FATURAMENT,ID=:ID,"
            "MARCADO=:MARCADO,PEDORIGINA=:PEDORIGINA,SETOR=:SETOR,OBSNFE=:OBSNFE,OBSENT=:OBSENT,PRAZO=:PRAZO "
            "WHERE (ID=:OLD_ID)");
        s.pedidoRefresh = QStringLiteral(
            "SELECT ID,CLIENTE,FATURAMENT,CODDESTINO,DESTINO,FATURADO,ENVIADO,ARQUIVO,SETOR,DTCRIACAO,DTULTATU,MARCADO,"
            "PEDORIGINA,OBSNFE,OBSENT,PRAZO FROM PEDIDO WHERE (ID=:ID)");
    } else {
        s.pedidoInsert = QStringLiteral(
            "INSERT INTO PEDIDO(ARQUIVO,CLIENTE,CODDESTINO,DESTINO,DTCRIACAO,ENVIADO,FATURADO,FATURAMENT,ID,MARCADO,"
            "PEDORIGINA,SETOR,OBSNFE,OBSENT,PRAZO,PRAZO2)VALUES(:ARQUIVO,:CLIENTE,:CODDESTINO,:DESTINO,:DTCRIACAO,"
            ":ENVIADO,:FATURADO,:FATURAMENT,:ID,:MARCADO,:PEDORIGINA,:SETOR,:OBSNFE,:OBSENT,:PRAZO,:PRAZO2)");
        s.pedidoModify = QStringLiteral(
            "UPDATE PEDIDO SET ARQUIVO=:ARQUIVO,CLIENTE=:CLIENTE,CODDESTINO=:CODDESTINO,DESTINO=:DESTINO,"
            "DTCRIACAO=:DTCRIACAO,DTULTATU=:DTULTATU,ENVIADO=:ENVIADO,FATURADO=:FATURADO,FATURAMENT=:FATURAMENT,ID=:ID,"
            "MARCADO=:MARCADO,PEDORIGINA=:PEDORIGINA,SETOR=:SETOR,OBSNFE=:OBSNFE,OBSENT=:OBSENT,PRAZO=:PRAZO,"
            "PRAZO2=:PRAZO2 WHERE (ID=:OLD_ID)");
        s.pedidoRefresh = QStringLiteral(
            "SELECT ID,CLIENTE,FATURAMENT,CODDESTINO,DESTINO,FATURADO,ENVIADO,ARQUIVO,SETOR,DTCRIACAO,DTULTATU,MARCADO,"
            "PEDORIGINA,OBSNFE,OBSENT,PRAZO,PRAZO2 FROM PEDIDO WHERE (ID=:ID)");
    }
    s.itemSelect = QStringLiteral("SELECT * FROM SP_SEL_ITENS_PEDIDO(:P_PEDIDO,:P_PROMO,:T_ITENS)ORDER BY DT DESC");
    return s;
}

OrderSession::OrderSession(platform::db::Connection& db, platform::db::Transaction& sessao,
                           const core::TDiretivas& directives, QString programFolder)
    : m_db(db), m_sessao(sessao), m_dir(directives), m_programFolder(std::move(programFolder)),
      m_statements(orderStatements(m_dir)), m_items(std::make_unique<StoredOrderItems>(db, sessao))
{
    using core::Procedure;
    using core::procedureContract;
    BranchUsesST = false;
    // The promo check starts pending only when CARREGA_PROD_PROMO is "A" or "T"; opening a stored
    // order clears it.
    PromoCheckPending = m_dir.CARREGA_PROD_PROMO == u"A" || m_dir.CARREGA_PROD_PROMO == u"T";
    LineMinimumOff = false;
    HeaderCheckOn = false;
    ItemsPromoArg = -1;
    ItemsKindArg = QStringLiteral("T");
    // DbFolder is the DB folder under the program folder, always with a trailing slash.
    DbFolder = QDir(m_programFolder).filePath(QStringLiteral("DB")) + u'/';

    m_pedido = core::CreateIBDataSet(db, sessao);
    m_pedido->setSelectSql(QStringLiteral("select * from PEDIDO WHERE ID = :ID"));
    m_pedido->setInsertSql(m_statements.pedidoInsert);
    m_pedido->setModifySql(m_statements.pedidoModify);
    m_pedido->setRefreshSql(m_statements.pedidoRefresh);
    m_pedido->setDeleteSql(QStringLiteral("DELETE FROM PEDIDO WHERE ID = :OLD_ID"));
    // With cached updates, each write path below follows post with applyUpdates, and a failure is
    // dropped with cancelUpdates.
    m_pedido->setCachedUpdates(true);

    m_vid = core::CreateIBDataSet(db, sessao);
    m_vid->setSelectSql(QStringLiteral("SELECT * FROM ID"));
    m_vid->setModifySql(QStringLiteral("UPDATE ID SET ID = :ID"));
    m_vid->setInsertSql(QStringLiteral("INSERT INTO ID (ID) VALUES (:ID)"));
    m_vid->setCachedUpdates(true);

    m_vCliente = core::CreateIBDataSet(db, sessao);
    m_vCliente->setSelectSql(procedureContract(Procedure::SP_GET_CLIENTES).selectAll());
    m_vEmpresa = core::CreateIBDataSet(db, sessao);
    m_vEmpresa->setSelectSql(procedureContract(Procedure::SP_GET_FILIAIS).selectAll());
    m_vCondicao = core::CreateIBDataSet(db, sessao);
    m_vCondicao->setSelectSql(procedureContract(Procedure::SP_GET_CONDICOES).selectAll());
    m_vPrazos = core::CreateIBDataSet(db, sessao);
    m_vPrazos->setSelectSql(procedureContract(Procedure::SP_GET_PRAZOS).selectAll(3));
    m_vPrazos2 = core::CreateIBDataSet(db, sessao);
    m_vPrazos2->setSelectSql(procedureContract(Procedure::SP_GET_PRAZOS).selectAll(4));

    // Two-term mode needs at least two product lines in the load.
    int lines = 0;
    // A failed count is logged and leaves 0 lines, which turns two-term mode off.
    try {
        core::StartTransactionIfNeeded(m_sessao);
        Statement count(m_db, m_sessao, QStringLiteral("SELECT COUNT(*) FROM LINHA"));
        count.execute();
        lines = count.field(0).asInteger();
    } catch (const DbError& e) {
        qCWarning(lcOrder).noquote() << "product lines:" << e.message();
    }
    setProductLineCount(lines);
}

OrderSession::~OrderSession() = default;

void OrderSession::setItems(std::unique_ptr<OrderItems> items)
{
    m_items = std::move(items);
}

void OrderSession::setProductLineCount(int lines)
{
    // All three must hold. For example, a single row in LINHA keeps two-term mode off whatever the
    // directives say.
    m_twoTermMode = isSOrO(m_dir.SEPARA_LINHA) && isSOrO(m_dir.PRAZO_LINHA) && lines >= 2;
}

bool OrderSession::twoTermStatements() const
{
    // Unlike m_twoTermMode, this follows SEPARA_LINHA alone, matching the PEDIDO statements that
    // orderStatements chose.
    return isSOrO(m_dir.SEPARA_LINHA);
}

bool OrderSession::usesSecondTermList() const
{
    // PRAZO_LINHA must be exactly "S" here, which is stricter than the isSOrO test in
    // setProductLineCount.
    return isSOrO(m_dir.SEPARA_LINHA) && m_dir.PRAZO_LINHA == u"S";
}

QString OrderSession::orderKey() const
{
    // An empty key means "no order row"; the readers and writers below check it first.
    if (!m_pedido->isOpen() || m_pedido->isEmpty())
        return {};
    return m_pedido->fieldByName(QStringLiteral("ID")).asString();
}

QDateTime OrderSession::creationTime() const
{
    return orderKey().isEmpty() ? QDateTime() : m_pedido->fieldByName(QStringLiteral("DTCRIACAO")).asDateTime();
}

QDateTime OrderSession::changeTime() const
{
    return orderKey().isEmpty() ? QDateTime() : m_pedido->fieldByName(QStringLiteral("DTULTATU")).asDateTime();
}

// --- opening ---------------------------------------------------------------------------------------

bool OrderSession::open(int number)
{
    // Tag keeps the number asked for (-1 for a new order) until close(), where removeEmptyOrder
    // reads it. EditedOrderNumber holds the number only while opening and is reset to 0 before
    // open returns.
    Tag = number;
    EditedOrderNumber = number == -1 ? 0 : number;
    ExportRequested = false;
    HeaderChanged = false;
    NewOrder = false;
    for (HeaderRow row : {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term, HeaderRow::Term2})
        list(row).close();
    m_pedido->close();
    core::StartTransactionIfNeeded(m_sessao);
    // The lists below the customer open as the header is filled: a list merely opened never
    // counts as a choice.
    m_vCliente->open();

    // m_stored starts true and is cleared only for a new order. While it is false, commitWork and
    // close treat the order as not yet kept.
    m_stored = true;
    // reserveOrderId is true for a stored order's number. For -1 it advances the counter and
    // returns false.
    if (reserveOrderId(number)) {
        PromoCheckPending = false;
        HeaderCheckOn = false;
        if (!loadOrder(number))
            return false;
    } else {
        HeaderCheckOn = true;
        NewOrder = true;
        m_stored = false;
        // The items are emptied before the row exists and read again under the new key once it
        // does.
        m_items->reopen({});
        if (!createOrderRow())
            return false;
        m_items->reopen(orderKey());
    }
    m_opened = true;
    if (m_hooks.recalcTotals)
        m_hooks.recalcTotals();
    EditedOrderNumber = 0;
    readBalance();
    return true;
}

bool OrderSession::reserveOrderId(int number)
{
    m_vid->close();
    m_vid->open();
    core::StartTransactionIfNeeded(m_sessao);
    // The counter set is reopened on every call, so the value read below is the stored one.
    if (number != -1)
        return true;
    // An empty ID table starts numbering at 1; otherwise the last number grows by one. For
    // example, 41 becomes 42, which createOrderRow turns into "00000042".
    if (m_vid->isEmpty()) {
        m_vid->append();
        m_vid->fieldByName(QStringLiteral("ID")).setInteger(1);
    } else {
        const qint64 last = m_vid->fieldByName(QStringLiteral("ID")).asInt64();
        m_vid->edit();
        m_vid->fieldByName(QStringLiteral("ID")).setInteger(last + 1);
    }
    // Committed with the order's first item (commitWork), or undone with the order.
    m_vid->applyUpdates();
    m_vid->close();
    m_vid->open();
    return false;
}

bool OrderSession::orderHasStoredItems()
{
    Statement items(m_db, m_sessao, QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = :ID_PEDIDO"));
    items.param(QStringLiteral("ID_PEDIDO")).setString(orderKey());
    items.execute();
    // No row and a count of 0 both mean no stored item.
    return !items.eof() && items.field(0).asInt64() > 0;
}

void OrderSession::commitWork()
{
    core::StartTransactionIfNeeded(m_sessao);
    // Nothing is committed for a new order until it has a stored item. That first commit marks it
    // stored, so later calls commit at once.
    if (!m_stored) {
        if (orderKey().isEmpty() || !orderHasStoredItems())
            return;
        m_stored = true;
    }
    // commitRetaining keeps the transaction context and the open data sets after committing.
    m_sessao.commitRetaining();
}

bool OrderSession::createOrderRow()
{
    for (int repairs = 0;; ++repairs) {
        // The number is read from the counter row on each attempt, so a repair that moves the
        // counter changes the key tried next.
        const qint64 number = m_vid->isEmpty() ? 0 : m_vid->fieldByName(QStringLiteral("ID")).asInt64();
        const QString key = formatOrderKey(number);
        try {
            m_pedido->close();
            // The set is opened on "-1" only so that append has an open set. After the insert it
            // is reopened on the real key, so orderKey() and field reads see the stored row.
            m_pedido->paramByName(QStringLiteral("ID")).setString(QStringLiteral("-1"));
            m_pedido->open();
            core::StartTransactionIfNeeded(m_sessao);
            m_pedido->append();
            m_pedido->fieldByName(QStringLiteral("ID")).setString(key);
            m_pedido->fieldByName(QStringLiteral("DTCRIACAO")).setDateTime(platform::os::Clock::now());
            m_pedido->fieldByName(QStringLiteral("ENVIADO")).setString(QStringLiteral("N"));
            m_pedido->fieldByName(QStringLiteral("FATURADO")).setString(QStringLiteral("N"));
            m_pedido->applyUpdates();
            m_pedido->close();
            m_pedido->paramByName(QStringLiteral("ID")).setString(key);
            m_pedido->open();
            return true;
        } catch (const DbError& e) {
            // The failed insert was undone to its own savepoint; the rest of the session's work stays.
            if (m_pedido->isOpen())
                m_pedido->cancelUpdates();
            // Only a key violation is repaired, at most MaxKeyRepairs times. Each repair commits
            // and rereads the counter before the next attempt.
            if (e.isKeyViolation() && repairs < MaxKeyRepairs) {
                try {
                    // The counter is behind the stored keys (orders imported, a copied database).
                    Statement repair(m_db, m_sessao,
                                     core::procedureContract(core::Procedure::CORRIGE_IDPEDIDO).execute());
                    repair.execute();
                    m_sessao.commitRetaining();
                    m_vid->close();
                    m_vid->open();
                    continue;
                } catch (const DbError& repairError) {
                    // A failed repair, like any other error, gives the number back and leaves no
                    // row open, so open() returns false.
                    giveNumberBack(number);
                    platform::ui::error(QStringLiteral("Não foi possível criar o pedido.\r%1").arg(repairError.message()));
                    return false;
                }
            }
            giveNumberBack(number);
            if (e.isKeyViolation())
                platform::ui::error(QStringLiteral("Não foi possível criar o pedido: o número %1 já está em uso e a "
                                                   "numeração não pôde ser corrigida.\r%2")
                                        .arg(key, e.message()));
            else
                platform::ui::error(QStringLiteral("Não foi possível criar o pedido.\r%1").arg(e.message()));
            m_pedido->close();
            return false;
        }
    }
}

void OrderSession::giveNumberBack(qint64 number)
{
    // Only while the counter still stands at this number: a number below one given out later
    // is never handed out twice.
    try {
        core::StartTransactionIfNeeded(m_sessao);
        m_vid->close();
        m_vid->open();
        // For example, if this session took 42, a counter still at 42 goes back to 41. If another
        // session has moved it to 43, it is left alone.
        if (m_vid->isEmpty() || m_vid->fieldByName(QStringLiteral("ID")).asInt64() != number)
            return;
        m_vid->edit();
        m_vid->fieldByName(QStringLiteral("ID")).setInteger(number - 1);
        m_vid->applyUpdates();
        m_sessao.commitRetaining();
    } catch (const DbError& e) {
        // Failures here are only logged; the caller reports its own error.
        if (m_vid->isOpen())
            m_vid->cancelUpdates();
        qCWarning(lcOrder).noquote() << "order number not given back:" << e.message();
    }
}

bool OrderSession::loadOrder(int number)
{
    const QString key = formatOrderKey(number);
    // The items are emptied first, so an order that has vanished shows none.
    m_items->reopen({});
    m_pedido->close();
    m_pedido->paramByName(QStringLiteral("ID")).setString(key);
    m_pedido->open();
    if (m_pedido->isEmpty()) {
        // Deleted meanwhile (by the order manager, a purge): nothing to show, nothing to write.
        m_pedido->close();
        attention(fmt(QStringLiteral("O pedido nº {0} não existe mais.\rA tela será fechada."), {key}));
        return false;
    }
    m_items->reopen(key);
    platform::os::pause(150);

    const std::optional<int> customer = pedidoInt(QStringLiteral("CLIENTE"));
    // The customer list is positioned only while a stored order is opening, because
    // EditedOrderNumber is 0 otherwise.
    if (EditedOrderNumber != 0 && customer)
        m_vCliente->locate(QStringLiteral("ID"), std::int64_t(*customer));
    reopenBranches();
    platform::os::pause(150);
    reopenConditions();
    platform::os::pause(150);
    reopenTerms(false);
    if (usesSecondTermList())
        reopenTerms(true);
    platform::os::pause(150);

    // The branch and the condition are positioned once, each followed by a pause, and again for
    // the tests below: the window's seven waits, kept so that the lists settle as they always did.
    const std::optional<int> condition = pedidoInt(QStringLiteral("FATURAMENT"));
    // branchAsInteger gives -1 when CODDESTINO is null or not a number.
    m_vEmpresa->locate(QStringLiteral("ID"), std::int64_t(branchAsInteger()));
    platform::os::pause(150);
    if (condition)
        m_vCondicao->locate(QStringLiteral("ID"), std::int64_t(*condition));
    platform::os::pause(150);

    if (!m_vEmpresa->locate(QStringLiteral("ID"), std::int64_t(branchAsInteger()))) {
        attention(QStringLiteral("Não foi possível localizar a filial do pedido.\rFavor escolher outra."));
        // A missing branch still opens the order (true), but the condition and term checks are
        // skipped and HeaderChanged stays false.
        return true;
    }
    BranchUsesST = m_vEmpresa->fieldByName(QStringLiteral("USA_ST")).asString() == u"S";
    const bool conditionFound = condition && m_vCondicao->locate(QStringLiteral("ID"), std::int64_t(*condition));
    if (!conditionFound) {
        attention(QStringLiteral("A condição deste pedido não existe mais.\rFavor escolher outra.\rOBS: Valores de preço, "
                                 "desconto e ST poderão variar de acordo com a condição selecionada."));
    } else {
        // DESATIVA_MINIMO_LINHA is read only when the condition list has that column; otherwise
        // LineMinimumOff keeps its value.
        if (m_vCondicao->findField(QStringLiteral("DESATIVA_MINIMO_LINHA")))
            LineMinimumOff = m_vCondicao->fieldByName(QStringLiteral("DESATIVA_MINIMO_LINHA")).asString() == u"S";
        platform::os::pause(150);
        const bool termFound = locateKey(HeaderRow::Term, pedidoInt(QStringLiteral("PRAZO")));
        bool missing = !termFound;
        if (usesSecondTermList()) {
            const bool term2Found = locateKey(HeaderRow::Term2, pedidoInt(QStringLiteral("PRAZO2")));
            // With two term lists, the warning appears only when neither term is found; finding
            // one of them is enough.
            missing = !termFound && !term2Found;
        }
        if (missing)
            attention(QStringLiteral("O prazo deste pedido não existe mais.\rFavor escolher um."));
    }
    const std::optional<int> term = pedidoInt(QStringLiteral("PRAZO"));
    // The test uses the first term list's current row. A null PRAZO, a closed or empty list, or a
    // row with another ID_PZ all count as changed.
    const bool termMatches = m_vPrazos->isOpen() && !m_vPrazos->isEmpty() && term
                           && m_vPrazos->fieldByName(QStringLiteral("ID_PZ")).asInteger() == *term;
    HeaderChanged = !conditionFound || !termMatches;
    return true;
}

// --- closing ---------------------------------------------------------------------------------------

void OrderSession::close()
{
    // m_opened makes close run once per successful open; a second call does nothing.
    if (!m_opened)
        return;
    m_opened = false;
    if (!m_stored) {
        // A new order whose first item never came: its row and its number are undone together.
        try {
            m_items->reopen(orderKey());
            // Both the window's items and PEDIDO_ITEM must be empty before the new order is
            // undone.
            if (!hasItems() && !orderHasStoredItems()) {
                if (m_pedido->isOpen())
                    m_pedido->cancelUpdates();
                // rollbackRetaining discards the session's uncommitted work, here the row insert
                // and the counter increment.
                if (m_sessao.isActive())
                    m_sessao.rollbackRetaining();
                m_pedido->close();
                m_items->reopen({});
                for (HeaderRow row : {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term, HeaderRow::Term2})
                    list(row).close();
                return;
            }
            // An item turned up, so the order is kept like a stored one and saved below.
            m_stored = true;
        } catch (const DbError& e) {
            // After a database error the order is not undone, and it goes on to the normal save.
            qCWarning(lcOrder).noquote() << "new order not undone:" << e.message();
        }
    }
    try {
        saveHeader();
    } catch (const std::exception& e) {
        qCWarning(lcOrder) << "order header not saved:" << e.what();
    }
    try {
        core::StartTransactionIfNeeded(m_sessao);
        m_items->reopen(orderKey());
        // The items were read again just above, so this test reflects them as they are now.
        if (!hasItems())
            removeEmptyOrder();
        else if (isSOrO(m_dir.SEPARA_LINHA))
            zeroTermsOfEmptyLines();
    } catch (const DbError& e) {
        if (m_pedido->isOpen())
            m_pedido->cancelUpdates();
        platform::ui::error(QStringLiteral("Erro ao fechar o pedido.\r%1").arg(e.message()));
    }
    for (HeaderRow row : {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term, HeaderRow::Term2})
        list(row).close();
}

void OrderSession::saveHeader()
{
    if (!m_pedido->isOpen() || m_pedido->isEmpty())
        return;
    core::StartTransactionIfNeeded(m_sessao);
    // The row holds what the user chose in the lookups; a failure leaves the stored header as
    // it was and the rest of the session's work untouched.
    platform::db::SavepointGuard guard(m_sessao);
    try {
        m_pedido->post();
        m_pedido->applyUpdates();
    } catch (...) {
        // The cached change is dropped and the exception goes on to close(), which logs it and
        // continues.
        m_pedido->cancelUpdates();
        throw;
    }
    guard.release();
    // Committing here keeps the header even if the cleanup in close() fails later.
    m_sessao.commitRetaining();
}

void OrderSession::removeEmptyOrder()
{
    // Tag -1 marks an order created in this session, and only then does its number go back. For
    // example, the key "00000042" gives 42.
    if (Tag == -1 && m_pedido->isOpen() && !m_pedido->isEmpty()) {
        bool ok = false;
        const qint64 number = orderKey().toLongLong(&ok);
        if (ok)
            giveNumberBack(number);
    }
    if (m_pedido->isOpen() && !m_pedido->isEmpty()) {
        m_pedido->deleteRecord();
        m_pedido->applyUpdates();
    }
    // The commit runs even when there was no row to delete, so the number given back is kept.
    m_sessao.commitRetaining();
}

void OrderSession::zeroTermsOfEmptyLines()
{
    if (!m_pedido->isOpen() || m_pedido->isEmpty())
        return;
    if (!m_items->hasLine(1)) {
        setPedidoValue(QStringLiteral("PRAZO"), 0);
        m_pedido->applyUpdates();
        m_sessao.commitRetaining();
    }
    // PRAZO2 exists only in the two-term statements, so it is touched only when they are in use.
    if (twoTermStatements() && !m_items->hasLine(2)) {
        setPedidoValue(QStringLiteral("PRAZO2"), 0);
        m_pedido->applyUpdates();
        m_sessao.commitRetaining();
    }
}

// --- remarks -----------------------------------------------------------------------------------------

QString OrderSession::invoiceRemark() const
{
    // With no order the remark is empty; a stored remark is trimmed of surrounding blanks.
    return orderKey().isEmpty() ? QString() : m_pedido->fieldByName(QStringLiteral("OBSNFE")).asString().trimmed();
}

void OrderSession::setInvoiceRemark(const QString& text)
{
    // The text is trimmed and cut to 60 characters; empty text stores null.
    setPedidoText(QStringLiteral("OBSNFE"), text.trimmed().left(60));
}

// --- order row helpers ---------------------------------------------------------------------------------

void OrderSession::editPedido()
{
    // Only a row in Browse state is put into edit; a row already being inserted or edited stays in
    // that state.
    if (m_pedido->state() == platform::db::DataSetState::Browse)
        m_pedido->edit();
}

void OrderSession::setPedidoValue(const QString& column, const std::optional<int>& value)
{
    if (orderKey().isEmpty())
        return;
    editPedido();
    // nullopt writes null. post leaves the change cached until the next applyUpdates, for example
    // in saveHeader.
    if (value)
        m_pedido->fieldByName(column).setInteger(*value);
    else
        m_pedido->fieldByName(column).setNull();
    m_pedido->post();
}

void OrderSession::setPedidoText(const QString& column, const QString& value)
{
    if (orderKey().isEmpty())
        return;
    editPedido();
    if (value.isEmpty())
        m_pedido->fieldByName(column).setNull();
    else
        m_pedido->fieldByName(column).setString(value);
    m_pedido->post();
}

std::optional<int> OrderSession::pedidoInt(const QString& column)
{
    if (orderKey().isEmpty())
        return std::nullopt;
    const auto field = m_pedido->findField(column);
    if (!field || field->isNull())
        return std::nullopt;
    bool ok = false;
    // Reading the text and trimming it accepts " 12 " as 12; text that is not a whole number gives
    // nullopt.
    const int value = field->asString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int OrderSession::branchAsInteger()
{
    // -1 stands for a missing or unreadable CODDESTINO.
    return pedidoInt(QStringLiteral("CODDESTINO")).value_or(-1);
}

} // namespace orders
