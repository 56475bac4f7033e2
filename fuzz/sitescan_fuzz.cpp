// Fuzzes what the site crawl makes of the texts a page and the settings hand
// it: the split of Scanner_TextTypes and the ending test against a plain
// model, the link resolution (never longer than a canonical address, a full
// address independent of the page it was found on, a full address whenever
// the page is one), the server root, and the
// address lists' case-insensitive membership against a plain model under
// any sequence of appends, prepends and removals.
//
// Input: page address, link and text-type list separated by NUL bytes; the
// bytes after a third NUL drive the list operations.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/strutil.h"
#include "fuzz_support.h"
#include "scanner/scanlist.h"
#include "scanner/sitescan.h"
#include "url/tarvik_url.h"

namespace {

std::vector<std::string_view> splitAtNul(std::string_view s, std::size_t parts) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        std::size_t k = s.find('\0');
        if (k == std::string_view::npos) break;
        out.push_back(s.substr(0, k));
        s.remove_prefix(k + 1);
    }
    out.push_back(s);
    while (out.size() < parts) out.emplace_back();
    return out;
}

void checkTextTypes(std::string_view list, std::string_view address) {
    const std::vector<std::string> types = tv::ScanTextTypes(list);
    FUZZ_CHECK(!types.empty());
    std::string joined;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i) joined += ',';
        FUZZ_CHECK(types[i].find(',') == std::string::npos);
        joined += types[i];
    }
    FUZZ_CHECK(joined == list);
    bool model = false;
    const std::string lower = tv::toLower(address);
    for (const std::string& t : types) model = model || lower.ends_with(tv::toLower(t));
    FUZZ_CHECK(tv::ScanIsTextType(address, types) == model);
}

void checkResolve(std::string_view page, std::string_view link) {
    const std::string base = tv::UrlBase(page);
    const std::string r = tv::ScanLinkResolve(link, page, base);
    FUZZ_CHECK(r.size() <= 259);
    if (tv::IsValidUrl(tv::trimSpaces(link)))
        FUZZ_CHECK(r == tv::ScanLinkResolve(link, "http://elsewhere.example/x/", "http://e/x/"));
    // A relative link lands under the page's server (or another server with
    // the page's scheme, for "//host/x"): it is a full address whenever the
    // page is one.
    if (!r.empty() && tv::IsValidUrl(page) && !tv::UrlSchemePrefix(page).ends_with(":"))
        FUZZ_CHECK(tv::IsValidUrl(r) || tv::IsValidUrl(tv::trimSpaces(link)));

    const std::string root = tv::ScanServerRoot(page);
    FUZZ_CHECK(root.empty() == !tv::IsValidUrl(page));
    if (!root.empty()) {
        const std::string prefix = tv::UrlSchemePrefix(page);
        FUZZ_CHECK(root.starts_with(prefix));
        FUZZ_CHECK(root.find('/', prefix.size()) == std::string::npos);
    }
}

// The list against a deque of its addresses: membership is a folded
// comparison with any entry, order and levels as put in.
void checkList(std::string_view ops) {
    tv::ScanList list;
    std::deque<tv::ScanList::Entry> model;
    const char* names[] = {"http://h/a", "HTTP://H/A", "http://h/b", "http://h/B", "", "x"};
    for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
        const auto op = static_cast<unsigned char>(ops[i]);
        const std::string name = names[static_cast<unsigned char>(ops[i + 1]) % 6];
        const int level = op >> 3;
        switch (op % 4) {
            case 0:
                list.append(name, level);
                model.push_back({name, level});
                break;
            case 1:
                list.prepend(name, level);
                model.push_front({name, level});
                break;
            case 2:
                if (!model.empty()) {
                    const tv::ScanList::Entry e = list.takeFront();
                    FUZZ_CHECK(e.address == model.front().address);
                    FUZZ_CHECK(e.level == model.front().level);
                    model.pop_front();
                }
                break;
            default:
                if (op % 16 == 3) {
                    list.clear();
                    model.clear();
                }
                break;
        }
        FUZZ_CHECK(list.size() == model.size());
        for (const char* n : names) {
            bool in = false;
            for (const auto& e : model) in = in || tv::iequals(e.address, n);
            FUZZ_CHECK(list.contains(n) == in);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tv::UrlSchemesInit();
    const std::vector<std::string_view> parts = splitAtNul(tv::fuzz::asText(data, size), 4);
    checkTextTypes(parts[2], parts[1]);
    checkResolve(parts[0], parts[1]);
    checkList(parts[3]);
    return 0;
}
