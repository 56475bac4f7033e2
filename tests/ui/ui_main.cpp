// The window tests' entry: one application object on the offscreen platform
// for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "support/window_support.h"

// A second program for the tests that need two processes over one folder,
// as New Process makes them (tests/ui/startup_test.cpp).
int StoreAFavouriteAndClose(const std::string& folder);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc == 3 && std::string_view(argv[1]) == "--store-a-favourite")
        return StoreAFavouriteAndClose(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

tv::test::PageServer* tv::uitest::WindowTest::server = nullptr;
