#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest hands a test only the first variable of its environment list, so the test
    // programs set the rest themselves: pauses off, the web engine without its sandbox.
    if (!qEnvironmentVariableIsSet("TESSORA_PAUSE_SCALE"))
        qputenv("TESSORA_PAUSE_SCALE", "0");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
