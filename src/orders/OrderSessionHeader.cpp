// The order header of the order session: customer, branch, payment condition and term(s),
// filled top-down, with the guards, the header check and lock, the limit and balance and the
// customer's documents.

#include "orders/OrderSession.h"
#include "core/directives/TDiretivas.h"

#include "core/database/Database.h"
#include "core/routines/TStr.h"
#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace orders {

namespace {

using platform::db::DataSet;
using platform::db::Statement;

using core::isSOrO;

// Shows the text as a warning with the title "Informação" and a single OK button; every guard and
// header message of this file goes through it.
void information(const QString& text)
{
    platform::ui::Dialogs::current().show(
        platform::ui::Message{text, QStringLiteral("Informação"), platform::ui::Icon::Warning, platform::ui::Buttons::Ok,
                              platform::ui::Answer::None, true});
}

// Shared by every session of the program run, not kept per window; it starts true, so the
// documents alert is on until the check box switches it off for the rest of the run.
bool alertEnabledFlag = true;

} // namespace

// Maps each header row to the dataset behind its lookup. The return after the switch is reached
// only for a value outside the enum, which falls back to the customer list.
DataSet& OrderSession::list(HeaderRow row)
{
    switch (row) {
    case HeaderRow::Customer: return *m_vCliente;
    case HeaderRow::Branch: return *m_vEmpresa;
    case HeaderRow::Condition: return *m_vCondicao;
    case HeaderRow::Term: return *m_vPrazos;
    case HeaderRow::Term2: return *m_vPrazos2;
    }
    return *m_vCliente;
}

QString OrderSession::rowHint(HeaderRow row)
{
    switch (row) {
    case HeaderRow::Customer: return QStringLiteral("Cliente");
    case HeaderRow::Branch: return QStringLiteral("Filial");
    case HeaderRow::Condition: return QStringLiteral("Faturamento");
    case HeaderRow::Term:
    case HeaderRow::Term2: return QStringLiteral("Prazo");
    }
    return {};
}

// Moves the list's cursor to the row with this key and reports whether it was found. It is false
// without a value or with a closed or empty list. Term lists are keyed by ID_PZ and the others by
// ID. Callers such as rowText and branchExit read fields at the cursor this leaves behind.
bool OrderSession::locateKey(HeaderRow row, const std::optional<int>& value)
{
    DataSet& l = list(row);
    if (!value || !l.isOpen() || l.isEmpty())
        return false;
    const QString key = row == HeaderRow::Term || row == HeaderRow::Term2 ? QStringLiteral("ID_PZ") : QStringLiteral("ID");
    return l.locate(key, std::int64_t(*value));
}

// Reads the value from the order row, not from the lookup. A key can therefore be stored while its
// list no longer holds it, and rowText then shows nothing for it.
std::optional<int> OrderSession::rowValue(HeaderRow row)
{
    switch (row) {
    case HeaderRow::Customer: return pedidoInt(QStringLiteral("CLIENTE"));
    case HeaderRow::Branch: return pedidoInt(QStringLiteral("CODDESTINO"));
    case HeaderRow::Condition: return pedidoInt(QStringLiteral("FATURAMENT"));
    case HeaderRow::Term: return pedidoInt(QStringLiteral("PRAZO"));
    case HeaderRow::Term2: return pedidoInt(QStringLiteral("PRAZO2"));
    }
    return std::nullopt;
}

// Empty when the row does not exist, has no value, or its value is not in the list as last opened.
// So a stored key that a reopened list dropped counts as empty everywhere below. A condition shows
// its code only after conditionExit. For example, ID 12 with DESCRICAO "30 DIAS" shows "12 - 30
// DIAS".
QString OrderSession::rowText(HeaderRow row)
{
    if (!rowExists(row) || !locateKey(row, rowValue(row)))
        return {};
    DataSet& l = list(row);
    switch (row) {
    case HeaderRow::Customer:
    case HeaderRow::Branch: return l.fieldByName(QStringLiteral("RAZAO")).asString();
    case HeaderRow::Condition:
        if (m_conditionShowsCode)
            return l.fieldByName(QStringLiteral("ID")).asString() + QStringLiteral(" - ")
                 + l.fieldByName(QStringLiteral("DESCRICAO")).asString();
        return l.fieldByName(QStringLiteral("DESCRICAO")).asString();
    case HeaderRow::Term:
    case HeaderRow::Term2: return l.fieldByName(QStringLiteral("PZS")).asString();
    }
    return {};
}

