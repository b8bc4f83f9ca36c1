#include <QApplication>
#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest hands a test only the first variable of its environment list, so the test
    // programs set the rest themselves: pauses off, the web engine without its sandbox.
    if (!qEnvironmentVariableIsSet("TESSORA_PAUSE_SCALE"))
        qputenv("TESSORA_PAUSE_SCALE", "0");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TESSORA_PAUSE_SCALE"))
        qputenv("TESSORA_PAUSE_SCALE", "0");
    // The web engine's sandbox refuses to run as root (test machines often are).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Web views need the shared graphics context, which must be asked for before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
