// What a long job tells the status bar while it runs: a caption, a percent,
// and a count of steps with the current one. The scanner, the download run
// and the filter pad report through it; the status bar model in tools/
// implements it, so they never include the bar itself. The base class draws
// nothing, for runs that nobody watches (tarvik-grab, the batch download).
#pragma once

#include <string>
#include <vector>

namespace tv {

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;

    virtual void setCaption(const std::string& caption) { (void)caption; }
    // A caption with shorter forms of it after it, longest first, for a strip
    // too narrow for the whole: it shows the longest form that fits.
    virtual void setCaptionForms(const std::vector<std::string>& forms) {
        if (!forms.empty()) setCaption(forms.front());
    }
    // 1 shows the step box beside the percent box, 0 hides it.
    virtual void setMode(int mode) { (void)mode; }
    virtual void setPercent(int percent) { (void)percent; }
    // Caption and percent in one redraw.
    virtual void SetBoth(const std::string& caption, int percent) {
        (void)caption;
        (void)percent;
    }
    virtual void setStep(int step) { (void)step; }
    virtual void setSteps(int steps) { (void)steps; }
    // False for a sink that shows nothing at all, so that a job can spare
    // itself captions nobody reads.
    virtual bool watched() const { return true; }
};

// The sink of a run nobody watches.
class UnwatchedProgress final : public ProgressSink {
  public:
    bool watched() const override { return false; }
};

}  // namespace tv
