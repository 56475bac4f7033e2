// Fuzzes the site-map import against a plain model of its rules: the rows
// are the model's addresses in order, each once without regard to case,
// trimmed and never empty; the header warning comes exactly when the first
// line is not the header; the status hears every further line and the host
// yields once per line; the rows survive a list file round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/host.h"
#include "core/textfile.h"
#include "fuzz_support.h"
#include "listio/itmap.h"
#include "listio/listfile.h"
#include "url/linklist.h"

namespace {

class CountingHost : public tv::HeadlessHost {
  public:
    tv::MsgResult message(const tv::MsgBox& box) override {
        messages.push_back(box.text);
        return tv::MsgResult::Ok;
    }
    void yield() override { ++yields; }
    std::vector<std::string> messages;
    std::size_t yields = 0;
};

std::string trimSpaces(std::string s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// The import written out the long way.
std::vector<std::string> model(const std::vector<std::string_view>& lines) {
    std::vector<std::string> rows;
    std::unordered_set<std::string> seen;
    auto add = [&](std::string text) {
        text = trimSpaces(std::move(text));
        if (text.empty() || !seen.insert(folded(text)).second) return;
        rows.push_back(std::move(text));
    };
    std::string domain, folder;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t mark = line.find("##");
        if (mark == std::string_view::npos) continue;
        const std::string kind(line.substr(0, mark));
        std::string v(line.substr(mark + 2));
        if (const std::size_t tab = v.find('\t'); tab != std::string::npos) v.resize(tab);
        if (kind == "DOMAIN") domain = "http://" + v;
        if (kind == "FOLDER") folder = domain + v;
        if (kind == "FILE") add(folder + v);
        if (kind == "EXTRALINK") add(v);
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    const std::vector<std::string_view> lines = tv::splitTextLines(text);

    tv::LinkList list;
    CountingHost host;
    std::size_t statuses = 0;
    tv::ItMap_ImportText(text, list, host, [&statuses](const std::string& caption) {
        ++statuses;
        FUZZ_CHECK(caption == std::to_string(statuses) + " Line(s) read.");
    });
    FUZZ_CHECK(list.rows() == model(lines));
    const bool warned = !lines.empty() && lines[0] != tv::kItMapHeader;
    FUZZ_CHECK(host.messages.size() == (warned ? 1u : 0u));
    const std::size_t further = lines.empty() ? 0 : lines.size() - 1;
    FUZZ_CHECK(statuses == further);
    FUZZ_CHECK(host.yields == further);

    // A row never holds a CR or a LF (each ends a line), so the list file
    // gives it back as it was.
    tv::LinkList back;
    tv::ListFile_LoadText(tv::ListFile_Text(list, nullptr), back, nullptr);
    FUZZ_CHECK(back.rows() == list.rows());
    return 0;
}
