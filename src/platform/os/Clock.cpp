/*
 * Keeps one fixed time for the whole process behind a mutex. now returns that time while a Fixed
 * lives and the machine's clock otherwise. Fixed sets the time when it is built, clears it when
 * destroyed, and advance moves it.
 */
#include "platform/os/Clock.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace platform::os {

namespace {

// Function-local statics are built on first use.
QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QDateTime>& fixedAt()
{
    static std::optional<QDateTime> at;
    return at;
}

} // namespace

QDateTime Clock::now()
{
    {
        // The lock covers only the check, and it is released before the real clock is read.
        const QMutexLocker locked(&lock());
        if (fixedAt())
            return *fixedAt();
    }
    return QDateTime::currentDateTime();
}

Clock::Fixed::Fixed(const QDateTime& at)
{
    const QMutexLocker locked(&lock());
    fixedAt() = at;
}

Clock::Fixed::~Fixed()
{
    const QMutexLocker locked(&lock());
    fixedAt().reset();
}

void Clock::Fixed::advance(qint64 milliseconds)
{
    const QMutexLocker locked(&lock());
    // Does nothing while no time is fixed.
    if (fixedAt())
        fixedAt() = fixedAt()->addMSecs(milliseconds);
}

} // namespace platform::os
