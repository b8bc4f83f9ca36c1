#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <functional>

namespace exchange {

struct ExchangeContext;

// The window around the processing; each hook may be left empty.
struct AfterExchangeHooks
{
    std::function<void(bool enabled)> setButtonsEnabled;
    std::function<platform::os::Status()> runLoadRoutine;
    // The archived return page shown in the main window (the page refresh stops).
    std::function<void(const QString& page)> showReturnPage;
    // A program update arrived: the main window closes and the program ends after this.
    std::function<void()> closeMainWindow;
    std::function<void(const QString& archive, const QString& target)> extractArchive;
    std::function<void()> preparePromoImages;
};

// `jvExecVandrelTerminate`: what Vandrel received becomes Tessora's: the main buttons come back,
// the load routine runs, the return page is archived, shown, handed to the other order program
// and applied to the orders' billing state, the user parameters and endpoint are applied, a
// program update ends the program for the updater, and logo and styles are installed. A failed
// hand-over of the return is reported; the returns are applied all the same.
void jvExecVandrelTerminate(ExchangeContext& context, const AfterExchangeHooks& hooks);

} // namespace exchange
