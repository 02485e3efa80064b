// Test main for the window tests: the toolkit is prepared as in the program
// (GLX integration, compatibility-profile surface format) and one
// QApplication serves every test of the process.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "app/core.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Core::instance(); // Core first, as in the program
    prepare_toolkit();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
