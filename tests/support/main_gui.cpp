#include "Helper.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv)
{
    testing_support::setTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    if (!testing_support::selectHelperFromArguments(argc, argv)) {
        std::cerr << "no such helper in this test program\n";
        return 2;
    }
    // Web views need the shared graphics context, which must be asked for before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
