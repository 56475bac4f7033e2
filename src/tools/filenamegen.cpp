// The filename generator's range rule and run.
#include "tools/filenamegen.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/host.h"
#include "core/state.h"
#include "url/linklist.h"

namespace tv {

namespace {

// Writes numbered names into the link list, or a numbered text onto the rows already there.
// Generate sets the main window's State, runs generation and puts the former State back.
// generation reads the range through ParseGenRange and forms each number with GenNumberText. It
// yields to the host after each name; a Generate call that arrives during the run only sets run_
// to StopRequested, which the loop sees after its next yield.
constexpr double kLimit = 1e15;

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The number a text begins with, as a basic number reader takes it: a sign,
// digits, a fraction, an exponent; 0 when it begins with none.
double leadingNumber(std::string_view s) {
    std::size_t i = 0;
    double sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    double value = 0;
    bool any = false;
    for (; i < s.size() && isDigit(s[i]); ++i, any = true) value = value * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && isDigit(s[i]); ++i, any = true, scale /= 10)
            value += (s[i] - '0') * scale;
    }
    // A lone sign or point has no digit and reads as 0, while ".5" reads as 0.5.
    if (!any) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead with its own index, since an exponent counts only with a digit behind it:
        // "5e+" stays 5.
        std::size_t j = i + 1;
        int esign = 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) esign = s[j++] == '-' ? -1 : 1;
        if (j < s.size() && isDigit(s[j])) {
            int e = 0;
            // The cap at every digit keeps the int from overflowing. An exponent of 400 already
            // exceeds the range of a double, so "1e999" becomes infinity and wholeNumber brings it
            // down to kLimit.
            for (; j < s.size() && isDigit(s[j]); ++j) e = std::min(e * 10 + (s[j] - '0'), 400);
            value *= std::pow(10.0, esign * e);
        }
    }
    return sign * value;
}

std::int64_t wholeNumber(std::string_view s) {
    double v = std::nearbyint(leadingNumber(trimmed(s)));
    if (std::isnan(v)) v = 0;  // 0 times an exponent beyond the doubles
    // Must come before the cast, because converting a double outside the range of int64 is
    // undefined.
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::optional<GenRange> ParseGenRange(std::string_view text) {
    // Only the first dash splits, so a start can't be negative but an end can: "5--3" gives 5 and
    // -3, while "-5" gives 0 and 5.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    GenRange r;
    r.start = wholeNumber(text.substr(0, dash));
    r.end = wholeNumber(text.substr(dash + 1));
    // Measured on the parsed numbers, not on the typed text: "0-999" gives 3, "000-9" gives 1.
    r.width =
        static_cast<int>(std::max(std::to_string(r.end).size(), std::to_string(r.start).size()));
    return r;
}

std::string GenNumberText(std::int64_t n, int width, bool pad) {
    std::string digits = std::to_string(n);
    if (!pad || width <= 0 || digits.size() >= static_cast<std::size_t>(width)) return digits;
    return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

void FilenameGenerator::Generate() {
    if (run_ != Idle) {
        run_ = StopRequested;
        changed();
        return;
    }
    const int before = env_.State();
    if (!StateAllowsStart(before)) return;
    run_ = Running;
    env_.setState(kStateGenerating);
    changed();
    generation();
    // Reached after a syntax error too. run_ is Idle before changed() so that a listener reads the
    // idle caption.
    run_ = Idle;
    env_.setState(before);
    changed();
}

void FilenameGenerator::generation() {
    const std::optional<GenRange> r = ParseGenRange(range);
    if (!r) {
        host_.message({"Syntax Error in Range", kCaption});
        return;
    }
    LinkList& list = env_.links();
    const std::int64_t start = r->start;
    std::int64_t end = r->end;
    if (add) {
        end = start + static_cast<std::int64_t>(list.size()) - 1;
    } else {
        list.clear();
    }
    // The run's own end sets the width too ("&Add" runs past the range's
    // end): a cut number would give two rows the same name.
    const int width = std::max(r->width, static_cast<int>(std::to_string(end).size()));
    BusyGuard busy(&host_);
    inputs_ = false;
    changed();
    env_.Interface_Status("Generate Filenames...");
    const double count = static_cast<double>(end - start + 1);
    for (std::int64_t n = start; n <= end; ++n) {
        env_.Interface_Statusbar_Resize(
            static_cast<int>(std::floor(static_cast<double>(n - start + 1) / count * 100.0)));
        std::string name = prefix + GenNumberText(n, width, format) + suffix;
        if (add) {
            // The list cannot change under a running generation (State 9),
            // but a row that is gone ends it rather than being written.
            const auto i = static_cast<std::size_t>(n - start);
            if (i >= list.size()) break;
            list.setRow(i, inFront ? name + list.row(i) : list.row(i) + name);
        } else {
            try {
                list.append(std::move(name));
            } catch (const std::bad_alloc&) {
                host_.message({"An error occured (maybe low memory)\r\n7:Out of memory", ""});
                break;
            }
        }
        host_.yield();
        if (run_ == StopRequested) break;
    }
    env_.Interface_Status("ready");
    inputs_ = true;
    changed();
}

void FilenameGenerator::Clear() {
    if (run_ != Idle || !StateAllowsStart(env_.State())) return;
    env_.links().clear();
}

}  // namespace tv