bool OrderSession::rowExists(HeaderRow row) const
{
    return row != HeaderRow::Term2 || m_twoTermMode;
}

// Two tests in turn. The first is order: the row above must show text, and the customer always
// passes. The second is the lock: with items only Term stays enabled, and Term2 only when the
// second term list is in use.
bool OrderSession::rowEnabled(HeaderRow row)
{
    if (!rowExists(row))
        return false;
    bool byOrder = true;
    switch (row) {
    case HeaderRow::Customer: byOrder = true; break;
    case HeaderRow::Branch: byOrder = !rowText(HeaderRow::Customer).isEmpty(); break;
    case HeaderRow::Condition: byOrder = !rowText(HeaderRow::Branch).isEmpty(); break;
    case HeaderRow::Term:
    case HeaderRow::Term2: byOrder = !rowText(HeaderRow::Condition).isEmpty(); break;
    }
    if (!byOrder)
        return false;
    if (!headerLocked())
        return true;
    if (row == HeaderRow::Term)
        return true;
    if (row == HeaderRow::Term2)
        return usesSecondTermList();
    return false;
}

// Checks only the row directly above. For example, Term with an empty condition returns Condition
// and shows "Informe um Faturamento!", even when customer and branch are also empty. The customer
// row is never guarded.
std::optional<HeaderRow> OrderSession::guard(HeaderRow row, bool showMessage)
{
    HeaderRow above = HeaderRow::Customer;
    QString message;
    switch (row) {
    case HeaderRow::Customer: return std::nullopt;
    case HeaderRow::Branch: above = HeaderRow::Customer; message = QStringLiteral("Informe um Cliente!"); break;
    case HeaderRow::Condition: above = HeaderRow::Branch; message = QStringLiteral("Informe uma Filial!"); break;
    case HeaderRow::Term:
    case HeaderRow::Term2: above = HeaderRow::Condition; message = QStringLiteral("Informe um Faturamento!"); break;
    }
    if (!rowText(above).isEmpty())
        return std::nullopt;
    if (showMessage)
        information(message);
    return above;
}

// Walks Customer, Branch, Condition and Term, and reports the first row that is enabled but shows
// nothing. Disabled rows are skipped, so an empty customer is reported and the branch below it is
// not. Term2 is checked only when all four pass. For Branch the message reads "Filial deve ser
// informado(a)!".
std::optional<HeaderRow> OrderSession::validateHeader(bool active)
{
    if (!active)
        return std::nullopt;
    std::optional<HeaderRow> missing;
    for (HeaderRow row : {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term}) {
        if (rowEnabled(row) && rowText(row).isEmpty()) {
            missing = row;
            break;
        }
    }
    if (!missing && rowExists(HeaderRow::Term2) && usesSecondTermList() && rowEnabled(HeaderRow::Term2)
        && rowText(HeaderRow::Term2).isEmpty())
        missing = HeaderRow::Term2;
    if (missing)
        information(core::TStr::formatTemplate(QStringLiteral("{0} deve ser informado(a)!"), {rowHint(*missing)}));
    return missing;
}

// --- choices (the change handlers) ---------------------------------------------------------------

void OrderSession::chooseCustomer(int id)
{
    // With items the customer, branch and condition choices are ignored, matching the lock that
    // rowEnabled applies.
    if (headerLocked())
        return;
    setPedidoValue(QStringLiteral("CLIENTE"), id);
    // Leaves the customer list's cursor on the chosen customer before the rows below are cleared.
    locateKey(HeaderRow::Customer, id);
    clearRow(HeaderRow::Branch);
}

