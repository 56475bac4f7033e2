// Reading a page file into the scan's buffer and picking the values the link
// list would keep, both spread over a few threads for big pages: what
// tarvik-grab's scan of a file runs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "url/scanner.h"

namespace tv {

// Threads for reading, scanning and sorting out a big page: up to six, and
// never more than half the cores we may run on, which others share.
unsigned ScanThreads();

// Reads a page file (or standard input for "-") straight into the buffer the
// scan text is prepared in, each byte once. False with `error` set.
bool ReadScanInput(const std::string& input, ScanTextBuffer& buf, std::string& error);

// Which of the scan's values the link list would keep: those not empty once
// trimmed of spaces and not equal, without regard to case, to an earlier one;
// one bit a value, set for those kept.
std::vector<std::uint64_t> FirstOfKind(const ScanPieces& pieces, unsigned threads);

}  // namespace tv
