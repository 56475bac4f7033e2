// What the filter pad tests share: a main window stand-in with its link list
// and State, a status bar that records what it was told, a pad over both with
// the scripted host, and a one-line-per-entry picture of a document.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "filter/filterpad.h"
#include "support/scripted_host.h"
#include "url/linklist.h"

namespace tv::test {

class TestPadEnv : public FilterPadEnv {
  public:
    LinkList list;
    int state = kStateReady;
    std::vector<int> states;  // every State set, in order
    bool visible = true;
    int hides = 0;

    int State() const override { return state; }
    void setState(int s) override {
        state = s;
        states.push_back(s);
    }
    LinkList& links() override { return list; }
    void setLinksVisible(bool v) override {
        visible = v;
        if (!v) ++hides;
    }
};

class RecordingProgress : public FilterPadProgress {
  public:
    std::vector<std::string> calls;  // "steps 2", "mode 1", "step 0", "both Cleanup... 0", ...
    int percent = -1;
    int percentCalls = 0;

    void setSteps(int s) override { calls.push_back("steps " + std::to_string(s)); }
    void setMode(int m) override { calls.push_back("mode " + std::to_string(m)); }
    void setStep(int s) override { calls.push_back("step " + std::to_string(s)); }
    void setPercent(int p) override {
        percent = p;
        ++percentCalls;
    }
    void SetBoth(const std::string& caption, int p) override {
        percent = p;
        calls.push_back("both " + caption + " " + std::to_string(p));
    }
};

struct PadRig {
    Settings settings;
    ScriptedHost host;
    TestPadEnv env;
    RecordingProgress progress;
    FilterPad pad;

    explicit PadRig(std::string defaultFile = {})
        : pad(host, settings, env, progress, std::move(defaultFile)) {}

    void rows(const std::vector<std::string>& rows) { env.list.assign(rows); }
    const std::vector<std::string>& rows() const { return env.list.rows(); }
    // The filter of entry i; throws when the entry holds none.
    FilterGen& filter(int i) {
        auto* f = dynamic_cast<FilterGen*>(pad.list().EntryControl(i));
        if (!f) throw std::logic_error("entry " + std::to_string(i) + " holds no filter");
        return *f;
    }
};

// "sel=2 | 0 G 'Group 1' e1 c0 | 1 F 'tidy' Cleanup e1 c1 {<data .../>} | ..."
inline std::string describe(const FilterPad& pad) {
    const GlistModel& l = pad.list();
    std::string out = "sel=" + std::to_string(l.EntryIndex());
    for (int i = 1; i <= l.EntryCount(); ++i) {
        out += " | " + std::to_string(l.level(i)) + " ";
        const auto* f = dynamic_cast<const FilterGen*>(l.EntryControl(i));
        out += f ? "F '" : "G '";
        out += l.caption(i) + "'";
        if (f) out += " " + std::string(f->Filter());
        out += std::string(" e") + (l.enabled(i) ? "1" : "0") + " c" + (l.collapsed(i) ? "1" : "0");
        if (f) out += " {" + f->DataRead() + "}";
    }
    return out;
}

}  // namespace tv::test