void OrderSession::chooseBranch(int id)
{
    if (headerLocked())
        return;
    // The branch is the one header column stored as text. branchAsInteger reads it back for the
    // list filters.
    setPedidoText(QStringLiteral("CODDESTINO"), QString::number(id));
    clearRow(HeaderRow::Condition);
}

void OrderSession::chooseCondition(int id)
{
    if (headerLocked())
        return;
    // The condition shows its code only once conditionExit has run for the new choice.
    m_conditionShowsCode = false;
    setPedidoValue(QStringLiteral("FATURAMENT"), id);
    clearRow(HeaderRow::Term);
    // LineMinimumOff changes only when the condition is found and its list has
    // DESATIVA_MINIMO_LINHA. Otherwise it keeps the value of the previous condition.
    if (locateKey(HeaderRow::Condition, id) && m_vCondicao->findField(QStringLiteral("DESATIVA_MINIMO_LINHA")))
        LineMinimumOff = m_vCondicao->fieldByName(QStringLiteral("DESATIVA_MINIMO_LINHA")).asString() == u"S";
}

// Not guarded by the lock: the terms stay free while the order has items.
void OrderSession::chooseTerm(int idPz)
{
    setPedidoValue(QStringLiteral("PRAZO"), idPz);
}

void OrderSession::chooseTerm2(int idPz)
{
    if (rowExists(HeaderRow::Term2))
        setPedidoValue(QStringLiteral("PRAZO2"), idPz);
}

// A cleared row clears the rows below it. Customer falls through into Branch, which clears branch,
// condition and term. Condition falls through into Term. The lock is checked at each of the upper
// levels, so with items clearing the customer, branch or condition changes nothing. The terms are
// cleared even with items.
void OrderSession::clearRow(HeaderRow row)
{
    // A row cleared clears the rows below it.
    switch (row) {
    case HeaderRow::Customer:
        if (headerLocked())
            return;
        setPedidoValue(QStringLiteral("CLIENTE"), std::nullopt);
        [[fallthrough]];
    case HeaderRow::Branch:
        if (headerLocked())
            return;
        setPedidoText(QStringLiteral("CODDESTINO"), QString());
        setPedidoValue(QStringLiteral("FATURAMENT"), std::nullopt);
        setPedidoValue(QStringLiteral("PRAZO"), std::nullopt);
        // From the branch level the second term is cleared only with SEPARA_LINHA. From the term
        // level it also needs PRAZO_LINHA.
        if (isSOrO(m_dir.SEPARA_LINHA) && rowExists(HeaderRow::Term2))
            setPedidoValue(QStringLiteral("PRAZO2"), std::nullopt);
        break;
    case HeaderRow::Condition:
        if (headerLocked())
            return;
        m_conditionShowsCode = false;
        setPedidoValue(QStringLiteral("FATURAMENT"), std::nullopt);
        [[fallthrough]];
    case HeaderRow::Term:
        setPedidoValue(QStringLiteral("PRAZO"), std::nullopt);
        if (isSOrO(m_dir.SEPARA_LINHA) && isSOrO(m_dir.PRAZO_LINHA) && rowExists(HeaderRow::Term2))
            setPedidoValue(QStringLiteral("PRAZO2"), std::nullopt);
        break;
    case HeaderRow::Term2:
        if (rowExists(HeaderRow::Term2))
            setPedidoValue(QStringLiteral("PRAZO2"), std::nullopt);
        break;
    }
}

// --- exits -------------------------------------------------------------------------------------------

void OrderSession::reopenBranches()
{
    // The list is closed before its parameter is bound and then reopened. Without a customer, -1
    // is bound.
    m_vEmpresa->close();
    m_vEmpresa->paramByName(QStringLiteral("P_COD_CLIENTE")).setInteger(pedidoInt(QStringLiteral("CLIENTE")).value_or(-1));
    m_vEmpresa->open();
}

void OrderSession::reopenConditions()
{
    m_vCondicao->close();
    m_vCondicao->paramByName(QStringLiteral("P_COD_CLIENTE")).setInteger(pedidoInt(QStringLiteral("CLIENTE")).value_or(-1));
    m_vCondicao->paramByName(QStringLiteral("P_COD_FILIAL")).setInteger(branchAsInteger());
    m_vCondicao->open();
}

