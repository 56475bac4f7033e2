// The window tests' entry: one application object on the offscreen platform
// for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/window_support.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

tv::test::PageServer* tv::uitest::WindowTest::server = nullptr;
