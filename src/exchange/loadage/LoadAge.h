#pragma once

#include "platform/os/Clock.h"

#include <QDateTime>
#include <QString>

namespace exchange {

// What the server's user parameters say of the installation's load.
struct LoadAge
{
    bool stale = false;
    QString validity = QStringLiteral("0"); // hours, as the server wrote them
    QString loadDate = QStringLiteral("0"); // "dd/mm/yyyy hh:mm:ss"
};

// `EvaluateLoadAge`: the "NX" line of `Receber\tudo\paramusu.ini` (the load time as a day count
// from 30 December 1899 with the time as its fraction, any single non-digit as the decimal
// sign) and the "HR" line (validity in hours); when several lines hold the text, the last one
// counts. Stale when `now` is past the load time plus the validity. A missing file or line, or a
// value that is not a number or a date, counts as a current load.
LoadAge EvaluateLoadAge(const QDateTime& now = platform::os::Clock::now());

// `CheckStaleLoad`: true when a load must be requested before an order window opens. A stale
// load is reported; with `CARGA_ANTIGA` "N" the update is forced, otherwise the user chooses.
bool CheckStaleLoad(const QString& CARGA_ANTIGA, const QDateTime& now = platform::os::Clock::now());

} // namespace exchange
