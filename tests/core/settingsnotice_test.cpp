// The settings-changed notice: who is told, in which order, and for how long.
#include "core/settingsnotice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace tv {
namespace {

TEST(SettingsNotice, TellsEverySubscriberInOrderWhileTheSubscriptionLives) {
    SettingsNotice notice;
    Settings s;
    s.savedir = "/d/";
    std::vector<std::string> told;
    SettingsNotice::Subscription a =
        notice.subscribe([&](const Settings& now) { told.push_back("a " + now.savedir); });
    {
        SettingsNotice::Subscription b =
            notice.subscribe([&](const Settings& now) { told.push_back("b " + now.savedir); });
        notice.notify(s);
        EXPECT_EQ(told, (std::vector<std::string>{"a /d/", "b /d/"}));
    }
    told.clear();
    notice.notify(s);
    EXPECT_EQ(told, (std::vector<std::string>{"a /d/"})) << "b's subscription went";
    SettingsNotice::Subscription moved = std::move(a);
    a.reset();
    EXPECT_EQ(notice.subscribers(), 1) << "a moved subscription is still the same one";
    moved.reset();
    EXPECT_EQ(notice.subscribers(), 0);
}

// A listener that ends another one's subscription while being told: the
// other is not told; one that subscribes meanwhile is told from the next time.
TEST(SettingsNotice, SubscriptionsChangedWhileTellingTakeEffectAtOnce) {
    SettingsNotice notice;
    std::vector<std::string> told;
    std::optional<SettingsNotice::Subscription> second, late;
    SettingsNotice::Subscription first = notice.subscribe([&](const Settings&) {
        told.push_back("first");
        second.reset();
        if (!late) late = notice.subscribe([&](const Settings&) { told.push_back("late"); });
    });
    second = notice.subscribe([&](const Settings&) { told.push_back("second"); });
    notice.notify(Settings{});
    EXPECT_EQ(told, (std::vector<std::string>{"first"}));
    notice.notify(Settings{});
    EXPECT_EQ(told, (std::vector<std::string>{"first", "first", "late"}));
}

// A copied store (tests return them by value) starts with no subscribers;
// the original keeps its own.
TEST(SettingsNotice, ACopiedStoreHasNoSubscribers) {
    SettingsStore store;
    int told = 0;
    SettingsNotice::Subscription s = store.changed.subscribe([&](const Settings&) { ++told; });
    SettingsStore copy = store;
    copy.changed.notify(copy.values);
    EXPECT_EQ(told, 0);
    copy = store;
    store.changed.notify(store.values);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(copy.changed.subscribers(), 0);
}

}  // namespace
}  // namespace tv
