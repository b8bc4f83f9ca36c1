#pragma once

#include <QString>

#include <optional>

namespace exchange {

// The orders waiting in `enviar` for Vandrel: its package of them (PEDIDO.ZIP, which it keeps
// until the server has answered the upload) and the converted order files not packed yet (which
// wait behind a kept package, or are packed by the next exchange).
struct OutgoingOrders
{
    bool package = false;
    bool files = false;

    static OutgoingOrders inEnviar();
    bool any() const { return package || files; }
};

// How Vandrel's run ended.
enum class VandrelEnd
{
    Finished,           // it ended by itself: whatever it kept was not sent, or sent and confirmed
    UploadNotConfirmed, // it ended by itself after an upload the server never answered
    Abnormal,           // killed or crashed, at a moment nobody knows
};

// What became of the orders that waited before the exchange, each file judged by what happened
// to it: a package gone was confirmed by the server; one still there after an upload that was
// not answered (or after an abnormal end) may have arrived; order files still there were not
// sent. Empty when there is nothing to tell (no order waited, or every one arrived after a normal
// end).
QString orderFateMessage(const OutgoingOrders& before, const OutgoingOrders& after, VandrelEnd end);

// What the user is told when Vandrel was ended half-way through an exchange (killed, crashed).
QString abnormalEndMessage(const OutgoingOrders& before, const OutgoingOrders& after);

// An exchange under way leaves a mark in the program folder from Vandrel's start until its end
// has been dealt with, holding what waited in enviar at the start. A mark found at the start of
// the program tells that Tessora ended during an exchange that Vandrel may have finished alone.
void markExchangeStarted(const OutgoingOrders& before);
void clearExchangeMark();
std::optional<OutgoingOrders> interruptedExchange();
// What is known after such an exchange, from what waited at its start and what waits now.
QString interruptedExchangeMessage(const OutgoingOrders& before, const OutgoingOrders& now);

} // namespace exchange
