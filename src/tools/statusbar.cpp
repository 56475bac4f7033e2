// Status strip state: clamping rules and the two progress boxes.
#include "tools/statusbar.h"

#include "core/strutil.h"

namespace tv {

void StatusBarModel::setCaption(const std::string& caption) {
    if (caption == caption_ && shorter_.empty()) return;
    caption_ = caption;
    shorter_.clear();
    redraw();
}

void StatusBarModel::setCaptionForms(const std::vector<std::string>& forms) {
    if (forms.empty()) return;
    std::vector<std::string> shorter(forms.begin() + 1, forms.end());
    if (forms.front() == caption_ && shorter == shorter_) return;
    caption_ = forms.front();
    shorter_ = std::move(shorter);
    redraw();
}

std::vector<std::string> StatusBarModel::captionForms() const {
    std::vector<std::string> all{caption_};
    all.insert(all.end(), shorter_.begin(), shorter_.end());
    return all;
}

void StatusBarModel::setMode(int mode) {
    // Absolute value, 2 and more as 1: that is 1 for every non-zero value, and
    // written so the most negative int (which has no absolute value) gives 1 too.
    mode_ = mode != 0 ? 1 : 0;
    redraw();
}

void StatusBarModel::setPercent(int percent) {
    percent_ = percent < -1 ? -1 : (percent > 100 ? 100 : percent);
    redraw();
}

void StatusBarModel::SetAll(const std::string& caption, int percent, int secondPercent) {
    caption_ = caption;
    shorter_.clear();
    percent_ = percent;
    secondPercent_ = secondPercent;
    redraw();
}

void StatusBarModel::SetBoth(const std::string& caption, int percent) {
    caption_ = caption;
    shorter_.clear();
    setPercent(percent);
}

void StatusBarModel::setStep(int step) {
    step = step < 0 ? 0 : (step > steps_ ? steps_ : step);
    if (step == step_) return;
    step_ = step;
    redraw();
}

void StatusBarModel::setSteps(int steps) {
    steps_ = steps < 0 ? 0 : steps;
    stepWidth_ = steps_ == 0 ? 0.0f : 100.0f / static_cast<float>(steps_);
}

int StatusBarModel::darkBoxPercent() const {
    if (mode_ != 1) return 0;
    double overall = static_cast<double>(stepWidth_) * step_;
    if (percent_ != 0) overall += static_cast<double>(stepWidth_) * percent_ / 100.0;
    int v = static_cast<int>(roundHalfEven(overall));
    return v > 0 ? v : 0;
}

int StatusBarModel::lightBoxPercent() const {
    return percent_ > 0 ? percent_ : 0;
}

void StatusBarModel::resized(float width) {
    if (width != lastWidth_) redraw();
    lastWidth_ = width;
}

void StatusBarModel::redraw() {
    if (onRedraw) onRedraw();
}

}  // namespace tv
