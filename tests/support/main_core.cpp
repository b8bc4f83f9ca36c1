#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest hands a test only the first variable of its environment list: pauses are switched
    // off here.
    if (!qEnvironmentVariableIsSet("TESSORA_PAUSE_SCALE"))
        qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
