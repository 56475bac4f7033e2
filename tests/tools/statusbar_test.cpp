// The status strip model: clamping, when it redraws, the two progress boxes,
// and the sink face that long jobs below tools/ see.
#include "tools/statusbar.h"

#include <gtest/gtest.h>

#include <limits>

namespace tv {
namespace {

TEST(StatusBarModel, ClampsPercentModeAndStep) {
    StatusBarModel bar;
    bar.setPercent(150);
    EXPECT_EQ(bar.Percent(), 100);
    bar.setPercent(-5);
    EXPECT_EQ(bar.Percent(), -1);
    bar.setMode(-1);
    EXPECT_EQ(bar.Mode(), 1);
    bar.setMode(7);
    EXPECT_EQ(bar.Mode(), 1);
    bar.setMode(0);
    bar.setMode(std::numeric_limits<int>::min());
    EXPECT_EQ(bar.Mode(), 1);
    bar.setMode(0);
    EXPECT_EQ(bar.Mode(), 0);
    bar.setSteps(-3);
    EXPECT_EQ(bar.steps(), 0);
    EXPECT_EQ(bar.stepWidth(), 0.0f);
    bar.setSteps(5);
    bar.setStep(9);
    EXPECT_EQ(bar.step(), 5);
    bar.setStep(-2);
    EXPECT_EQ(bar.step(), 0);
}

TEST(StatusBarModel, RedrawsOnlyWhenSomethingChanged) {
    StatusBarModel bar;
    int redraws = 0;
    bar.onRedraw = [&] { ++redraws; };
    bar.setCaption("a");
    bar.setCaption("a");
    EXPECT_EQ(redraws, 1);
    bar.setSteps(5);  // no redraw
    EXPECT_EQ(redraws, 1);
    bar.setStep(3);
    bar.setStep(3);
    EXPECT_EQ(redraws, 2);
    bar.SetBoth("a", 40);  // same caption, other percent: once
    EXPECT_EQ(redraws, 3);
    bar.resized(100);
    bar.resized(100);
    EXPECT_EQ(redraws, 4);
}

// A caption with shorter forms: the caption is the first, the forms go with
// the next plain caption, and the same forms again draw nothing new.
TEST(StatusBarModel, CaptionForms) {
    StatusBarModel bar;
    int redraws = 0;
    bar.onRedraw = [&] { ++redraws; };
    ProgressSink& sink = bar;
    sink.setCaptionForms({"File 1 of 2: 5 B", "1/2: 5 B", "1/2"});
    sink.setCaptionForms({"File 1 of 2: 5 B", "1/2: 5 B", "1/2"});
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(bar.Caption(), "File 1 of 2: 5 B");
    EXPECT_EQ(bar.captionForms(),
              (std::vector<std::string>{"File 1 of 2: 5 B", "1/2: 5 B", "1/2"}));
    sink.setCaption("File 1 of 2: 5 B");  // the same text without its forms
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(bar.captionForms(), std::vector<std::string>{"File 1 of 2: 5 B"});
    ProgressSink plain;  // a sink nobody watches takes them too
    plain.setCaptionForms({"a", "b"});
}

// The scanner, the download run and the filter pad hold only a ProgressSink:
// every report through it lands in the model with the model's own rules.
TEST(StatusBarModel, ReportsThroughTheSinkKeepTheModelsRules) {
    StatusBarModel bar;
    int redraws = 0;
    bar.onRedraw = [&] { ++redraws; };
    ProgressSink& sink = bar;
    sink.setSteps(4);                  // no redraw
    sink.setStep(9);                   // clamped to 4
    sink.setMode(7);                   // becomes 1
    sink.SetBoth("Scanning...", 150);  // clamped, one redraw
    sink.setCaption("Scanning...");    // unchanged: no redraw
    sink.setPercent(-5);
    EXPECT_EQ(bar.steps(), 4);
    EXPECT_EQ(bar.step(), 4);
    EXPECT_EQ(bar.Mode(), 1);
    EXPECT_EQ(bar.Caption(), "Scanning...");
    EXPECT_EQ(bar.Percent(), -1);
    EXPECT_EQ(redraws, 4);

    ProgressSink nobody;  // a run that nobody watches takes every report
    nobody.SetBoth("x", 1);
    nobody.setCaption("y");
    nobody.setStep(1);
}

TEST(StatusBarModel, StepModeBoxes) {
    StatusBarModel bar;
    bar.setSteps(4);
    bar.setStep(2);
    bar.setPercent(50);
    bar.setMode(1);
    EXPECT_EQ(bar.darkBoxPercent(), 62);  // 25 * 2 + 25 * 0.5 = 62.5, halves to even
    EXPECT_EQ(bar.lightBoxPercent(), 50);
    bar.setMode(0);
    EXPECT_EQ(bar.darkBoxPercent(), 0);
    bar.SetAll("x", 300, 7);  // stored without clamping
    EXPECT_EQ(bar.Percent(), 300);
    EXPECT_EQ(bar.secondPercent(), 7);
}

}  // namespace
}  // namespace tv
