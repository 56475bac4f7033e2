// The settings-changed notice and its subscriptions.
#include "core/settingsnotice.h"

#include <algorithm>

namespace tv {

SettingsNotice::Subscription& SettingsNotice::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        notice_ = std::exchange(other.notice_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

void SettingsNotice::Subscription::reset() {
    if (notice_) notice_->unsubscribe(id_);
    notice_ = nullptr;
}

SettingsNotice::Subscription SettingsNotice::subscribe(Listener listener) {
    const int id = next_++;
    listeners_.emplace_back(id, std::move(listener));
    return Subscription(this, id);
}

void SettingsNotice::unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void SettingsNotice::notify(const Settings& now) const {
    // A copy: a listener may subscribe or end a subscription meanwhile.
    const std::vector<std::pair<int, Listener>> told = listeners_;
    for (const auto& [id, listener] : told) {
        const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                       [id = id](const auto& l) { return l.first == id; });
        if (still) listener(now);
    }
}

}  // namespace tv
