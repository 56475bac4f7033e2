// The link scanner's sub-scans, their order and status display, and the two
// text preparations. Every search goes through the SIMD substring search, and
// every search for the end of a value remembers its last answer, so a scan is
// linear in the text whatever the text holds.
#include "url/scanner.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#if defined(__x86_64__) && defined(__SSE2__)
#define TV_PREPARE_X86 1
#include <immintrin.h>
#endif

#include "core/foldedtext.h"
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

struct ByteFrom {
    std::string_view text;
    char c;
    std::size_t operator()(std::size_t p) const { return findByte(text, c, p); }
};

struct HttpFrom {
    std::string_view text;
    std::size_t operator()(std::size_t p) const { return findNoCase(text, "http://", p); }
};

// A sub-scan is a chain of steps, each from a search position: the mark it
// finds (the tag, or the attribute of a tag-less scan, or the plain link;
// npos ends the sub-scan), the value it takes (none when empty) and where
// the next search starts. All that a step does follows from its mark, so two
// chains that reach the same mark go on alike: what lets a sub-scan run in
// pieces side by side.
struct Step {
    std::size_t mark = npos;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::size_t next = npos;
};

// findNoCase for a match that starts before `limit` (npos: anywhere).
std::size_t findBefore(std::string_view text, std::string_view needle, std::size_t p,
                       std::size_t limit) {
    if (limit < text.size() && text.size() - limit > needle.size())
        text = text.substr(0, limit + needle.size() - 1);
    return findNoCase(text, needle, p);
}

class TagSteps {
  public:
    TagSteps(std::string_view text, std::string_view tag, std::string_view attribute)
        : text_(text),
          tagNeedle_(tag.empty() ? std::string() : "<" + toLower(tag)),
          attrNeedle_(" " + toLower(attribute) + "="),
          nextSpace_({text, ' '}),
          nextGt_({text, '>'}),
          nextDouble_({text, '"'}),
          nextSingle_({text, '\''}) {}

    // A mark is looked for before `limit` only; without one there, the step
    // has none (and a search from `limit` would go on as from p).
    Step from(std::size_t p, std::size_t limit = npos) {
        Step st;
        if (!tagNeedle_.empty()) {
            // A prefix match: "<a" also opens area, abbr and applet.
            const std::size_t m = findBefore(text_, tagNeedle_, p, limit);
            if (m == npos) return st;
            st.mark = m;
            p = m + tagNeedle_.size();
        }
        // Not bounded by the tag: the next such attribute anywhere further on.
        const std::size_t a = findBefore(text_, attrNeedle_, p, tagNeedle_.empty() ? limit : npos);
        if (a == npos) return Step{};
        if (tagNeedle_.empty()) st.mark = a;
        p = a + attrNeedle_.size();

        std::size_t end;
        const char c = p < text_.size() ? text_[p] : '\0';
        if (c == '"' || c == '\'') {
            ++p;
            end = c == '"' ? nextDouble_.from(p) : nextSingle_.from(p);
        } else {
            end = std::min(nextSpace_.from(p), nextGt_.from(p));
        }
        if (end != npos) {
            if (end > p) {
                st.valueBegin = p;
                st.valueEnd = end;
            }
            st.next = end + 1;
        } else {
            // Without an end, the search goes on from the value.
            st.next = p;
        }
        return st;
    }

  private:
    std::string_view text_;
    std::string tagNeedle_;
    std::string attrNeedle_;
    NextOccurrence<ByteFrom> nextSpace_, nextGt_, nextDouble_, nextSingle_;
};

class PlainSteps {
  public:
    PlainSteps(std::string_view text, std::string_view needle)
        : text_(text),
          lowered_(toLower(needle)),
          nextSpace_({text, ' '}),
          nextDouble_({text, '"'}),
          nextHttp_({text}) {}

    Step from(std::size_t p, std::size_t limit = npos) {
        Step st;
        const std::size_t s = findBefore(text_, lowered_, p, limit);
        if (s == npos) return st;
        st.mark = s;
        // A plain link ends only at a space, a double quote or the next http://.
        std::size_t end =
            std::min({nextSpace_.from(s), nextDouble_.from(s), nextHttp_.from(s + 1)});
        if (end == npos) end = text_.size();
        if (end > s) {
            st.valueBegin = s;
            st.valueEnd = end;
        }
        // The next search skips the character right after the needle.
        st.next = s + lowered_.size() + 1;
        return st;
    }

