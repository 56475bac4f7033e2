// The link scanner's sub-scans, their order and status display, and the two
// text preparations. Every search goes through the SIMD substring search, and
// every search for the end of a value remembers its last answer, so a scan is
// linear in the text whatever the text holds.
#include "url/scanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the sub-scans put what they find: tag values have their entities
// decoded, plain-text links are taken as they stand.
struct StringSink {
    std::vector<std::string>& results;
    void add(std::string_view value) { appendDecoded(results, value); }
    void addPlain(std::string_view value) { results.emplace_back(value); }
};

struct ViewSink {
    ScanFinds& finds;
    void add(std::string_view value) {
        if (findByte(value, '&') == npos) {
            finds.values.push_back(value);
        } else {
            finds.decoded.push_back(DecodeAmpEntity(value));
            finds.values.push_back(finds.decoded.back());
        }
    }
    void addPlain(std::string_view value) { finds.values.push_back(value); }
};

// Zero bytes kept after the raw text, so that the vector loads below may
// read past its end.
constexpr std::size_t kPad = 64;

bool isRunChar(char c) {
    return c == ' ' || c == '\t' || c == '=';
}

// One left-to-right pass of "ab" -> "to" over s[0, n); returns the new length.
std::size_t collapsePairs(char* s, std::size_t n, char a, char b, char to) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < n;) {
        if (i + 1 < n && s[i] == a && s[i + 1] == b) {
            s[w++] = to;
            i += 2;
        } else {
            s[w++] = s[i++];
        }
    }
    return w;
}

// The four rules of NormalizeScanText that touch only spaces, tabs and "="
// (tab -> space, "  " -> " ", " =" -> "=", "= " -> "="), each one pass, over
// one maximal run of those bytes. No match of these rules reaches outside
// such a run, so the runs can be folded one at a time. Returns the new length.
std::size_t foldRun(char* run, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (run[i] == '\t') run[i] = ' ';
    n = collapsePairs(run, n, ' ', ' ', ' ');
    n = collapsePairs(run, n, ' ', '=', '=');
    return collapsePairs(run, n, '=', ' ', '=');
}

// The first position in [p, end) where the scan text differs from the raw
// text, or end: a CR, LF or tab; a space or "=" followed by a space, "=" or
// tab (a run to fold); "xx" (perhaps of "hxxp://"). A page changes every few
// dozen bytes, so the bytes between go by a vector at a time.
std::size_t nextChange(const char* d, std::size_t p, std::size_t end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    const __m128i sp = _mm_set1_epi8(' '), eq = _mm_set1_epi8('='), x = _mm_set1_epi8('x');
    for (; p < end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + 1));
        const __m128i vtab = _mm_cmpeq_epi8(v, tab);
        const __m128i brk =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), vtab);
        const __m128i sv = _mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, eq));
        const __m128i sn = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(n, sp), _mm_cmpeq_epi8(n, eq)),
                                        _mm_cmpeq_epi8(n, tab));
        const __m128i xx = _mm_and_si128(_mm_cmpeq_epi8(v, x), _mm_cmpeq_epi8(n, x));
        const int m = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(brk, _mm_and_si128(sv, sn)), xx));
        if (m != 0) return std::min(end, p + static_cast<std::size_t>(__builtin_ctz(m)));
    }
    return end;
#else
    for (; p < end; ++p) {
        const char c = d[p], n = d[p + 1];
        if (c == '\r' || c == '\n' || c == '\t' || (c == 'x' && n == 'x') ||
            ((c == ' ' || c == '=') && isRunChar(n)))
            return p;
    }
    return end;
#endif
}

bool startsWith(const char* p, std::string_view s) {
    return std::memcmp(p, s.data(), s.size()) == 0;
}

}  // namespace

ScanTextBuffer::~ScanTextBuffer() {
    std::free(data_);
}

void ScanTextBuffer::reserveRaw(std::size_t rawCapacity) {
    // Room for the growth of a page with a lone LF every 32 bytes; more is
    // made when a text needs it.
    if (data_ == nullptr) start_ = rawCapacity / 32 + 4096;
    const std::size_t cap = start_ + rawCapacity;
    if (cap <= capacity_) return;
    // realloc, never a clearing allocation: the pages are first touched by
    // the read that fills them.
    void* p = std::realloc(data_, cap + kPad);
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = cap;
}

char* ScanTextBuffer::room(std::size_t n) {
    if (data_ == nullptr || start_ + size_ + n > capacity_)
        reserveRaw(std::max(size_ + n, size_ == 0 ? n : 2 * size_));
    return data_ + start_ + size_;
}

void ScanTextBuffer::assign(std::string_view raw) {
    size_ = 0;
    prepared_ = false;
    std::memcpy(room(raw.size()), raw.data(), raw.size());
    commit(raw.size());
}

