// The filename generator without its window: numbered names (pic000.jpg to
// pic999.jpg) into the main window's link list, or a numbered text in front
// of or behind every row already there. While it runs the main window's State
// is 9; Stop ends it after the current name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

class Host;
class LinkList;

// The range box read: start, end and the width of the longer of the two
// written as numbers. Numbers are those at the beginning of the trimmed text
// on either side of the first "-", rounded to whole numbers halves to even (0
// where there is none) and held within +-10^15.
struct GenRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
    int width = 1;
};
// nullopt when the text holds no "-".
std::optional<GenRange> ParseGenRange(std::string_view text);

// n written as a whole number; padded, with zeros in front up to `width`
// characters. A number wider than `width` is never cut.
std::string GenNumberText(std::int64_t n, int width, bool pad);

// What the generator needs from the main window.
class GeneratorEnv {
  public:
    virtual ~GeneratorEnv() = default;
    virtual int State() const = 0;
    virtual void setState(int state) = 0;
    virtual LinkList& links() = 0;
    virtual void Interface_Status(const std::string& text) = 0;
    virtual void Interface_Statusbar_Resize(int percent) = 0;
    // Applies the State to every window that follows it (the generator's
    // two buttons too); the window asks for it once when it loads.
    virtual void Interface_Set_State(int state) { (void)state; }
};

class FilenameGenerator {
  public:
    static constexpr const char* kCaption = "Filename Generator";
    enum RunState { Idle = 0, Running = 1, StopRequested = 2 };

    FilenameGenerator(Host& host, GeneratorEnv& env) : host_(host), env_(env) {}

    // The boxes, as the window binds them.
    std::string prefix;           // txtDef(0) "Filename Start"
    std::string suffix;           // txtDef(1) "Filename End"
    std::string range = "0-999";  // txtRange
    bool format = true;           // "&Format"
    bool add = false;             // "&Add (Maxrange ignored)"
    bool inFront = true;          // "in &front" (else "at &end")

    // cApply(0): "&Generate" when idle, "&Stop" while running.
    void Generate();
    // cApply(1) "&Clear": empties the main list when the generator is idle
    // and the main window is idle or shows a list.
    void Clear();

    int runState() const { return run_; }
    const char* applyCaption() const { return run_ == Idle ? "&Generate" : "&Stop"; }
    bool clearEnabled() const { return run_ == Idle; }
    // The boxes, the range label, "&Format" and "&Add" while no generation runs.
    bool inputsEnabled() const { return inputs_; }
    // The two options follow "&Add" as well.
    bool optionsEnabled() const { return inputs_ && add; }

    // The window loaded: the owner applies its State, so the buttons follow.
    void loaded() { env_.Interface_Set_State(env_.State()); }

    // Told after a change of run state, caption or enabling.
    std::function<void()> onChanged;

  private:
    void generation();
    void changed() {
        if (onChanged) onChanged();
    }

    Host& host_;
    GeneratorEnv& env_;
    int run_ = Idle;
    bool inputs_ = true;
};

}  // namespace tv