  private:
    std::string_view text_;
    std::string lowered_;
    NextOccurrence<ByteFrom> nextSpace_, nextDouble_;
    NextOccurrence<HttpFrom> nextHttp_;
};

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

// The key is taken while the value's bytes are still in the cache.
struct ViewSink {
    ScanFinds& finds;
    void add(std::string_view value) {
        if (findByte(value, '&') == npos) {
            addPlain(value);
        } else {
            finds.decoded.push_back(DecodeAmpEntity(value));
            addPlain(finds.decoded.back());
        }
    }
    void addPlain(std::string_view value) {
        finds.values.push_back(value);
        if (finds.keyed)
            finds.keys.push_back(static_cast<std::uint32_t>(FoldedHash(trimSpaces(value))));
    }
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

// The raw bytes that stay as they are go to the writer a vector at a time,
// up to the first position where the scan text differs from the raw text: a
// CR, LF or tab; a space or "=" followed by a space, "=" or tab (a run to
// fold); "xx" (perhaps of "hxxp://"). A page changes every few dozen bytes.
// Each vector is stored whole, so the writer must stay at least a vector
// behind the reader; the bytes stored past the change are written over later.
// Leaves r on the change (or on end) and w as far on.
// The writer stays this far behind the reader (a vector and then some).
constexpr std::size_t kMinGap = 64;

// A line end at r becomes two spaces (CR LF, lone CR, lone LF alike). True
// when there was one.
inline bool takeLineEnd(char* d, std::size_t& r, std::size_t& w, std::size_t end) {
    const char c = d[r];
    if (c != '\r' && c != '\n') return false;
    const std::size_t len = c == '\r' && r + 1 < end && d[r + 1] == '\n' ? 2 : 1;
    d[w] = ' ';
    d[w + 1] = ' ';
    w += 2;
    r += len;
    return true;
}

#if defined(TV_PREPARE_X86)
__attribute__((target("avx2"))) void copyUnchangedAvx2(char* d, std::size_t& rRef,
                                                       std::size_t& wRef, std::size_t end) {
    // Kept in registers: stores through d could alias the references.
    std::size_t r = rRef, w = wRef;
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'),
                  tab = _mm256_set1_epi8('\t');
    const __m256i sp = _mm256_set1_epi8(' '), eq = _mm256_set1_epi8('='), x = _mm256_set1_epi8('x');
    while (r < end) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + r));
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + r + 1));
        const __m256i brk =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                            _mm256_cmpeq_epi8(v, tab));
        const __m256i sv = _mm256_or_si256(_mm256_cmpeq_epi8(v, sp), _mm256_cmpeq_epi8(v, eq));
        const __m256i sn =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(n, sp), _mm256_cmpeq_epi8(n, eq)),
                            _mm256_cmpeq_epi8(n, tab));
        const __m256i xx = _mm256_and_si256(_mm256_cmpeq_epi8(v, x), _mm256_cmpeq_epi8(n, x));
        const auto m = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_or_si256(brk, _mm256_and_si256(sv, sn)), xx)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + w), v);
        if (m == 0) {
            r += 32;
            w += 32;
            continue;
        }
        const auto k = static_cast<std::size_t>(__builtin_ctz(m));
        r += k;
        w += k;
        // Line ends, the most common change, are taken here; the others, and
        // a gap grown too narrow, go back to the caller.
        if (r >= end || !takeLineEnd(d, r, w, end) || r - w < kMinGap) break;
    }
    if (r > end) {
        w -= r - end;
        r = end;
    }
    rRef = r;
    wRef = w;
}

