#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/OrderItems.h"
#include "platform/db/DataSet.h"
#include "platform/os/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform::db {
class Connection;
class Transaction;
}

namespace orders {

// The rows of the order header, filled top-down.
enum class HeaderRow { Customer, Branch, Condition, Term, Term2 };

// The statements of the order row and of the items list, chosen once by the directives (the
// items' writes come from `orders/items/ItemWrite`).
struct OrderStatements
{
    QString pedidoInsert, pedidoModify, pedidoRefresh;
    QString itemSelect;
};
OrderStatements orderStatements(const core::TDiretivas& directives);

// One document of the current customer, as the documents panel lists it.
struct CustomerDocument
{
    QString name;     // NMDOC: first letter as stored, the rest in small letters
    QString dueDate;  // VENCIMENTO, DD/MM/YYYY
    QString status;   // "VD" (due) or empty
};

// What the order entry window works on, without any widget: the shared state of the window,
// its copy of the directives, the order row and the header lists, and the rules of opening,
// the header and closing. The window (TFrmPedidos) shows it; the product search, pricing and
// items add to it through the hooks below and the datasets it owns.
class OrderSession
{
public:
    // Later parts of the window plug in here; each is optional.
    struct Hooks
    {
        std::function<void()> recalcTotals;          // footer totals after a change of items or header
        std::function<void()> repriceItems;          // commit that reprices the items (header changed)
        std::function<void(bool)> showWaitBox;       // true: "Recalculando..." shown, false: hidden
    };

    // The directives are copied: changes made while the window is open count from its next opening.
    OrderSession(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                 QString programFolder = {});
    ~OrderSession();
    OrderSession(const OrderSession&) = delete;
    OrderSession& operator=(const OrderSession&) = delete;

    Hooks& hooks() { return m_hooks; }
    void setItems(std::unique_ptr<OrderItems> items);
    OrderItems& items() { return *m_items; }
    bool hasItems() const { return m_items->count() > 0; }

    // --- opening and closing -------------------------------------------------------------------
    // Opens order `number` (-1: a new one). False when the window must close again: the new
    // order could not be created, or the stored order no longer exists (the user was told).
    bool open(int number);
    // Writes the header the user chose, removes an order without items (a new one gives its
    // number back) and zeroes the term of a product line without items. Never throws.
    void close();
    // "Exportar" accepted: the order manager opens after the close.
    void setExportRequested(bool on) { ExportRequested = on; }

    QString orderKey() const;
    bool isOpen() const { return m_opened; }

    // A new order is stored whole or not at all: its number and its row stay in the session's
    // open work, uncommitted, until the first commit that finds an item of it; a program killed
    // before that leaves neither an order without items nor a number used up. False for such an
    // order until then; true for an order opened from the manager.
    bool orderStored() const { return m_stored; }
    // The commit of every writer of the window (typed quantities, the items grid, the
    // spreadsheet import): a commit retaining, except while a new order holds no item yet (its
    // header alone is never committed).
    void commitWork();

    // --- header --------------------------------------------------------------------------------
    // The user picked a row of a list (by its key); the rows below are cleared.
    void chooseCustomer(int id);
    void chooseBranch(int id);
    void chooseCondition(int id);
    void chooseTerm(int idPz);
    void chooseTerm2(int idPz);
    // Delete in the condition or term lookups.
    void clearRow(HeaderRow row);

    // Leaving a lookup inside the window (never because another window took the focus).
    void customerExit();
    void branchExit();
    void conditionExit();
    void conditionCloseUp();
    void termExit(bool second);

    // The text the lookup shows (empty while nothing valid is chosen).
    QString rowText(HeaderRow row);
    std::optional<int> rowValue(HeaderRow row);
    // The row exists (the second term only in the two-term mode).
    bool rowExists(HeaderRow row) const;
    // Usable: the row above has a value and the header lock leaves it free.
    bool rowEnabled(HeaderRow row);
    // With items, customer, branch and condition are frozen; the terms stay free.
    bool headerLocked() const { return hasItems(); }
    // The order guard: a row used while the row above is empty gets the message and the row
    // the focus must go to; nothing when the row may be used.
    std::optional<HeaderRow> guard(HeaderRow row, bool showMessage = true);
    // The first enabled, empty row, reported; nothing when the header is complete or active is false.
    std::optional<HeaderRow> validateHeader(bool active);
    static QString rowHint(HeaderRow row);

    // The list behind a lookup (customer, branch, condition, term, second term).
    platform::db::DataSet& list(HeaderRow row);