void OrderSession::reopenTerms(bool second)
{
    DataSet& terms = second ? *m_vPrazos2 : *m_vPrazos;
    terms.close();
    terms.paramByName(QStringLiteral("P_CLIENTE")).setInteger(pedidoInt(QStringLiteral("CLIENTE")).value_or(-1));
    terms.paramByName(QStringLiteral("P_COND")).setInteger(pedidoInt(QStringLiteral("FATURAMENT")).value_or(-1));
    terms.paramByName(QStringLiteral("P_FILIAL")).setInteger(branchAsInteger());
    // The second term list uses the same statement as the first and differs only by P_LISTA = 2.
    if (second)
        terms.paramByName(QStringLiteral("P_LISTA")).setInteger(2);
    terms.open();
}

// With no valid customer, only the footer labels are reset, and only when EXIBE_LIMITE is "S".
// Otherwise the transaction is started first, because the reopened lists and the statements below
// run inside the session transaction. Branches and conditions are then refiltered for the
// customer, and the balance and documents are read.
void OrderSession::customerExit()
{
    if (rowText(HeaderRow::Customer).isEmpty()) {
        if (m_dir.EXIBE_LIMITE == u"S") {
            m_limitText = QStringLiteral("Limite R$: ");
            m_balanceText = QStringLiteral("Saldo  R$: ");
            m_balanceNegative = false;
        }
        return;
    }
    core::StartTransactionIfNeeded(m_sessao);
    reopenBranches();
    reopenConditions();
    readBalance();
    loadCustomerDocuments();
}

void OrderSession::branchExit()
{
    if (rowText(HeaderRow::Branch).isEmpty())
        return;
    // rowText has just located the chosen branch, so USA_ST is read from that row.
    BranchUsesST = m_vEmpresa->fieldByName(QStringLiteral("USA_ST")).asString() == u"S";
    core::StartTransactionIfNeeded(m_sessao);
    reopenConditions();
}

