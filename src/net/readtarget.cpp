// The two targets of a body read: memory (with its prefaulter) and a file.
#include "net/readtarget.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace tv {

namespace {

// Writes all n bytes, adding what was written to `written`; the errno of the
// failure otherwise.
int writeAll(int fd, const char* p, std::size_t n, std::size_t& written) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
        written += static_cast<std::size_t>(w);
    }
    return 0;
}

}  // namespace

void Prefaulter::arm(std::string& text, long long upto) {
    const std::size_t cap =
        std::min(text.capacity(), static_cast<std::size_t>(std::max(upto, 0LL)));
    if (cap < 4 * kHuge) return;
    text_ = &text;
    base_ = text.data();
    cap_ = cap;
    done_ = 0;
    auto p = reinterpret_cast<std::uintptr_t>(base_);
    auto begin = (p + kHuge - 1) & ~(kHuge - 1);
    auto end = (p + cap_) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void Prefaulter::ahead(std::size_t need) {
    if (!text_ || need <= done_) return;
    if (text_->data() != base_) {  // the string moved: nothing left to help
        text_ = nullptr;
        return;
    }
#ifdef MADV_POPULATE_WRITE
    std::size_t next = std::min(cap_, std::max(need, done_ + kWindow));
    const std::uintptr_t page = 4096;
    auto p = reinterpret_cast<std::uintptr_t>(base_);
    auto begin = (p + done_) & ~(page - 1);
    auto end = (p + next + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    done_ = next;
#else
    done_ = need;
#endif
}

void TextTarget::reserve(long long room, long long expected) {
    // Content-Length is only a claim: when it cannot be had, grow as usual.
    try {
        if (static_cast<long long>(text_.capacity()) < room)
            text_.reserve(static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
    }
    prefault_.arm(text_, expected);
}

int TextTarget::put(long long, std::string_view a, std::string_view b, std::size_t& written) {
    const std::size_t need = text_.size() + a.size() + b.size();
    prefault_.ahead(need);
    text_.append(a);
    text_.append(b);
    written += a.size() + b.size();
    return 0;
}

void TextTarget::cut(long long at) {
    if (at >= 0 && static_cast<std::size_t>(at) < text_.size())
        text_.resize(static_cast<std::size_t>(at));
}

off_t FileTarget::start() const {
    return ::lseek(fd_, 0, SEEK_CUR) - static_cast<off_t>(end_);
}

int FileTarget::put(long long at, std::string_view a, std::string_view b, std::size_t& written) {
    // Only a failed write leaves the position elsewhere than `at`.
    if (at != end_) ::lseek(fd_, start() + static_cast<off_t>(at), SEEK_SET);
    const std::size_t before = written;
    int e = writeAll(fd_, a.data(), a.size(), written);
    if (e == 0) e = writeAll(fd_, b.data(), b.size(), written);
    end_ = at + static_cast<long long>(written - before);
    return e;
}

void FileTarget::cut(long long at) {
    (void)::ftruncate(fd_, start() + static_cast<off_t>(at));
}

}  // namespace tv