void copyUnchangedSse2(char* d, std::size_t& rRef, std::size_t& wRef, std::size_t end) {
    std::size_t r = rRef, w = wRef;
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    const __m128i sp = _mm_set1_epi8(' '), eq = _mm_set1_epi8('='), x = _mm_set1_epi8('x');
    while (r < end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + r));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + r + 1));
        const __m128i brk = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, tab));
        const __m128i sv = _mm_or_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(v, eq));
        const __m128i sn = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(n, sp), _mm_cmpeq_epi8(n, eq)),
                                        _mm_cmpeq_epi8(n, tab));
        const __m128i xx = _mm_and_si128(_mm_cmpeq_epi8(v, x), _mm_cmpeq_epi8(n, x));
        const auto m = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(brk, _mm_and_si128(sv, sn)), xx)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w), v);
        if (m == 0) {
            r += 16;
            w += 16;
            continue;
        }
        const auto k = static_cast<std::size_t>(__builtin_ctz(m));
        r += k;
        w += k;
        if (r >= end || !takeLineEnd(d, r, w, end) || r - w < kMinGap) break;
    }
    if (r > end) {
        w -= r - end;
        r = end;
    }
    rRef = r;
    wRef = w;
}
#endif

[[maybe_unused]] void copyUnchangedBytes(char* d, std::size_t& r, std::size_t& w, std::size_t end) {
    for (; r < end; ++r, ++w) {
        const char c = d[r], n = d[r + 1];
        if (c == '\r' || c == '\n' || c == '\t' || (c == 'x' && n == 'x') ||
            ((c == ' ' || c == '=') && isRunChar(n)))
            return;
        d[w] = c;
    }
}

using CopyUnchanged = void (*)(char*, std::size_t&, std::size_t&, std::size_t);

