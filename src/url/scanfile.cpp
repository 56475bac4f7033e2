// Reading a page file into the scan's buffer and picking the values the link
// list would keep, both spread over a few threads for big pages.
#include "url/scanfile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/foldedtext.h"
#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

namespace {

// The values of a parallel scan by their number in the scan's order: the run
// of a number is found from a table of every 1024th number's run.
class ValueIndex {
  public:
    explicit ValueIndex(const tv::ScanPieces& pieces) : pieces_(pieces) {
        std::size_t n = 0;
        for (const tv::ScanPieces::Run& r : pieces.runs) {
            starts_.push_back(n);
            for (std::size_t b = (n + kBlock - 1) / kBlock; b * kBlock < n + (r.last - r.first);
                 ++b)
                blockRun_.push_back(starts_.size() - 1);
            n += r.last - r.first;
        }
    }
    // Where value i's view is kept (for fetching it ahead).
    const std::string_view* at(std::size_t i) const {
        std::size_t k = blockRun_[i / kBlock];
        while (k + 1 < starts_.size() && starts_[k + 1] <= i) ++k;
        const tv::ScanPieces::Run& r = pieces_.runs[k];
        return &pieces_.parts[r.part].values[r.first + i - starts_[k]];
    }
    std::string_view operator[](std::size_t i) const { return *at(i); }

  private:
    static constexpr std::size_t kBlock = 1024;
    const tv::ScanPieces& pieces_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> blockRun_;
};

}  // namespace

// Threads for reading, scanning and sorting out a big page: up to six, and
// never more than half the cores we may run on, which others share.
unsigned ScanThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return static_cast<unsigned>(std::clamp(cores / 2, 1, 6));
}

