// The link scanner: turns a page's source text (or any text) into link texts
// by plain text search for tag prefixes and attribute names, or for plain
// http://, https:// and ftp:// texts; and the two text preparations that
// callers apply before they scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;
class ProgressSink;

// The parse mode set: a bit set of the four kinds of search.
enum ParseMode : int {
    ParseLinks = 1,      // anchors, link elements, frames, maps, forms
    ParseImages = 2,     // images and backgrounds
    ParseWildSrc = 4,    // every " src=" and " value=" anywhere
    ParsePlainText = 8,  // every plain http://, https:// and ftp:// text
    ParseAll = 15,
};

// Every line end (CR LF, lone CR, lone LF) becomes CR LF.
std::string NormalizeLineBreaks(std::string text);
// Tabs become spaces, double spaces single ones, spaces around "=" go, and
// "hxxp://" / "hxxps://" become "http://" / "https://". Each rule is one
// left-to-right pass over the result of the previous one.
std::string NormalizeScanText(std::string text);

// The start of NormalizeScanText(NormalizeLineBreaks(raw)): at least its first
// `n` bytes (the whole of it when shorter), made from as little of the raw
// text as that takes, so a big page is not prepared twice for a look at its
// beginning.
std::string NormalizedStart(std::string_view raw, std::size_t n);

// A page's text made ready for the scan in one pass over its own memory: the
// text that ScanLinks scans after NormalizeScanText(NormalizeLineBreaks(raw)),
// that is every line end two spaces and the scan text's rules applied. The
// caller reads the raw page straight into place; the memory is never cleared
// first and the text is never copied, so a big page costs one buffer of its
// size. The raw bytes sit behind some room of their own, which the text,
// growing by one byte for every lone CR or LF, writes into.
class ScanTextBuffer {
  public:
    ScanTextBuffer() = default;
    ~ScanTextBuffer();
    ScanTextBuffer(const ScanTextBuffer&) = delete;
    ScanTextBuffer& operator=(const ScanTextBuffer&) = delete;

    // Room for at least `n` more raw bytes after those written so far; write
    // them there and commit how many were written. Grows when needed.
    char* room(std::size_t n);
    void commit(std::size_t n) { size_ += n; }
    void assign(std::string_view raw);
    // Forgets the bytes, raw or prepared; the memory stays.
    void clear();

    // Turns the raw bytes into the scan text, once; text() is the result.
    void prepare();
    std::string_view text() const { return {data_, size_}; }
    // Prepares as much of the raw bytes committed so far as can be without
    // the bytes after them, for a caller still reading those into the room
    // it took before: the buffer does not move, and nothing after the
    // committed bytes is read or written. prepare() goes on from there.
    void prepareSoFar();

  private:
    void run(std::size_t end, bool mayWiden);
    void reserveRaw(std::size_t rawCapacity);
    // Moves the raw bytes not yet read further back by `by` bytes.
    void widenGap(std::size_t& read, std::size_t by);

    char* data_ = nullptr;
    std::size_t capacity_ = 0;  // bytes of data_ (the padding after it not counted)
    std::size_t start_ = 0;     // where the raw bytes begin
    std::size_t size_ = 0;      // raw bytes, then the text's length
    std::size_t read_ = 0;      // how far the preparation read and wrote
    std::size_t written_ = 0;
    bool started_ = false;
    bool prepared_ = false;
};

// The values a scan found, as views: into the scanned text, or into `decoded`
// for the values whose entities were decoded (a deque keeps its texts where
// they are while it grows).
struct ScanFinds {
    std::vector<std::string_view> values;
    // For each value, the low half of the FoldedHash of the value trimmed of
    // spaces: the key a link list looks it up by.
    std::vector<std::uint32_t> keys;
    std::deque<std::string> decoded;
    // False leaves the keys out, for a caller that looks the values up its own way.
    bool keyed = true;
};

// The values of a scan run in pieces, in order: each run is the values
// [first, last) of one of the parts, with their keys.
struct ScanPieces {
    struct Run {
        std::size_t part;
        std::size_t first;
        std::size_t last;
    };
    std::vector<ScanFinds> parts;
    std::vector<Run> runs;

    std::size_t size() const;
    // Calls f(value, key) for every value in order.
    template <typename F>
    void forEach(F&& f) const {
        for (const Run& r : runs) {
            const ScanFinds& p = parts[r.part];
            for (std::size_t i = r.first; i < r.last; ++i) f(p.values[i], p.keys[i]);
        }
    }
};

// ScanPrepared's values, in its order, with its sub-scans run side by side on
// up to `threads` threads, each sub-scan cut into up to `threads` pieces of
// at least `minPiece` bytes; without yields and without a status display, so
// for callers without a desktop. The values are not copied together: they
// stay in the pieces that found them.
void ScanPreparedParallel(std::string_view text, ScanPieces& out, int modes, unsigned threads,
                          std::size_t minPiece = std::size_t{1} << 18);

// Runs the sub-scans of the chosen modes and drives a status bar while it does.
// Owns no state between calls; it holds the host it yields through and the
// main window's status bar, on which the plain-text scan always reports.
class LinkScanner {
  public:
    LinkScanner(Host& host, ProgressSink& mainBar) : host_(host), mainBar_(mainBar) {}

    // Appends every value that the modes in `modes` find, grouped by mode, then
    // by sub-scan, then by text position. `bar` defaults to the main bar.
    // True when anything was appended.
    bool ScanLinks(std::string_view text, std::vector<std::string>& results, int modes,
                   ProgressSink* bar = nullptr);
    // The same over a text that ScanTextBuffer prepared, without copying it:
    // the values are views into `text` (or into finds.decoded).
    bool ScanPrepared(std::string_view text, ScanFinds& finds, int modes,
                      ProgressSink* bar = nullptr);
    // One tag/attribute sub-scan; an empty tag takes the attribute anywhere.
    bool ScanTagAttribute(std::string_view text, std::string_view tag, std::string_view attribute,
                          std::vector<std::string>& results);
    // One plain-text sub-scan for `needle`.
    bool ScanPlainText(std::string_view text, std::string_view needle,
                       std::vector<std::string>& results);

  private:
    template <typename Sink>
    bool scanAll(std::string_view text, Sink& sink, int modes, ProgressSink* bar);
    template <typename Sink>
    bool scanTagAttribute(std::string_view text, std::string_view tag, std::string_view attribute,
                          Sink& sink);
    template <typename Sink>
    bool scanPlainText(std::string_view text, std::string_view needle, Sink& sink);

    Host& host_;
    ProgressSink& mainBar_;
};

}  // namespace tv