CopyUnchanged copyUnchanged() {
#if defined(TV_PREPARE_X86)
    static const CopyUnchanged best =
        __builtin_cpu_supports("avx2") ? &copyUnchangedAvx2 : &copyUnchangedSse2;
    return best;
#else
    return &copyUnchangedBytes;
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
    clear();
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

void ScanTextBuffer::clear() {
    size_ = 0;
    prepared_ = false;
    started_ = false;
}

// The text is written from the front while the raw bytes are read behind it;
// the writer stays kMinGap behind the reader, since only a lone line end
// grows (by one byte), and the gap is widened when it gets narrower (which
// moves the raw bytes, so only once they are all there). start_ + size_
// stays the end of the raw bytes. Returns when the reader reaches `end`, or
// when the gap would need widening and `mayWiden` is false.
void ScanTextBuffer::run(std::size_t end, bool mayWiden) {
    if (!started_) {
        read_ = start_;
        written_ = 0;
        started_ = true;
    }
    std::size_t r = read_;
    std::size_t w = written_;
    const CopyUnchanged copy = copyUnchanged();
    for (;;) {
        if (r - w < kMinGap) {
            if (!mayWiden) break;
            widenGap(r, (start_ + size_ - r) / 4 + 4096);
            end = start_ + size_;
        }
        char* d = data_;
        copy(d, r, w, end);
        if (r >= end) break;
        // Every line end becomes CR LF, and then, for the scan, two spaces.
        if (takeLineEnd(d, r, w, end)) continue;
        if (d[r] == 'x') {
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
    read_ = r;
    written_ = w;
}

void ScanTextBuffer::prepareSoFar() {
    const std::size_t limit = size_;
    if (prepared_ || data_ == nullptr || limit < kPad) return;
    // Up to the last line end well before the limit: no change there looks
    // past it (a run, a CR LF and an "hxxp://" all end at a line end), and no
    // vector load reaches the limit.
    const std::size_t from = started_ ? read_ : start_;
    const std::size_t to = start_ + limit - kPad;
    if (to <= from) return;
    const void* lf = ::memrchr(data_ + from, '\n', to - from);
    if (lf == nullptr) return;
    run(static_cast<std::size_t>(static_cast<const char*>(lf) - data_) + 1, false);
}

void ScanTextBuffer::prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (data_ == nullptr) return;
    std::memset(data_ + start_ + size_, 0, kPad);
    run(start_ + size_, true);
    start_ = 0;
    size_ = written_;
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

std::string NormalizedStart(std::string_view raw, std::size_t n) {
    // A byte that no rule of either preparation matches, nor a CR that waits
    // for an LF, ends no match that goes on after it: the raw text up to it
    // becomes the start of what the whole becomes. Pages on one line have
    // such bytes everywhere too.
    auto endsNoMatch = [](char c) { return std::string_view("\r\t =hxps:/").find(c) == npos; };
    for (std::size_t want = std::max<std::size_t>(n, 1);; want *= 2) {
        std::size_t cut = std::min(want, raw.size());
        while (cut < raw.size() && !endsNoMatch(raw[cut - 1])) ++cut;
        std::string start = NormalizeScanText(NormalizeLineBreaks(std::string(raw.substr(0, cut))));
        if (start.size() >= n || cut == raw.size()) return start;
    }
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

namespace {

// One piece of a sub-scan run on its own: the chain of steps from `from`
// until a search would start at or after `to` (the last piece runs to the
// end). Its first marks are kept, for the piece before to meet it by.
struct Chain {
    std::size_t from = 0;
    std::size_t to = npos;
    ScanFinds found;
    // (mark, how many values were found before its step)
    std::vector<std::pair<std::size_t, std::size_t>> marks;
    std::size_t stop = npos;  // the search position it stopped at; npos: the sub-scan ended
};

// Marks kept per piece: a piece nearly always meets the next one at its first.
constexpr std::size_t kMeetMarks = 64;

struct SubScan {
    TagAttribute tagScan;
    std::string_view needle;  // a plain-text sub-scan when not empty
    std::vector<Chain> chains;
};

void addStep(const SubScan& job, const Step& st, std::string_view text, ViewSink& sink) {
    if (st.valueEnd <= st.valueBegin) return;
    const std::string_view v = text.substr(st.valueBegin, st.valueEnd - st.valueBegin);
    if (job.needle.empty())
        sink.add(v);
    else
        sink.addPlain(v);
}

template <typename Steps>
void runChain(const SubScan& job, Chain& c, Steps steps, std::string_view text) {
    // Room that is never touched costs nothing, while doubling up to the
    // size needed touches twice that in fresh pages and copies on the way.
    const std::size_t guess = (std::min(c.to, text.size()) - c.from) / 32 + 16;
    c.found.values.reserve(guess);
    c.found.keys.reserve(guess);
    ViewSink sink{c.found};
    for (std::size_t p = c.from;;) {
        if (p >= c.to) {
            c.stop = p;
            return;
        }
        const Step st = steps.from(p, c.to);
        if (st.mark == npos) {
            // No mark before the next piece: a search from here goes on as
            // the next piece's first search does.
            if (c.to != npos) c.stop = c.to;
            return;
        }
        if (c.marks.size() < kMeetMarks) c.marks.emplace_back(st.mark, c.found.values.size());
        addStep(job, st, text, sink);
        p = st.next;
    }
}

// Joins the pieces of one sub-scan into the chain a single run would make:
// from where a piece stopped, steps are taken until one reaches a mark that
// a later piece reached too; from there on that piece's values are the ones.
// The pieces' values stay where they are; `out` gets runs of them.
template <typename Steps>
void joinChains(SubScan& job, Steps steps, std::string_view text, ScanPieces& out) {
    const std::size_t base = out.parts.size();
    for (Chain& c : job.chains) out.parts.push_back(std::move(c.found));
    std::size_t own = npos;  // the part of the steps taken here, made when needed
    auto adopt = [&](std::size_t k, std::size_t first) {
        const std::size_t last = out.parts[base + k].values.size();
        if (first < last) out.runs.push_back(ScanPieces::Run{base + k, first, last});
        return job.chains[k].stop;
    };
    std::size_t p = adopt(0, 0);
    while (p != npos) {
        std::size_t met = npos;
        std::size_t at = 0;
        // A search from where a piece began is that piece.
        for (std::size_t k = 1; k < job.chains.size() && met == npos; ++k)
            if (job.chains[k].from == p) met = k;
        if (met == npos) {
            const Step st = steps.from(p);
            if (st.mark == npos) return;
            for (std::size_t k = 1; k < job.chains.size() && met == npos; ++k) {
                const auto& marks = job.chains[k].marks;
                auto it = std::lower_bound(marks.begin(), marks.end(),
                                           std::make_pair(st.mark, std::size_t{0}));
                if (it != marks.end() && it->first == st.mark) {
                    met = k;
                    at = it->second;
                }
            }
            if (met == npos) {
                if (own == npos) {
                    own = out.parts.size();
                    out.parts.emplace_back();
                }
                ScanFinds& mine = out.parts[own];
                const std::size_t first = mine.values.size();
                ViewSink sink{mine};
                addStep(job, st, text, sink);
                if (mine.values.size() > first) {
                    if (!out.runs.empty() && out.runs.back().part == own &&
                        out.runs.back().last == first)
                        out.runs.back().last = mine.values.size();
                    else
                        out.runs.push_back(ScanPieces::Run{own, first, mine.values.size()});
                }
                p = st.next;
                continue;
            }
        }
        p = adopt(met, at);
    }
}

}  // namespace

std::size_t ScanPieces::size() const {
    std::size_t n = 0;
    for (const Run& r : runs) n += r.last - r.first;
    return n;
}

void ScanPreparedParallel(std::string_view text, ScanPieces& out, int modes, unsigned threads,
                          std::size_t minPiece) {
    std::vector<SubScan> jobs;
    auto addScans = [&](const auto& scans) {
        for (const TagAttribute& t : scans) jobs.push_back(SubScan{t, {}, {}});
    };
    if (modes & ParseLinks) addScans(kLinkScans);
    if (modes & ParseImages) addScans(kImageScans);
    if (modes & ParseWildSrc) addScans(kWildScans);
    if (modes & ParsePlainText)
        for (std::string_view n : kPlainNeedles) jobs.push_back(SubScan{{}, n, {}});

    threads = std::max(1u, threads);
    const std::size_t pieces =
        std::clamp<std::size_t>(text.size() / std::max<std::size_t>(minPiece, 1), 1, threads);
    struct Task {
        SubScan* job;
        Chain* chain;
    };
    std::vector<Task> tasks;
    for (SubScan& job : jobs) {
        job.chains.resize(pieces);
        for (std::size_t k = 0; k < pieces; ++k) {
            job.chains[k].from = text.size() * k / pieces;
            job.chains[k].to = k + 1 < pieces ? text.size() * (k + 1) / pieces : npos;
            tasks.push_back(Task{&job, &job.chains[k]});
        }
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            const SubScan& job = *tasks[i].job;
            if (job.needle.empty())
                runChain(job, *tasks[i].chain,
                         TagSteps(text, job.tagScan.tag, job.tagScan.attribute), text);
            else
                runChain(job, *tasks[i].chain, PlainSteps(text, job.needle), text);
        }
    };
    std::vector<std::thread> pool;
    const std::size_t helpers = std::min<std::size_t>(threads, tasks.size());
    for (std::size_t k = 1; k < helpers; ++k) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    std::size_t parts = 0;
    for (const SubScan& job : jobs) parts += 2 * job.chains.size();
    out.parts.reserve(out.parts.size() + parts);
    for (SubScan& job : jobs) {
        if (job.needle.empty())
            joinChains(job, TagSteps(text, job.tagScan.tag, job.tagScan.attribute), text, out);
        else
            joinChains(job, PlainSteps(text, job.needle), text, out);
    }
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
    TagSteps steps(text, tag, attribute);
    bool found = false;
    for (std::size_t p = 0;;) {
        const Step st = steps.from(p);
        if (st.mark == npos) break;
        if (st.valueEnd > st.valueBegin) {
            sink.add(text.substr(st.valueBegin, st.valueEnd - st.valueBegin));
            found = true;
        }
        p = st.next;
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

    PlainSteps steps(text, needle);
    const double percentPerChar = 100.0 / static_cast<double>(text.size());
    bool found = false;
    std::size_t p = 0;
    std::size_t last = 0;  // position of the last link, counted from 1; 0 before the first
    for (;;) {
        mainBar_.setPercent(
            static_cast<int>(roundHalfEven(percentPerChar * static_cast<double>(last))));
        host_.yield();
        const Step st = steps.from(p);
        if (st.mark == npos) return found;
        if (st.valueEnd > st.valueBegin) {
            sink.addPlain(text.substr(st.valueBegin, st.valueEnd - st.valueBegin));
            found = true;
        }
        p = st.next;
        last = st.mark + 1;
    }
}

}  // namespace tv
