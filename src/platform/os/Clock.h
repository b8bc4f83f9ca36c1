#pragma once

#include <QDate>
#include <QDateTime>

namespace platform::os {

// The time the program's rules read (an order's creation, a load's age, a file's stamp): the
// machine's clock, or one a test sets. Every read of the time goes through here, so a test fixes
// the day and hour once instead of racing the real clock.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // While it lives, the clock reads `at` and moves only when told (tests).
    class Fixed
    {
    public:
        explicit Fixed(const QDateTime& at);
        ~Fixed();
        Fixed(const Fixed&) = delete;
        Fixed& operator=(const Fixed&) = delete;

        void advance(qint64 milliseconds);
    };
};

} // namespace platform::os