void ScanTextBuffer::widenGap(std::size_t& read, std::size_t by) {
    const std::size_t end = start_ + size_;
    if (end + by > capacity_) {
        void* p = std::realloc(data_, end + by + kPad);
        if (p == nullptr) throw std::bad_alloc();
        data_ = static_cast<char*>(p);
        capacity_ = end + by;
    }
    std::memmove(data_ + read + by, data_ + read, end - read + kPad);
    read += by;
    start_ += by;
}

void ScanTextBuffer::prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (data_ == nullptr) return;
    std::memset(data_ + start_ + size_, 0, kPad);
    // The text is written from the front while the raw bytes are read behind
    // it; the writer never passes the reader, since only a lone line end
    // grows, and then the gap is widened first. start_ + size_ stays the end
    // of the raw bytes.
    std::size_t r = start_;
    std::size_t w = 0;
    for (;;) {
        const std::size_t end = start_ + size_;
        const std::size_t i = nextChange(data_, r, end);
        if (i > r) {
            if (w != r) std::memmove(data_ + w, data_ + r, i - r);
            w += i - r;
            r = i;
        }
        if (r >= end) break;
        char* d = data_;
        const char c = d[r];
        if (c == '\r' || c == '\n') {
            // Every line end becomes CR LF, and then, for the scan, two spaces.
            const std::size_t len = c == '\r' && d[r + 1] == '\n' && r + 1 < end ? 2 : 1;
            if (w + 2 > r + len) {
                widenGap(r, (end - r) / 4 + 4096);
                d = data_;
            }
            d[w] = ' ';
            d[w + 1] = ' ';
            w += 2;
            r += len;
        } else if (c == 'x') {
            // The text before is final, so an "h" just written is the one
            // before this "xx".
            if (w > 0 && d[w - 1] == 'h' &&
                (startsWith(d + r + 2, "p://") || startsWith(d + r + 2, "ps://"))) {
                d[w] = 't';
                d[w + 1] = 't';
                w += 2;
                r += 2;
            } else {
                d[w++] = 'x';
                ++r;
            }
        } else {
            std::size_t e = r;
            while (e < end && isRunChar(d[e])) ++e;
            const std::size_t n = foldRun(d + r, e - r);
            std::memmove(d + w, d + r, n);
            w += n;
            r = e;
        }
    }
    start_ = 0;
    size_ = w;
}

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
    // Line breaks separate like spaces, so "<a" at a line end still precedes
    // " href=" on the next line.
    std::string copy(text);
    for (std::size_t i = findByte(copy, '\r'); i != npos; i = findByte(copy, '\r', i + 1))
        copy[i] = ' ';
    for (std::size_t i = findByte(copy, '\n'); i != npos; i = findByte(copy, '\n', i + 1))
        copy[i] = ' ';
    StringSink sink{results};
    return scanAll(copy, sink, modes, bar);
}

bool LinkScanner::ScanPrepared(std::string_view text, ScanFinds& finds, int modes,
                               ProgressSink* bar) {
    ViewSink sink{finds};
    return scanAll(text, sink, modes, bar);
}

template <typename Sink>
bool LinkScanner::scanAll(std::string_view copy, Sink& sink, int modes, ProgressSink* bar) {
    ProgressSink& sb = bar != nullptr ? *bar : mainBar_;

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
            if (scanTagAttribute(copy, s.tag, s.attribute, sink)) any = true;
            sb.setStep(++step);
        }
    }
    host_.yield();
    if (modes & ParseImages) {
        sb.setCaption("Scanning images...");
        for (const TagAttribute& s : kImageScans) {
            if (scanTagAttribute(copy, s.tag, s.attribute, sink)) any = true;
            sb.setStep(++step);
        }
    }
    if (modes & ParseWildSrc) {
        sb.setCaption("Scanning src...");
        for (const TagAttribute& s : kWildScans)
            if (scanTagAttribute(copy, s.tag, s.attribute, sink)) any = true;
        sb.setStep(++step);
    }
    if (modes & ParsePlainText) {
        sb.setCaption("Scanning plain...");
        sb.setStep(step);
        for (std::string_view needle : kPlainNeedles) {
            if (scanPlainText(copy, needle, sink)) any = true;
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
    StringSink sink{results};
    return scanTagAttribute(text, tag, attribute, sink);
}

template <typename Sink>
bool LinkScanner::scanTagAttribute(std::string_view text, std::string_view tag,
                                   std::string_view attribute, Sink& sink) {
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
                sink.add(text.substr(p, end - p));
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
    StringSink sink{results};
    return scanPlainText(text, needle, sink);
}

template <typename Sink>
bool LinkScanner::scanPlainText(std::string_view text, std::string_view needle, Sink& sink) {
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
            sink.addPlain(text.substr(s, end - s));
            found = true;
        }
        // The next search skips the character right after the needle.
        p = s + needle.size() + 1;
        last = s + 1;
    }
}

}  // namespace tv
