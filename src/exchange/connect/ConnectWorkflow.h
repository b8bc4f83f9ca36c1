#pragma once

#include "core/config/ConfigRow.h"
#include "exchange/connect/OrderFate.h"
#include "platform/os/Result.h"
#include "shared/ExchangeEnding.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
struct PathConfig;
class ConvertDll;
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace exchange {

// What an exchange works with: the main window's connection, transaction, settings and the
// program-wide lists the exchange steps share.
struct ExchangeContext
{
    platform::db::Connection& db;
    platform::db::Transaction& sessao;
    core::TConfigCon& config;
    bool& firstRunCheck;
    const core::TDiretivas& directives;
    const core::PriceCipher* priceCipher;
    const core::ConvertDll& convertDll;
    core::PathConfig& paths;
    QStringList& consumedOrderFiles;
    core::AskUserCode askUserCode;
};

// The request items of the request dialog.
enum RequestItem { EnviarPedidos = 0, SolicitarCarga = 1, SolicitarRetorno = 2 };

struct RequestChoice
{
    bool accepted = false; // OK; false when the dialog was cancelled
    int item = -1;
    QDate date;            // of a return request
};

// The window around the exchange; each hook may be left empty.
struct ConnectHooks
{
    // The request dialog, opened with the preselected item. It shows itself again while OK is
    // pressed without a chosen item.
    std::function<RequestChoice(int preselected)> askRequest;
    std::function<void(bool running)> setPageTimer;
    std::function<void(bool enabled)> setButtonsEnabled;
    std::function<bool()> orderManagerOpen;
    std::function<void()> closeOrderManager;
    std::function<void()> reloadBanner;
    std::function<void(const QString& archive, const QString& target)> extractArchive;
    // What arrived is processed (the main buttons come back there).
    std::function<void()> afterClient;
    QObject* window = nullptr; // shown disabled while Vandrel runs, still repainting
};

// The command line of Vandrel: "-c" user code, "-pw" the (always empty) password, "-cg" the load
// flag. A user code that could break Vandrel's files or lines (`isValidUserCode`) never reaches it.
platform::os::Result<QStringList> clientArguments(const core::TConfigCon& config);

// `CountOrdersToSend`: the distinct orders waiting in enviar (a kept package's and the converted
// order file's); from two on they are announced.
int CountOrdersToSend();

// `RunConnectWorkflow`: the request dialog, the request files, the outgoing orders and the run of
// Vandrel; `programCode` is the order program to restore after a send started by the order
// manager, or -1. One exchange at a time: while Vandrel runs no window of the program takes
// input, and a workflow asked for while one is under way does not start.
class ConnectWorkflow
{
public:
    ConnectWorkflow(ExchangeContext& context, ConnectHooks hooks);

    void RunConnectWorkflow(int programCode);
    // The main window's connect button: the workflow, after which the first start's check (the
    // user code and first load) counts as done.
    void runFromMainWindow();
    // Before an order screen opens: the load-age check (`CheckStaleLoad`). A load that must be
    // requested is, through the connect button's action with the load request preselected, and
    // the order screen stays shut (true).
    bool RequestLoadWhenStale();

    // How the last run of Vandrel ended, as Vandrel told it (Unknown when it was ended half-way or
    // could not run): what failed, and which order files the server did and did not answer for.
    const shared::ExchangeEnding& lastEnding() const { return m_lastEnding; }

    // The request item the dialog opens with; the dialog's choice is kept here.
    int preselectedItem() const { return m_preselected; }
    void setPreselectedItem(int item) { m_preselected = item; }

private:
    void sendPath(int programCode);
    // Starts Vandrel and waits for it; the main buttons are locked meanwhile and come back with
    // the processing of what arrived, or here when Vandrel could not run.
    void StartClientAndWait(bool closeOrderManager);
    // After Vandrel's run: what became of the orders that waited is told.
    void tellOrderFate(const OutgoingOrders& before, VandrelEnd end);
    void RunCommClient();
    void finish(bool reloadBanner);

    ExchangeContext& m_context;
    ConnectHooks m_hooks;
    int m_preselected = SolicitarCarga;
    bool m_running = false;
    shared::ExchangeEnding m_lastEnding;
};

} // namespace exchange