    // Footer labels the header writes.
    QString limitText() const { return m_limitText; }
    QString balanceText() const { return m_balanceText; }
    bool balanceNegative() const { return m_balanceNegative; }
    QString minimumText() const { return m_minimumText; }
    const QList<CustomerDocument>& customerDocuments() const { return m_documents; }
    QDateTime creationTime() const;
    QDateTime changeTime() const;

    // Documents alert: the rows of every customer's documents that need a review, and its text;
    // empty when the alert is off (directive, switched off for this run, or no rows).
    struct AlertRow { QString customer, document, dueDate, status, situation; };
    QList<AlertRow> documentsAlertRows();
    QString documentsAlertText() const;
    // The "Desabilitar alerta nesta sessão" check box: for the rest of the program run.
    static void setDocumentsAlertEnabled(bool on);
    static bool documentsAlertEnabled();

    // --- remarks (F8) --------------------------------------------------------------------------
    QString invoiceRemark() const;
    // Stores the remark trimmed and cut to 60 characters into the order row (written with the header).
    void setInvoiceRemark(const QString& text);

    // --- state shared by the window's parts ------------------------------------------------------
    const core::TDiretivas& directives() const { return m_dir; }
    bool twoTermMode() const { return m_twoTermMode; }
    void setProductLineCount(int lines);
    platform::db::DataSet& Pedido() { return *m_pedido; }
    platform::db::DataSet& VId() { return *m_vid; }
    platform::db::Connection& db() { return m_db; }
    platform::db::Transaction& Sessao() { return m_sessao; }
    const OrderStatements& statements() const { return m_statements; }

    int Tag = -1;
    int EditedOrderNumber = 0;
    bool NewOrder = false;
    bool HeaderCheckOn = false;
    bool HeaderChanged = false;
    bool BranchUsesST = false;
    bool ExportRequested = false;
    int PreviousTerm = 0;
    bool PromoCheckPending = false;
    // The kit dialog wrote kit items: the next commit of typed quantities takes them into the
    // deciphered working copy, then clears the flag.
    bool KitsJustBought = false;
    bool LineMinimumOff = false;
    int ItemsPromoArg = -1;
    QString ItemsKindArg = QStringLiteral("T");
    QString DbFolder;
    int ResultChoice = -1;
    // The commit of typed quantities: false while its loop writes items (the totals and the
    // item list's after-post step wait for it).
    bool ItemsCommitIdle = true;

    // The header rewrite that precedes a commit of typed quantities: with HeaderChanged or
    // NewOrder, the order row takes the chosen customer, branch, condition and term(s) and an
    // empty sector, applied inside the session's transaction (the commit commits it).
    void rewriteHeaderForCommit();

    // How often a key clash is repaired before creating the order gives up.
    static constexpr int MaxKeyRepairs = 3;

private:
    bool reserveOrderId(int number);
    bool orderHasStoredItems();
    bool createOrderRow();
    void giveNumberBack(qint64 number);
    bool loadOrder(int number);
    void saveHeader();
    void removeEmptyOrder();
    void zeroTermsOfEmptyLines();
    void reopenBranches();
    void reopenConditions();
    void reopenTerms(bool second);
    void readBalance();
    void loadCustomerDocuments();
    void setPedidoValue(const QString& column, const std::optional<int>& value);
    void setPedidoText(const QString& column, const QString& value);
    std::optional<int> pedidoInt(const QString& column);
    bool locateKey(HeaderRow row, const std::optional<int>& value);
    void editPedido();
    int branchAsInteger();
    bool twoTermStatements() const;
    bool usesSecondTermList() const;

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    core::TDiretivas m_dir;
    QString m_programFolder;
    Hooks m_hooks;
    OrderStatements m_statements;
    std::unique_ptr<OrderItems> m_items;
    std::unique_ptr<platform::db::DataSet> m_pedido;
    std::unique_ptr<platform::db::DataSet> m_vid;
    std::unique_ptr<platform::db::DataSet> m_vCliente;
    std::unique_ptr<platform::db::DataSet> m_vEmpresa;
    std::unique_ptr<platform::db::DataSet> m_vCondicao;
    std::unique_ptr<platform::db::DataSet> m_vPrazos;
    std::unique_ptr<platform::db::DataSet> m_vPrazos2;
    bool m_twoTermMode = false;
    bool m_opened = false;
    bool m_stored = true;
    bool m_conditionShowsCode = false;
    QString m_limitText;
    QString m_balanceText;
    bool m_balanceNegative = false;
    QString m_minimumText;
    QList<CustomerDocument> m_documents;
};

} // namespace orders
