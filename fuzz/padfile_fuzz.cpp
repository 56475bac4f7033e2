// Fuzzes the pad file reader: any text reads without a fault into a document
// whose levels nest; what the writer makes of that document reads back as
// the same document (entries, levels, captions, check boxes, collapsed
// states, selection and every filter's settings) without a message, except
// that filters of no known type are dropped on the way, as the format says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/settings.h"
#include "filter/filterpad.h"
#include "filter/padfile.h"
#include "fuzz_support.h"
#include "url/linklist.h"

namespace {

class CountingHost : public tv::HeadlessHost {
  public:
    int messages = 0;
    tv::MsgResult message(const tv::MsgBox& box) override {
        ++messages;
        return HeadlessHost::message(box);
    }
};

class Env : public tv::FilterPadEnv {
  public:
    int State() const override { return state_; }
    void setState(int s) override { state_ = s; }
    tv::LinkList& links() override { return list_; }

  private:
    int state_ = tv::kStateIdle;
    tv::LinkList list_;
};

struct Pad {
    tv::Settings settings;
    CountingHost host;
    Env env;
    tv::FilterPadProgress progress;
    tv::FilterPad pad{host, settings, env, progress, std::string()};
};

// One line per entry: level, kind, caption, flags, type and data lines.
std::string describe(const tv::GlistModel& l, bool* untyped = nullptr) {
    std::string out = "sel=" + std::to_string(l.EntryIndex());
    for (int i = 1; i <= l.EntryCount(); ++i) {
        out += "\n" + std::to_string(l.level(i)) + (l.enabled(i) ? " e1" : " e0") +
               (l.collapsed(i) ? " c1 " : " c0 ");
        const auto* f = dynamic_cast<const tv::FilterGen*>(l.EntryControl(i));
        if (l.EntryControl(i) && !f) std::abort();
        if (!f) {
            out += "G [" + l.caption(i) + "]";
            continue;
        }
        if (f->type() == tv::FilterType::None && untyped) *untyped = true;
        out += "F " + std::string(f->Filter()) + " [" + l.caption(i) + "] {" + f->DataRead() + "}";
    }
    return out;
}

void checkNesting(const tv::GlistModel& l) {
    FUZZ_CHECK(l.EntryIndex() >= 0 && l.EntryIndex() <= l.EntryCount());
    for (int i = 1; i <= l.EntryCount(); ++i) {
        const int parent = l.GetParentEntry(i);
        FUZZ_CHECK(l.level(i) == (parent == 0 ? 0 : l.level(parent) + 1));
        // Only groups have children.
        if (parent != 0) FUZZ_CHECK(l.EntryControl(parent) == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);

    Pad first;
    tv::ReadFilterDeck(text, first.pad);
    checkNesting(first.pad.list());
    bool untyped = false;
    const std::string read = describe(first.pad.list(), &untyped);
    const std::string written = tv::WriteFilterDeck(first.pad.list());

    Pad second;
    tv::ReadFilterDeck(written + "\r\n", second.pad);
    FUZZ_CHECK(second.host.messages == 0);
    checkNesting(second.pad.list());
    const std::string reread = describe(second.pad.list());
    if (!untyped) FUZZ_CHECK(reread == read);

    // The second document has only typed filters: it is the writer's fixed point.
    const std::string rewritten = tv::WriteFilterDeck(second.pad.list());
    Pad third;
    tv::ReadFilterDeck(rewritten, third.pad);
    FUZZ_CHECK(third.host.messages == 0);
    FUZZ_CHECK(describe(third.pad.list()) == reread);
    FUZZ_CHECK(tv::WriteFilterDeck(third.pad.list()) == rewritten);
    return 0;
}