// Reads a page file (or standard input for "-") straight into the buffer the
// scan text is prepared in, each byte once: into room of the size fstat
// gives, more while the file goes on (it may grow, or report no size, as
// files in /proc do).
bool ReadScanInput(const std::string& input, tv::ScanTextBuffer& buf, std::string& error) {
    const bool in = input == "-";
    const int fd = in ? 0 : openRegularFile(input);
    auto failed = [&] {
        error = in ? "cannot read standard input"
                   : "cannot read " + input + ": " + std::strerror(errno);
        if (!in) ::close(fd);
        return false;
    };
    if (fd < 0) return failed();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed();
    if (S_ISDIR(st.st_mode)) {  // standard input may be a folder too
        errno = EISDIR;
        return failed();
    }
    std::size_t want = S_ISREG(st.st_mode) && st.st_size > 0
                           ? static_cast<std::size_t>(st.st_size) + 1
                           : std::size_t{1} << 16;
    if (S_ISREG(st.st_mode) && st.st_size >= (4 << 20)) {
        // Most of a big read is the kernel clearing the fresh pages it copies
        // into: a few threads read the file a piece at a time, and meanwhile
        // this one prepares the pieces read so far for the scan.
        const auto size = static_cast<std::size_t>(st.st_size);
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        const std::size_t pieces = (size + kPiece - 1) / kPiece;
        char* at = buf.room(want);
        std::vector<std::atomic<int>> state(pieces);  // 0 to come, 1 read, -1 failed
        for (auto& s : state) s.store(0);
        std::atomic<std::size_t> next{0};
        auto reader = [&] {
            for (std::size_t k; (k = next.fetch_add(1)) < pieces;) {
                std::size_t lo = k * kPiece;
                const std::size_t hi = std::min(size, lo + kPiece);
                int done = 1;
                while (lo < hi) {
                    const ssize_t r = ::pread(fd, at + lo, hi - lo, static_cast<off_t>(lo));
                    if (r < 0 && errno == EINTR) continue;
                    if (r <= 0) {
                        done = -1;
                        break;
                    }
                    lo += static_cast<std::size_t>(r);
                }
                state[k].store(done, std::memory_order_release);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < ScanThreads(); ++k) pool.emplace_back(reader);
        bool all = true;
        for (std::size_t k = 0; k < pieces;) {
            const int got = state[k].load(std::memory_order_acquire);
            if (got == 0) {
                std::this_thread::yield();
                continue;
            }
            if (got < 0) {
                all = false;
                break;
            }
            buf.commit(std::min(size, (k + 1) * kPiece) - k * kPiece);
            buf.prepareSoFar();
            ++k;
        }
        for (std::thread& t : pool) t.join();
        // A file that shrank meanwhile (or failed) is read again the plain way;
        // one that grew goes on from where its size said it ended.
        if (!all) buf.clear();
        if (::lseek(fd, all ? static_cast<off_t>(size) : 0, SEEK_SET) < 0) return failed();
        want = all ? std::size_t{1} << 16 : want;
    }
    for (;;) {
        const ssize_t r = ::read(fd, buf.room(want), want);
        if (r < 0) {
            if (errno == EINTR) continue;
            return failed();
        }
        if (r == 0) break;
        buf.commit(static_cast<std::size_t>(r));
        want = std::max<std::size_t>(want - static_cast<std::size_t>(r), 1 << 16);
    }
    if (!in) ::close(fd);
    return true;
}

namespace {

// The values of keys shared by different texts, in order, compared text by
// text: of each text only its first value stays in `keep`.
void SortOutClashes(const std::vector<std::uint32_t>& keys, const ValueIndex& values,
                    std::vector<std::uint32_t>& clashes, std::vector<std::uint64_t>& keep) {
    const std::size_t n = keys.size();
    std::sort(clashes.begin(), clashes.end());
    clashes.erase(std::unique(clashes.begin(), clashes.end()), clashes.end());
    std::vector<std::vector<std::string_view>> seen(clashes.size());
    std::vector<std::uint64_t> filter(64, 0);  // a quick "no" for the keys not among them
    for (std::uint32_t c : clashes) filter[(c >> 6) % 64] |= std::uint64_t{1} << (c % 64);
    for (std::size_t i = 0; i < n; ++i) {
        if (((filter[(keys[i] >> 6) % 64] >> (keys[i] % 64)) & 1) == 0) continue;
        const auto it = std::lower_bound(clashes.begin(), clashes.end(), keys[i]);
        if (it == clashes.end() || *it != keys[i]) continue;
        keep[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        const std::string_view v = tv::trimSpaces(values[i]);
        if (v.empty()) continue;
        std::vector<std::string_view>& group = seen[static_cast<std::size_t>(it - clashes.begin())];
        if (std::none_of(group.begin(), group.end(),
                         [&](std::string_view g) { return tv::EqualFolded(g, v); })) {
            group.push_back(v);
            keep[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
}

}  // namespace

// Which of the scan's values the link list would keep: those not empty once
// trimmed of spaces and not equal, without regard to case, to an earlier one;
// one bit a value, set for those kept. The values are split by their keys
// between `threads` threads, each with a table of its own part, which fits
// the cache better and fills in parallel; a value's equals always fall in its
// own part. Texts lie all over the page, so a comparison of two of them waits
// for memory twice: the first pass takes equal keys for equal texts, and the
// pairs it so took are compared after, many at a time. Keys that turn out
// shared by different texts have their values sorted out again one by one.
std::vector<std::uint64_t> FirstOfKind(const tv::ScanPieces& pieces, unsigned threads) {
    const ValueIndex values(pieces);
    std::vector<std::uint32_t> keys;
    keys.reserve(pieces.size());
    pieces.forEach([&](std::string_view, std::uint32_t key) { keys.push_back(key); });
    const std::size_t n = keys.size();
    const std::size_t words = (n + 63) / 64;
    const auto emptyKey = static_cast<std::uint32_t>(tv::FoldedHash({}));
    const unsigned parts = std::max(1u, threads);
    auto partOf = [parts](std::uint32_t key) {
        return static_cast<unsigned>((std::uint64_t{key} * parts) >> 32);
    };
    struct Part {
        // A bit set of its own: neighbouring values belong to different
        // parts, and threads writing one shared array would fight over it.
        std::vector<std::uint64_t> keep;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> same;  // (value, the earlier one)
        std::vector<std::uint32_t> clashes;                         // keys of different texts
    };
    std::vector<Part> result(parts);
    auto work = [&](unsigned part) {
        Part& me = result[part];
        me.keep.assign(words, 0);
        struct Slot {
            std::uint32_t key;
            std::uint32_t value;  // kNone: empty
        };
        constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        std::size_t mine = 0;
        for (std::uint32_t key : keys) mine += partOf(key) == part;
        // A third more slots than values: the fewest fresh pages.
        const std::uint64_t cap = mine + mine / 3 + 16;
        std::vector<Slot> slots(cap, Slot{0, kNone});
        // Another mix of the key than the one that chose the part.
        auto home = [cap](std::uint32_t key) {
            return static_cast<std::size_t>(
                (std::uint64_t{static_cast<std::uint32_t>(key * 0x9E3779B1u)} * cap) >> 32);
        };
        constexpr std::size_t kAhead = 32;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n && partOf(keys[i + kAhead]) == part)
                __builtin_prefetch(&slots[home(keys[i + kAhead])]);
            const std::uint32_t key = keys[i];
            if (partOf(key) != part) continue;
            if (key == emptyKey && tv::trimSpaces(values[i]).empty()) continue;
            for (std::size_t at = home(key);; at = at + 1 == cap ? 0 : at + 1) {
                Slot& s = slots[at];
                if (s.value == kNone) {
                    s = Slot{key, static_cast<std::uint32_t>(i)};
                    me.keep[i / 64] |= std::uint64_t{1} << (i % 64);
                    break;
                }
                if (s.key == key) {
                    me.same.emplace_back(static_cast<std::uint32_t>(i), s.value);
                    break;
                }
            }
        }
        // The pairs taken as equal: far ahead the views are fetched, nearer
        // the texts they point to, so that many wait for memory at once.
        constexpr std::size_t kViews = 32, kTexts = 16;
        const std::size_t pairs = me.same.size();
        std::vector<std::pair<const std::string_view*, const std::string_view*>> where(pairs);
        for (std::size_t k = 0; k < pairs; ++k)
            where[k] = {values.at(me.same[k].first), values.at(me.same[k].second)};
        for (std::size_t k = 0; k < pairs; ++k) {
            if (k + kViews < pairs) {
                __builtin_prefetch(where[k + kViews].first);
                __builtin_prefetch(where[k + kViews].second);
            }
            if (k + kTexts < pairs) {
                __builtin_prefetch(where[k + kTexts].first->data());
                __builtin_prefetch(where[k + kTexts].second->data());
            }
            if (!tv::EqualFolded(tv::trimSpaces(*where[k].first), tv::trimSpaces(*where[k].second)))
                me.clashes.push_back(keys[me.same[k].first]);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned part = 1; part < parts; ++part) pool.emplace_back(work, part);
    work(0);
    for (std::thread& t : pool) t.join();

    std::vector<std::uint64_t>& keep = result[0].keep;
    std::vector<std::uint32_t> clashes = std::move(result[0].clashes);
    for (unsigned part = 1; part < parts; ++part) {
        for (std::size_t w = 0; w < words; ++w) keep[w] |= result[part].keep[w];
        clashes.insert(clashes.end(), result[part].clashes.begin(), result[part].clashes.end());
    }
    if (!clashes.empty()) SortOutClashes(keys, values, clashes, keep);
    return std::move(keep);
}

}  // namespace tv
