#pragma once

#include "core/database/DatabaseSettings.h"

#include <QString>

#include <functional>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// ALTER.CFG: an SQL script (statements separated by "^") that a version package may deliver
// for the existing database DB/SB1.GDB. It runs at most once: it is moved aside before it runs
// and removed when it succeeded. It runs like a script: each statement that changes the schema
// is committed as it runs, so that the statements after it see the new table or field (the
// engine shows them to no one before). A script that fails is rolled back to its last such
// commit and stays aside, as ALTER.CFG.<date-time>.falhou beside a .log file with the error, so
// that it can be looked at and delivered again; the start goes on without a message.
//
// Runs only when both ALTER.CFG and DB/SB1.GDB exist in the program folder; the receive folders
// are cleaned first (`cleanReceiveFolders`). The connection is closed in every case. True when a
// script ran and was committed.
bool runOneShotScript(platform::db::Connection& db, platform::db::Transaction& sessao, const ConnectionSettings& login,
                      const std::function<void()>& cleanReceiveFolders);

} // namespace core
