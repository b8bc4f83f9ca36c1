#pragma once

#include "core/config/ConfigRow.h"
#include "platform/os/Result.h"

#include <functional>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace exchange {

// What the load routine works on: the main window's connection, transaction, configuration
// record, first-run flag, directives and price cipher (none when its tables could not be built).
struct LoadRoutineContext
{
    platform::db::Connection& db;
    platform::db::Transaction& sessao;
    core::TConfigCon& config;
    bool& firstRunCheck;
    core::TDiretivas& directives;
    const core::PriceCipher* priceCipher = nullptr;
};

// What the routine asks of the window around it; each may be left empty.
struct LoadRoutineHooks
{
    std::function<void(bool enabled)> setButtonsEnabled; // the main button grid
    core::AskUserCode askUserCode;                             // the access dialog
    std::function<void()> requestFirstLoad;              // the request dialog with the load request
    std::function<void()> directivesReloaded;            // repaint when the colours changed
    std::function<void()> applyBannerStyle;
    std::function<void(const QString&)> progress;        // the wait panel's text
    std::function<bool()> stopRequested;                 // the session ends: the import stops
};

// `Timer1Timer`: brings what arrived into the database and the settings, in this order: the
// configuration row and the server endpoint, the first-run access code and load request, the
// received load package, the data import (after which the directives are read again), and the
// decoding of enciphered price tables. A failed import or decoding is reported and ends the
// routine there; the button grid comes back on every way out. A call made while the routine runs
// (a timer or a button during its waits) returns at once.
class LoadRoutine
{
public:
    LoadRoutine(LoadRoutineContext context, LoadRoutineHooks hooks);

    platform::os::Status run();
    // The first-run load request, set once the request workflow exists.
    void setRequestFirstLoad(std::function<void()> request) { m_hooks.requestFirstLoad = std::move(request); }

private:
    platform::os::Status steps();
    void tellDiscardedPackages();
    void unpackLoadPackage();
    platform::os::Status importData();
    platform::os::Status decodePriceTables();

    LoadRoutineContext m_context;
    LoadRoutineHooks m_hooks;
    static bool s_running;
};

} // namespace exchange
