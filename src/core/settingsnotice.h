// "These settings changed": the one notice that reaches whoever shows a
// setting. The preferences send it after every store of their pages; a part
// of the main window subscribes for as long as it lives and takes what it
// shows from the settings it is told (the folder box its savedir). No part is
// reached through a function named after another one's menu, and a new
// setting shown somewhere needs one more subscriber, not one more call in the
// preferences. GUI-free, so the controller and the windows alike subscribe.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tv {

struct Settings;

class SettingsNotice {
  public:
    using Listener = std::function<void(const Settings&)>;

    // Ends the subscription when it goes; it must not outlive its notice.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(SettingsNotice* notice, int id) : notice_(notice), id_(id) {}
        Subscription(Subscription&& other) noexcept
            : notice_(std::exchange(other.notice_, nullptr)), id_(other.id_) {}
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

      private:
        SettingsNotice* notice_ = nullptr;
        int id_ = 0;
    };

    // Subscriptions hold the address of the notice they were made on: a copy
    // (of a settings store, say) starts with none, and an assignment keeps
    // the subscribers it has.
    SettingsNotice() = default;
    SettingsNotice(const SettingsNotice&) {}
    SettingsNotice& operator=(const SettingsNotice&) { return *this; }

    [[nodiscard]] Subscription subscribe(Listener listener);
    // Tells every subscriber, in the order they subscribed; one that
    // subscribes or ends while being told does not disturb the others.
    void notify(const Settings& now) const;
    int subscribers() const { return static_cast<int>(listeners_.size()); }

  private:
    void unsubscribe(int id);

    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

}  // namespace tv
