// The link scanner's sub-scans, their order and status display, and the two
// text preparations. Every search goes through the SIMD substring search, and
// every search for the end of a value remembers its last answer, so a scan is
// linear in the text whatever the text holds.
#include "url/scanner.h"

#include <algorithm>
#include <cstring>

#include "core/host.h"
#include "core/progress.h"
#include "core/strutil.h"
#include "core/textsearch.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

struct TagAttribute {
    std::string_view tag;
    std::string_view attribute;
};

constexpr TagAttribute kLinkScans[] = {
    {"a", "href"}, {"link", "href"}, {"frame", "src"}, {"map", "href"}, {"form", "action"},
};
constexpr TagAttribute kImageScans[] = {
    {"img", "src"},          {"img", "lowsrc"},    {"body", "background"},
    {"table", "background"}, {"tr", "background"}, {"td", "background"},
};
constexpr TagAttribute kWildScans[] = {{"", "src"}, {"", "value"}};
constexpr std::string_view kPlainNeedles[] = {"http://", "https://", "ftp://"};

constexpr int kLinkSteps = 5;
constexpr int kImageSteps = 6;
// The wild mode counts 7 steps but advances the bar by one, so a scan with it
// never fills the bar; callers and users know the bar that way.
constexpr int kWildSteps = 7;
constexpr int kPlainSteps = 3;

// The first occurrence at or after a position, remembered between queries.
// The scans ask with positions that never decrease, so each stretch of text is
// searched once; a smaller position simply searches again.
template <typename Search>
class NextOccurrence {
  public:
    explicit NextOccurrence(Search search) : search_(search) {}

    std::size_t from(std::size_t p) {
        if (!valid_ || p < asked_ || (at_ != npos && at_ < p)) {
            at_ = search_(p);
            valid_ = true;
        }
        asked_ = p;
        return at_;
    }

  private:
    Search search_;
    std::size_t at_ = npos;
    std::size_t asked_ = 0;
    bool valid_ = false;
};

template <typename Search>
NextOccurrence<Search> nextOccurrence(Search search) {
    return NextOccurrence<Search>(search);
}

auto nextByte(std::string_view text, char c) {
    return nextOccurrence([text, c](std::size_t p) { return findByte(text, c, p); });
}

// Replaces every non-overlapping occurrence of `from`, left to right, by the
// no longer `to`, inside `s`. The text after the read position is never
// written before it has been searched, so one buffer serves.
void replaceInPlace(std::string& s, std::string_view from, std::string_view to) {
    std::size_t pos = findExact(s, from, 0);
    if (pos == npos) return;
    if (to.size() == from.size()) {
        while (pos != npos) {
            std::memcpy(s.data() + pos, to.data(), to.size());
            pos = findExact(s, from, pos + from.size());
        }
        return;
    }
    std::size_t write = pos;
    std::size_t read = pos;
    while (pos != npos) {
        std::memmove(s.data() + write, s.data() + read, pos - read);
        write += pos - read;
        std::memcpy(s.data() + write, to.data(), to.size());
        write += to.size();
        read = pos + from.size();
        pos = findExact(s, from, read);
    }
    std::memmove(s.data() + write, s.data() + read, s.size() - read);
    s.resize(write + s.size() - read);
}

void appendDecoded(std::vector<std::string>& results, std::string_view value) {
    if (findByte(value, '&') == npos)
        results.emplace_back(value);
    else
        results.push_back(DecodeAmpEntity(value));
}

}  // namespace

std::string NormalizeLineBreaks(std::string text) {
    // One pass with the effect of three: CR LF -> LF, CR -> LF, LF -> CR LF.
    // A CR LF pair stays; a lone CR gains an LF; a lone LF gains a CR.
    const std::string_view in = text;
    std::string out;
    bool changed = false;
    std::size_t copied = 0;
    std::size_t cr = findByte(in, '\r');
    std::size_t lf = findByte(in, '\n');
    while (cr != npos || lf != npos) {
        if (cr < lf) {
            if (cr + 1 == lf) {
                cr = findByte(in, '\r', cr + 2);
                lf = findByte(in, '\n', lf + 1);
                continue;
            }
            if (!changed) out.reserve(in.size() + in.size() / 16);
            changed = true;
            out.append(in.substr(copied, cr + 1 - copied));
            out.push_back('\n');
            copied = cr + 1;
            cr = findByte(in, '\r', cr + 1);
        } else {
            if (!changed) out.reserve(in.size() + in.size() / 16);
            changed = true;
            out.append(in.substr(copied, lf - copied));
            out.append("\r\n");
            copied = lf + 1;
            lf = findByte(in, '\n', lf + 1);
        }
    }
    if (!changed) return text;
    out.append(in.substr(copied));
    return out;
}

std::string NormalizeScanText(std::string text) {
    replaceInPlace(text, "\t", " ");
    replaceInPlace(text, "  ", " ");
    replaceInPlace(text, " =", "=");
    replaceInPlace(text, "= ", "=");
    replaceInPlace(text, "hxxp://", "http://");
    replaceInPlace(text, "hxxps://", "https://");
    return text;
}

