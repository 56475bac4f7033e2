// Where a body read's bytes land: the text in memory, with the prefaulter
// that keeps fresh pages from costing more than the transfer, or a file
// descriptor, written in full and put back in place after a failed write.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "net/readaccount.h"

namespace tv {

// A body of many megabytes read into memory spends more time faulting in
// fresh pages than receiving. The reserved buffer gets huge pages, and the
// pages are faulted in a window at a time just ahead of the bytes, so a
// Content-Length that lies costs at most one window of memory.
class Prefaulter {
  public:
    static constexpr std::size_t kHuge = 2u << 20;
    static constexpr std::size_t kWindow = 16u << 20;

    // Over the first `upto` bytes of the text's buffer (the length claimed).
    void arm(std::string& text, long long upto);
    // Makes sure the first `need` bytes of the buffer are faulted in.
    void ahead(std::size_t need);

  private:
    std::string* text_ = nullptr;
    char* base_ = nullptr;
    std::size_t cap_ = 0;
    std::size_t done_ = 0;
};

// Appends to a text (DataText).
class TextTarget final : public ChunkTarget {
  public:
    explicit TextTarget(std::string& text) : text_(text) {}
    // Room for `room` bytes when it can be had (otherwise the text grows as
    // usual), and the prefaulter armed over the first `expected` of them.
    // Room no byte reached is only address space.
    void reserve(long long room, long long expected);
    int put(long long at, std::string_view a, std::string_view b, std::size_t& written) override;
    void cut(long long at) override;

  private:
    std::string& text_;
    Prefaulter prefault_;
};

// Writes to an open file at the offset the account gives, counted from
// where the file stood when the read began (its end, for the rest of a file).
class FileTarget final : public ChunkTarget {
  public:
    explicit FileTarget(int fd) : fd_(fd) {}
    int put(long long at, std::string_view a, std::string_view b, std::size_t& written) override;
    void cut(long long at) override;

  private:
    // Where the read began: the file position less what was written since.
    off_t start() const;

    int fd_;
    long long end_ = 0;  // the offset after the last byte written, where the position is
};

}  // namespace tv
