// The tools folder: the log and status bar models (here) and the tool
// windows' logic; their windows (frmLog, the status bar control) sit in ui/.
//
// The state of a one-line status strip: caption, percent bar and step display.
// The widget that draws it listens through onRedraw; the geometry of what it
// draws comes from darkBoxPercent()/lightBoxPercent() so tests can check it.
// Long jobs below this folder see it only as their ProgressSink.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/progress.h"

namespace tv {

class StatusBarModel : public ProgressSink {
  public:
    explicit StatusBarModel(std::string caption = {}) : caption_(std::move(caption)) {}

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption) override;  // redraws only when it differs
    // The caption is the first form; a strip too narrow for it draws the
    // longest later one that fits.
    void setCaptionForms(const std::vector<std::string>& forms) override;
    // The caption, then its shorter forms (just the caption when it has none).
    std::vector<std::string> captionForms() const;

    int Mode() const { return mode_; }
    void setMode(int mode) override;  // absolute value, 2 and more become 1

    int Percent() const { return percent_; }
    void setPercent(int percent) override;  // clamped to -1 ... 100, always redraws

    void SetAll(const std::string& caption, int percent, int secondPercent);
    void SetBoth(const std::string& caption, int percent) override;

    void setStep(int step) override;    // clamped to 0 ... Steps, redraws when it changes
    void setSteps(int steps) override;  // below 0 becomes 0; does not redraw

    int step() const { return step_; }
    int steps() const { return steps_; }
    int secondPercent() const { return secondPercent_; }
    float stepWidth() const { return stepWidth_; }

    // Share of the width, in percent, of the step box (mode 1 only, 0 = none)
    // and of the percent box (0 = none).
    int darkBoxPercent() const;
    int lightBoxPercent() const;

    // Called on resize; redraws when the width changed.
    void resized(float width);

    std::function<void()> onRedraw;

  private:
    void redraw();

    std::string caption_;
    std::vector<std::string> shorter_;  // the caption's shorter forms, longest first
    int percent_ = 0;
    int secondPercent_ = 0;
    int steps_ = 0;
    int step_ = 0;
    float stepWidth_ = 0;
    int mode_ = 0;
    float lastWidth_ = 0;
};

}  // namespace tv
