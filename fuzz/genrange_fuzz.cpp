// Fuzzes the filename generator's range rule and its run. The first byte
// picks Format, Add and the side; the rest is the range box. The range is
// read when it holds a "-", its numbers stay within +-10^15 and its width is
// that of the longer number; padded numbers have exactly that width. A run
// makes one name per number (stopped after 300 names on big ranges), in
// order, each prefix + number + suffix, or puts them around the rows of the
// list with Add, padded to the widest number the run writes, no two alike;
// the State comes back and the generator ends idle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/state.h"
#include "fuzz_support.h"
#include "tools/filenamegen.h"
#include "url/linklist.h"

namespace {

class Env : public tv::GeneratorEnv {
  public:
    int State() const override { return state; }
    void setState(int s) override { state = s; }
    tv::LinkList& links() override { return list; }
    void Interface_Status(const std::string&) override {}
    void Interface_Statusbar_Resize(int percent) override {
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        FUZZ_CHECK(percent >= last);
        last = percent;
    }
    tv::LinkList list;
    int state = tv::kStateReady;
    int last = 0;
};

class StopHost : public tv::HeadlessHost {
  public:
    tv::MsgResult message(const tv::MsgBox& box) override {
        messages.push_back(box.text);
        return tv::MsgResult::Ok;
    }
    void yield() override {
        if (++yields == 300 && generator) generator->Generate();  // "&Stop"
    }
    std::vector<std::string> messages;
    tv::FilenameGenerator* generator = nullptr;
    long yields = 0;
};

constexpr std::int64_t kLimit = 1000000000000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned flags = data[0];
    const std::string range(tv::fuzz::asText(data + 1, size - 1));

    const std::optional<tv::GenRange> r = tv::ParseGenRange(range);
    FUZZ_CHECK(r.has_value() == (range.find('-') != std::string::npos));
    if (r) {
        FUZZ_CHECK(r->start >= -kLimit && r->start <= kLimit);
        FUZZ_CHECK(r->end >= -kLimit && r->end <= kLimit);
        const std::size_t a = std::to_string(r->start).size(), b = std::to_string(r->end).size();
        FUZZ_CHECK(static_cast<std::size_t>(r->width) == std::max(a, b));
        for (std::int64_t n : {r->start, r->end}) {
            FUZZ_CHECK(tv::GenNumberText(n, r->width, true).size() ==
                       static_cast<std::size_t>(r->width));
            FUZZ_CHECK(tv::GenNumberText(n, r->width, false) == std::to_string(n));
        }
    }

    Env env;
    StopHost host;
    tv::FilenameGenerator gen(host, env);
    host.generator = &gen;
    gen.prefix = "p";
    gen.suffix = "s";
    gen.range = range;
    gen.format = flags & 1;
    gen.add = flags & 2;
    gen.inFront = flags & 4;
    const std::vector<std::string> before = {"a", "b", "c"};
    env.list.assign(before);
    gen.Generate();
    FUZZ_CHECK(env.state == tv::kStateReady);
    FUZZ_CHECK(gen.runState() == tv::FilenameGenerator::Idle);
    FUZZ_CHECK(gen.inputsEnabled());
    if (!r) {
        FUZZ_CHECK(host.messages.size() == 1 && host.messages[0] == "Syntax Error in Range");
        FUZZ_CHECK(env.list.rows() == before);
        return 0;
    }
    FUZZ_CHECK(host.messages.empty());
    const std::vector<std::string>& rows = env.list.rows();
    if (gen.add) {
        FUZZ_CHECK(rows.size() == before.size());
        const std::int64_t last = r->start + static_cast<std::int64_t>(before.size()) - 1;
        const int width = std::max(r->width, static_cast<int>(std::to_string(last).size()));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string name =
                "p" +
                tv::GenNumberText(r->start + static_cast<std::int64_t>(i), width, gen.format) + "s";
            FUZZ_CHECK(rows[i] == (gen.inFront ? name + before[i] : before[i] + name));
            for (const std::string& other : names) FUZZ_CHECK(other != name);
            names.push_back(name);
        }
        return 0;
    }
    const std::int64_t count = r->end < r->start ? 0 : r->end - r->start + 1;
    FUZZ_CHECK(static_cast<std::int64_t>(rows.size()) == std::min<std::int64_t>(count, 300));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i] == "p" +
                                  tv::GenNumberText(r->start + static_cast<std::int64_t>(i),
                                                    r->width, gen.format) +
                                  "s");
    }
    return 0;
}