bool LinkScanner::ScanLinks(std::string_view text, std::vector<std::string>& results, int modes,
                            ProgressSink* bar) {
    ProgressSink& sb = bar != nullptr ? *bar : mainBar_;

    // Line breaks separate like spaces, so "<a" at a line end still precedes
    // " href=" on the next line.
    std::string copy(text);
    for (std::size_t i = findByte(copy, '\r'); i != npos; i = findByte(copy, '\r', i + 1))
        copy[i] = ' ';
    for (std::size_t i = findByte(copy, '\n'); i != npos; i = findByte(copy, '\n', i + 1))
        copy[i] = ' ';

    sb.setStep(0);
    sb.setMode(1);
    sb.SetBoth("Scanning...", 0);
    int total = 0;
    if (modes & ParseLinks) total += kLinkSteps;
    if (modes & ParseImages) total += kImageSteps;
    if (modes & ParseWildSrc) total += kWildSteps;
    if (modes & ParsePlainText) total += kPlainSteps;
    sb.setSteps(total);

    bool any = false;
    int step = 0;
    if (modes & ParseLinks) {
        sb.setCaption("Scanning href...");
        for (const TagAttribute& s : kLinkScans) {
            if (ScanTagAttribute(copy, s.tag, s.attribute, results)) any = true;
            sb.setStep(++step);
        }
    }
    host_.yield();
    if (modes & ParseImages) {
        sb.setCaption("Scanning images...");
        for (const TagAttribute& s : kImageScans) {
            if (ScanTagAttribute(copy, s.tag, s.attribute, results)) any = true;
            sb.setStep(++step);
        }
    }
    if (modes & ParseWildSrc) {
        sb.setCaption("Scanning src...");
        for (const TagAttribute& s : kWildScans)
            if (ScanTagAttribute(copy, s.tag, s.attribute, results)) any = true;
        sb.setStep(++step);
    }
    if (modes & ParsePlainText) {
        sb.setCaption("Scanning plain...");
        sb.setStep(step);
        for (std::string_view needle : kPlainNeedles) {
            if (ScanPlainText(copy, needle, results)) any = true;
            sb.setStep(++step);
        }
    }

    sb.SetBoth("Scanning done.", 0);
    sb.setMode(0);
    sb.setStep(0);
    return any;
}

bool LinkScanner::ScanTagAttribute(std::string_view text, std::string_view tag,
                                   std::string_view attribute, std::vector<std::string>& results) {
    const std::string tagNeedle = "<" + toLower(tag);
    const std::string attrNeedle = " " + toLower(attribute) + "=";
    auto nextSpace = nextByte(text, ' ');
    auto nextGt = nextByte(text, '>');
    auto nextDouble = nextByte(text, '"');
    auto nextSingle = nextByte(text, '\'');

    bool found = false;
    std::size_t p = 0;
    for (;;) {
        if (!tag.empty()) {
            // A prefix match: "<a" also opens area, abbr and applet.
            const std::size_t m = findNoCase(text, tagNeedle, p);
            if (m == npos) break;
            p = m + tagNeedle.size();
        }
        // Not bounded by the tag: the next such attribute anywhere further on.
        const std::size_t a = findNoCase(text, attrNeedle, p);
        if (a == npos) break;
        p = a + attrNeedle.size();

        std::size_t end;
        const char c = p < text.size() ? text[p] : '\0';
        if (c == '"' || c == '\'') {
            ++p;
            end = c == '"' ? nextDouble.from(p) : nextSingle.from(p);
        } else {
            end = std::min(nextSpace.from(p), nextGt.from(p));
        }
        if (end != npos) {
            if (end > p) {
                appendDecoded(results, text.substr(p, end - p));
                found = true;
            }
            p = end + 1;
        }
        // Without an end, p stays on the value and the search goes on from there.
        host_.yield();
    }
    return found;
}

bool LinkScanner::ScanPlainText(std::string_view text, std::string_view needle,
                                std::vector<std::string>& results) {
    if (text.empty() || needle.empty()) return false;
    mainBar_.setCaption("Parse: " + std::string(needle) + " (Plain Text)");

    const std::string lowered = toLower(needle);
    auto nextSpace = nextByte(text, ' ');
    auto nextDouble = nextByte(text, '"');
    auto nextHttp =
        nextOccurrence([text](std::size_t p) { return findNoCase(text, "http://", p); });
    const double percentPerChar = 100.0 / static_cast<double>(text.size());

    bool found = false;
    std::size_t p = 0;
    std::size_t last = 0;  // position of the last link, counted from 1; 0 before the first
    for (;;) {
        mainBar_.setPercent(
            static_cast<int>(roundHalfEven(percentPerChar * static_cast<double>(last))));
        host_.yield();
        const std::size_t s = findNoCase(text, lowered, p);
        if (s == npos) return found;
        // A plain link ends only at a space, a double quote or the next http://.
        std::size_t end = std::min({nextSpace.from(s), nextDouble.from(s), nextHttp.from(s + 1)});
        if (end == npos) end = text.size();
        if (end > s) {
            results.emplace_back(text.substr(s, end - s));
            found = true;
        }
        // The next search skips the character right after the needle.
        p = s + needle.size() + 1;
        last = s + 1;
    }
}

}  // namespace tv
