#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing_support::setTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    // Web views need the shared graphics context, which must be asked for before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
