#include "platform/os/Pause.h"

#include "platform/os/Settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace platform::os {

namespace {

std::optional<double>& overrideScale()
{
    static std::optional<double> value;
    return value;
}

std::function<void(int)>& recorder()
{
    static std::function<void(int)> value;
    return value;
}

double sanitized(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 0.0;
}

// Read once per settings file: pauses run inside loops and must not read the file each time.
double settingsScale()
{
    static QString cachedPath;
    static double cachedScale = 1.0;
    const QString path = Settings::defaultPath();
    if (path != cachedPath) {
        cachedScale = Settings(path).number(QStringLiteral("pause/scale"), 1.0);
        cachedPath = path;
    }
    return cachedScale;
}

} // namespace

double PauseScale::current()
{
    if (overrideScale())
        return sanitized(*overrideScale());
    bool ok = false;
    const double fromEnvironment = qEnvironmentVariable("TESSORA_PAUSE_SCALE").toDouble(&ok);
    if (ok)
        return sanitized(fromEnvironment);
    return sanitized(settingsScale());
}

void PauseScale::setOverride(std::optional<double> scale)
{
    overrideScale() = scale;
}

void PauseScale::setRecorder(std::function<void(int)> value)
{
    recorder() = std::move(value);
}

void pause(int milliseconds)
{
    if (recorder())
        recorder()(milliseconds);
    const double scale = PauseScale::current();
    if (milliseconds <= 0 || scale == 0.0)
        return;
    const int scaled = static_cast<int>(std::lround(milliseconds * scale));
    if (scaled <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(scaled, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // User input waits until the pause is over, as it did while the original slept: a click
    // must not start another action in the middle of a sequence of steps.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform::os
