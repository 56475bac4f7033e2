// The lanes: tasks that take turns where they pass, waits that let the owner
// sleep once for all, and a failure that reaches the owner.
#include "core/lanes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/scripted_host.h"

namespace tv {
namespace {

// Each turn begins one lane further on, so no lane is always first.
TEST(Lanes, TasksTakeTurnsWhereTheyPass) {
    Lanes lanes;
    std::string trace;
    for (char name : {'a', 'b', 'c'}) {
        lanes.start([&trace, name] {
            for (int i = 0; i < 3; ++i) {
                trace += name;
                Lanes::pass();
            }
        });
    }
    EXPECT_FALSE(Lanes::inLane());
    int turns = 0;
    while (lanes.running() > 0) {
        lanes.turn();
        ++turns;
    }
    EXPECT_EQ(trace, "abcbcacab");
    EXPECT_EQ(turns, 4);  // the last one finds every task at its end
}

TEST(Lanes, TheOwnerSleepsOnlyWhenEveryLaneWaits) {
    Lanes lanes;
    std::vector<int> slept;
    const std::function<void(int)> net = [&slept](int ms) { slept.push_back(ms); };
    lanes.start([&] {
        Lanes::pass(7, &net);
        Lanes::pass(3, &net);
    });
    lanes.start([] {
        Lanes::pass();   // busy: nobody sleeps this turn
        Lanes::pass(5);  // waits on the clock
    });
    test::ScriptedHost host;
    Lanes::Turn t = lanes.turn();
    EXPECT_FALSE(t.allWaiting);
    lanes.sleep(host, t);
    EXPECT_TRUE(slept.empty());
    t = lanes.turn();
    EXPECT_TRUE(t.allWaiting);
    EXPECT_EQ(t.waitMs, 3);
    lanes.sleep(host, t);
    EXPECT_EQ(slept, std::vector<int>{3});  // one sleep on the sockets for both
    while (lanes.running() > 0) lanes.turn();
}

TEST(Lanes, AFailureInATaskReachesTheOwner) {
    Lanes lanes;
    bool otherEnded = false;
    lanes.start([] {
        Lanes::pass();
        throw std::runtime_error("lane failed");
    });
    lanes.start([&] {
        Lanes::pass();
        otherEnded = true;
    });
    lanes.turn();
    EXPECT_THROW(lanes.turn(), std::runtime_error);
    EXPECT_TRUE(otherEnded);
    EXPECT_EQ(lanes.running(), 0u);
}

// A lane's host hands the turn on for yields and waits, and the time the
// user spends with another lane's question is no server's silence.
TEST(LaneHost, AQuestionInOneLaneIsNoSilenceOfAnother) {
    test::ScriptedHost owner;
    owner.clock = Host::Clock::time_point{};
    owner.onMessage = [&owner](const MsgBox&) { *owner.clock += std::chrono::seconds(30); };
    LaneHost host(owner);
    Lanes lanes;
    Host::Clock::duration silence = std::chrono::hours(1);
    lanes.start([&] {
        silence = host.netWait([](int) {}, 10);
        host.yield();
    });
    lanes.start([&] { host.message({"Overwrite?", "t"}); });
    while (lanes.running() > 0) lanes.turn();
    EXPECT_EQ(silence, Host::Clock::duration{});
    EXPECT_EQ(owner.yields, 0);  // a lane's yield never reaches the owner
    EXPECT_EQ(owner.messages.size(), 1u);
}

}  // namespace
}  // namespace tv
