// Fuzzes the reader of the resume records with whatever a record file may
// hold: a text that reads as a record names an address and a target and
// binds a part file, writing it back gives the same record, and the reader
// through a file agrees with the reader of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "download/modfs.h"
#include "fuzz_support.h"

namespace {

bool same(const tv::ResumeRecord& a, const tv::ResumeRecord& b) {
    return a.address == b.address && a.target == b.target && a.etag == b.etag &&
           a.lastModified == b.lastModified && a.total == b.total && a.held == b.held &&
           a.device == b.device && a.inode == b.inode && a.modifiedNs == b.modifiedNs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    tv::ResumeRecord r;
    const bool read = tv::ParseResumeRecord(text, r);
    if (read) {
        FUZZ_CHECK(!r.address.empty() && !r.target.empty());
        FUZZ_CHECK(r.held >= 0 && r.inode > 0);
        // Values that hold no line end survive the round trip.
        const auto oneLine = [](const std::string& v) {
            return v.find_first_of("\r\n") == std::string::npos;
        };
        if (oneLine(r.address) && oneLine(r.target) && oneLine(r.etag) && oneLine(r.lastModified)) {
            tv::ResumeRecord again;
            FUZZ_CHECK(tv::ParseResumeRecord(tv::ResumeRecordText(r), again));
            FUZZ_CHECK(same(r, again));
        }
    }
    const std::string path = tv::fuzz::scratch() / "record.tvresume";
    tv::fuzz::writeScratch(path, text);
    tv::ResumeRecord fromFile;
    FUZZ_CHECK(tv::ReadResumeRecord(path, fromFile) == read);
    if (read) FUZZ_CHECK(same(r, fromFile));
    return 0;
}