// The minimum is read before the term list is reopened. With TIPO_MIN other than "C" it comes from
// the stored term in the term list as it was last opened. With "C" it comes from the condition row
// located by rowText. Without a match it stays at a default Money.
void OrderSession::conditionExit()
{
    if (rowText(HeaderRow::Condition).isEmpty())
        return;
    try {
        platform::os::Money minimum;
        if (m_dir.TIPO_MIN != u"C") {
            if (m_vPrazos->isOpen() && !m_vPrazos->isEmpty() && locateKey(HeaderRow::Term, pedidoInt(QStringLiteral("PRAZO"))))
                minimum = m_vPrazos->fieldByName(QStringLiteral("MINIMO")).asMoney();
        } else {
            minimum = m_vCondicao->fieldByName(QStringLiteral("MINIMO")).asMoney();
        }
        core::StartTransactionIfNeeded(m_sessao);
        // The first term of the condition comes preselected in the lookup (the user sees it and
        // may choose another).
        reopenTerms(false);
        // A term is preselected only when none is stored, so a term the user chose before is kept.
        if (!m_vPrazos->isEmpty() && !rowValue(HeaderRow::Term)) {
            m_vPrazos->first();
            setPedidoValue(QStringLiteral("PRAZO"), m_vPrazos->fieldByName(QStringLiteral("ID_PZ")).asInteger());
        }
        // The second term list is reopened only when SEPARA_LINHA and PRAZO_LINHA are both on.
        if (isSOrO(m_dir.SEPARA_LINHA) && isSOrO(m_dir.PRAZO_LINHA)) {
            reopenTerms(true);
            if (rowExists(HeaderRow::Term2) && !m_vPrazos2->isEmpty() && !rowValue(HeaderRow::Term2)) {
                m_vPrazos2->first();
                setPedidoValue(QStringLiteral("PRAZO2"), m_vPrazos2->fieldByName(QStringLiteral("ID_PZ")).asInteger());
            }
        }
        const QString amount = platform::os::Formats::money(minimum);
        // With the USA_ST directive the label says that the minimum excludes ST.
        m_minimumText = isSOrO(m_dir.USA_ST)
                          ? core::TStr::formatTemplate(QStringLiteral(" Mínimo s/ ST: R$ {0}"), {amount})
                          : core::TStr::formatTemplate(QStringLiteral(" Mínimo: R$ {0}"), {amount});
        // Puts the condition list's cursor back on the stored condition after the term lists were
        // reopened.
        locateKey(HeaderRow::Condition, pedidoInt(QStringLiteral("FATURAMENT")));
        // HeaderChanged is set only when there are items. The repricing hook is then called for
        // them.
        HeaderChanged = hasItems();
        if (hasItems() && m_hooks.repriceItems)
            m_hooks.repriceItems();
        m_conditionShowsCode = true;
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

void OrderSession::conditionCloseUp()
{
    // A promotion check is pending only when CARREGA_PROD_PROMO is "A" or "T".
    PromoCheckPending = m_dir.CARREGA_PROD_PROMO == u"A" || m_dir.CARREGA_PROD_PROMO == u"T";
}

void OrderSession::termExit(bool second)
{
    const HeaderRow row = second ? HeaderRow::Term2 : HeaderRow::Term;
    if (!rowExists(row) || rowText(row).isEmpty())
        return;
    const std::optional<int> stored = rowValue(row);
    locateKey(row, stored);
    // The term is read from the list at the cursor that locateKey has just moved.
    const int term = list(row).fieldByName(QStringLiteral("ID_PZ")).asInteger();
    HeaderChanged = !stored || term != *stored;
    // Repricing runs only with items and a term different from PreviousTerm. PreviousTerm is
    // shared by both term rows and updated before the hook runs. The wait box wraps the repricing
    // only when that hook is plugged in.
    if (hasItems() && term != PreviousTerm) {
        if (m_hooks.showWaitBox)
            m_hooks.showWaitBox(true);
        PreviousTerm = term;
        if (m_hooks.repriceItems)
            m_hooks.repriceItems();
        if (m_hooks.showWaitBox)
            m_hooks.showWaitBox(false);
    }
}

// --- limit, balance, documents ---------------------------------------------------------------------

void OrderSession::readBalance()
{
    // Without a customer the labels are reset (with EXIBE_LIMITE "S") and the balance is not
    // negative. Otherwise the procedure gets the customer, -1 for branch, condition and term, and
    // the order key. An empty result leaves limit and balance at a default Money.
    const std::optional<int> customer = pedidoInt(QStringLiteral("CLIENTE"));
    if (!customer) {
        if (m_dir.EXIBE_LIMITE == u"S") {
            m_limitText = QStringLiteral("Limite R$: ");
            m_balanceText = QStringLiteral("Saldo  R$: ");
        }
        m_balanceNegative = false;
        return;
    }
    core::StartTransactionIfNeeded(m_sessao);
    Statement balance(m_db, m_sessao, core::procedureContract(core::Procedure::SP_GET_INFO_SALDO).selectAll());
    balance.param(QStringLiteral("COD_CLI")).setInteger(*customer);
    balance.param(QStringLiteral("COD_FIL")).setInteger(-1);
    balance.param(QStringLiteral("COD_COND")).setInteger(-1);
    balance.param(QStringLiteral("COD_PZ")).setInteger(-1);
    balance.param(QStringLiteral("PEDIDO")).setString(orderKey());
    balance.execute();
    platform::os::Money limit;
    platform::os::Money saldo;
    if (!balance.eof()) {
        limit = balance.fieldByName(QStringLiteral("LIMITE")).asMoney();
        saldo = balance.fieldByName(QStringLiteral("SALDO")).asMoney();
    }
    balance.close();
    // Set whatever EXIBE_LIMITE says, and only the labels depend on it. For example, a SALDO of
    // -150,00 marks the balance negative.
    m_balanceNegative = saldo < platform::os::Money();
    if (m_dir.EXIBE_LIMITE == u"S") {
        m_limitText = core::TStr::formatTemplate(QStringLiteral("Limite R$: {0}"), {platform::os::Formats::money(limit)});
        m_balanceText = core::TStr::formatTemplate(QStringLiteral("Saldo  R$: {0}"), {platform::os::Formats::money(saldo)});
    }
}

void OrderSession::loadCustomerDocuments()
{
    // Cleared first, so a missing customer leaves the documents panel empty.
    m_documents.clear();
    const std::optional<int> customer = pedidoInt(QStringLiteral("CLIENTE"));
    if (!customer)
        return;
    // The query keeps the first letter of NMDOC and lowers the rest. It drops rows with a blank
    // name, orders by due date and then name, and reduces the status to "VD" or empty.
    Statement docs(m_db, m_sessao,
                   QStringLiteral("SELECT SUBSTRING(NMDOC FROM 1 FOR 1) || LOWER(SUBSTRING(NMDOC FROM 2)) AS NMDOC, "
                                  "VENCIMENTO, CASE WHEN (SITUACAO != 'VD') THEN '' ELSE 'VD' END AS SITUACAO FROM "
                                  "SP_GET_INFO_DOC_CLI(:P_CLI) WHERE (TRIM(COALESCE(NMDOC, '')) != '') ORDER BY "
                                  "DTVENCIMENTO, NMDOC"));
    docs.param(QStringLiteral("P_CLI")).setInteger(*customer);
    for (docs.execute(); !docs.eof(); docs.next())
        m_documents.append({docs.field(0).asString(), docs.field(1).asString(), docs.field(2).asString()});
    docs.close();
}

QList<OrderSession::AlertRow> OrderSession::documentsAlertRows()
{
    QList<AlertRow> rows;
    // Requires ALERTA_ALVARA "S", the run flag still on, and an open, non-empty customer list. The
    // procedure is called without a customer, so the rows cover every customer it returns.
    if (m_dir.ALERTA_ALVARA != u"S" || !alertEnabledFlag || !m_vCliente->isOpen() || m_vCliente->isEmpty())
        return rows;
    core::StartTransactionIfNeeded(m_sessao);
    Statement alert(m_db, m_sessao,
                    QStringLiteral("SELECT COD_CLI,RAZAO,DESCR_CLI,NMDOC,VENCIMENTO,STATUS,SITUACAO FROM SP_GET_INFO_DOC_CLI"));
    for (alert.execute(); !alert.eof(); alert.next())
        rows.append({alert.fieldByName(QStringLiteral("DESCR_CLI")).asString(),
                     alert.fieldByName(QStringLiteral("NMDOC")).asString(),
                     alert.fieldByName(QStringLiteral("VENCIMENTO")).asString(),
                     alert.fieldByName(QStringLiteral("STATUS")).asString(),
                     alert.fieldByName(QStringLiteral("SITUACAO")).asString()});
    alert.close();
    return rows;
}

QString OrderSession::documentsAlertText() const
{
    QString user = m_dir.USUARIO;
    QString name;
    try {
        // Without a row in PARAM_PE, or on a database error, the text names the directives' user
        // with an empty name.
        Statement who(m_db, m_sessao, QStringLiteral("SELECT USUARIO, NOME_USUARIO FROM PARAM_PE"));
        who.execute();
        if (!who.eof()) {
            user = who.field(0).asString();
            name = who.field(1).asString();
        }
    } catch (const platform::db::DbError&) {
        // The alert still names the user code it has.
    }
    // The {2} slot inserts a carriage return, which splits the message over two lines.
    return core::TStr::formatTemplate(
        QStringLiteral("Cliente(s) do usuário \"{0} - {1}\",{2}requer(em) revisão de documento(s)."),
        {user, name, QStringLiteral("\r")});
}

void OrderSession::setDocumentsAlertEnabled(bool on)
{
    // Static, so the switch reaches every session opened later in the same run.
    alertEnabledFlag = on;
}

bool OrderSession::documentsAlertEnabled()
{
    return alertEnabledFlag;
}

} // namespace orders
