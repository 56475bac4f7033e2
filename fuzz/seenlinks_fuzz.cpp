// Fuzzes the seen-links reader: whatever the file holds, the pages stay
// within the limits, each page once and each link once (ASCII case ignored),
// no entry holds a line end or is empty, writing and reading again gives the
// same pages, and the only-new step over the file keeps exactly the texts the
// page's set did not hold and records the whole set first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/foldedtext.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "fuzz_support.h"
#include "main/seenlinks.h"

namespace {

// Small limits, so that the fuzzer meets them.
tv::SeenLinksLimits limits() {
    tv::SeenLinksLimits l;
    l.pages = 4;
    l.linksPerPage = 6;
    l.bytes = 400;
    return l;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool clean(std::string_view s) {
    return !s.empty() && s.find_first_of("\r\n") == std::string_view::npos;
}

void checkShape(const tv::SeenLinks& s) {
    const tv::SeenLinksLimits l = limits();
    FUZZ_CHECK(s.pages().size() <= l.pages);
    FUZZ_CHECK(s.text().size() <= l.bytes || s.pages().empty());
    std::unordered_set<std::string> addresses;
    for (const tv::SeenPage& p : s.pages()) {
        FUZZ_CHECK(clean(p.address));
        FUZZ_CHECK(addresses.insert(lower(p.address)).second);
        FUZZ_CHECK(p.links.size() <= l.linksPerPage);
        std::unordered_set<std::string> links;
        for (const std::string& link : p.links) {
            FUZZ_CHECK(clean(link));
            FUZZ_CHECK(tv::trimSpaces(link).size() == link.size());
            FUZZ_CHECK(links.insert(lower(link)).second);
        }
    }
}

bool samePages(const tv::SeenLinks& a, const tv::SeenLinks& b) {
    if (a.pages().size() != b.pages().size()) return false;
    for (std::size_t i = 0; i < a.pages().size(); ++i)
        if (a.pages()[i].address != b.pages()[i].address ||
            a.pages()[i].links != b.pages()[i].links)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    tv::SeenLinks s(limits());
    s.parse(text);
    checkShape(s);
    tv::SeenLinks again(limits());
    again.parse(s.text());
    FUZZ_CHECK(samePages(s, again));

    // The only-new step over the same bytes as a file, for the first page
    // named in it (or one of its own) and the input's lines as found links.
    const std::string path = tv::fuzz::scratch() / "seenlinks.txt";
    tv::fuzz::writeScratch(path, text);
    const std::string page = s.pages().empty() ? std::string("http://h/") : s.pages()[0].address;
    std::vector<std::string> found;
    for (std::string_view line : tv::splitTextLines(text)) found.emplace_back(line);
    if (found.size() > 20) found.resize(20);
    const std::vector<std::string> given = found;
    // The step reads no more of the file than its limit.
    tv::SeenLinks head(limits());
    head.parse(text.substr(0, limits().bytes));
    std::unordered_set<std::string> earlier;
    if (const tv::SeenPage* p = head.find(page))
        for (const std::string& l : p->links) earlier.insert(lower(l));
    const tv::OnlyNewCount count = tv::SeenLinks_TakeNew(path, page, found, limits());
    FUZZ_CHECK(count.saved);
    FUZZ_CHECK(count.fresh == found.size());
    FUZZ_CHECK(count.fresh <= count.found && count.found <= given.size());
    std::unordered_set<std::string> unique;
    std::size_t expectFresh = 0;
    for (const std::string& g : given) {
        std::string_view t = tv::trimSpaces(g);
        if (t.empty() || !unique.insert(lower(t)).second) continue;
        if (!earlier.contains(lower(t))) ++expectFresh;
    }
    FUZZ_CHECK(count.found == unique.size());
    FUZZ_CHECK(count.fresh == expectFresh);
    for (const std::string& f : found) FUZZ_CHECK(!earlier.contains(lower(f)));

    tv::SeenLinks after(limits());
    after.parse(*tv::readFileBytes(path));
    checkShape(after);
    if (clean(page) && !after.pages().empty())
        FUZZ_CHECK(tv::EqualFolded(after.pages()[0].address, page));
    return 0;
}
