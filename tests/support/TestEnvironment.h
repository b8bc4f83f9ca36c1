#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testing_support {

// The environment every test process runs in, set by the test mains before Qt starts so that the
// programs and helpers a test starts inherit it too. Set here rather than by ctest: a list of
// variables given to gtest_discover_tests arrives split, and only the first one applied.
inline void setTestEnvironment()
{
    // Pauses meant for people (retries, waits between attempts) take no time in tests.
    qputenv("TESSORA_PAUSE_SCALE", "0");
    // No window system needed; a test that wants one (screenshots under Xvfb) says so itself.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox cannot start inside the containers the tests run in.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace testing_support
