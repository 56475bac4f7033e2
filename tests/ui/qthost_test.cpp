// QtHost's wait for the user: it sleeps in the event loop and comes back when
// something arrives, so a paused run neither spins nor misses Continue.
#include <gtest/gtest.h>

#include <QTimer>

#include "ui/qthost.h"

namespace tv {
namespace {

TEST(QtHostIdle, ReturnsWithTheEventThatArrives) {
    QtHost host;
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // Other events may end a wait first; the timer's ends one of the next
    // few. A wait that does not run the event loop never sees it, and one
    // that does not wait is over before it is due.
    for (int i = 0; i < 10 && !fired; ++i) host.idle(1000);
    EXPECT_TRUE(fired);
    EXPECT_GE(host.pumps(), 1);
}

// A wait inside a handler that a pump started leaves the events to the outer
// pump: no event is handled in it.
TEST(QtHostIdle, DoesNotPumpInsideAPump) {
    QtHost host;
    bool inner = false, innerBeforeIdleReturned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { inner = true; });
        host.idle(5);
        innerBeforeIdleReturned = inner;
    });
    for (int i = 0; i < 10 && !inner; ++i) host.idle(1000);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(innerBeforeIdleReturned);
}

}  // namespace
}  // namespace tv
