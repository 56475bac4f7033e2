// Fuzzes the five filter types over random settings and links against a
// plain reading of their rules: every verdict and changed text agrees with
// the model, a kept link is never changed, the pad's one pass over a list
// (with its count of rows for "Remove Double Entries") leaves the rows that
// the row-by-row walk with a search of the live list leaves, and a filter's
// data lines carry its settings to another filter that then decides alike.
//
// Input: lines split at LF. Line 0: byte 0 picks the type, byte 1 the flags
// (positions, actions, modes, rules), the rest the checked categories. Lines
// 1 and 2 are the type's texts (endings or suffix, find or mask, prefix,
// replace or text types); the other lines are the links.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "filter/filterpad.h"
#include "fuzz_support.h"
#include "url/linklist.h"

namespace {

using tv::FilterType;

std::string lower(std::string_view s) {
    return tv::toLower(s);
}
bool endsNoCase(std::string_view text, std::string_view ending) {
    return ending.size() <= text.size() &&
           lower(text.substr(text.size() - ending.size())) == lower(ending);
}
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
std::vector<std::string> split(std::string_view s, char at) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(at, start);
        out.emplace_back(s.substr(start, p == std::string_view::npos ? p : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}
// Trimmed entries, empty ones skipped, so a stray "," matches nothing.
bool endsWithAnyEntry(std::string_view text, std::string_view list) {
    for (const std::string& e : split(list, ',')) {
        std::string_view t = trimBlanks(e);
        if (!t.empty() && endsNoCase(text, t)) return true;
    }
    return false;
}

struct Model {
    FilterType type;
    std::vector<tv::FileTypeCategory> categories;
    tv::PreSuffixSettings ps;
    tv::FindReplaceSettings fr;
    tv::OneWildcardSettings ow;
    tv::CleanupSettings cu;
    std::string textTypes;

    int fileType(std::string_view link) const {
        std::string joined;
        for (const tv::FileTypeCategory& c : categories) {
            std::size_t open = c.text.find('(');
            if (!c.checked || open == std::string::npos) continue;
            std::string endings = c.text.substr(open + 1);
            if (!endings.empty()) endings.pop_back();
            if (endings.empty()) continue;
            joined += (joined.empty() ? "" : ",") + endings;
        }
        return endsWithAnyEntry(link, joined) ? 0 : 1;
    }

    int preSuffix(std::string& link) {
        while (!ps.suffix.empty() && ps.suffix.back() == ' ') ps.suffix.pop_back();
        if (!ps.suffix.empty()) {
            std::string_view s = ps.suffix;
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            std::string_view t = link;
            if (t.size() > s.size()) t = t.substr(t.size() - s.size());
            while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
            bool match = lower(s) == lower(t);
            if (match == ps.invert) return 1;
        }
        if (ps.prefix.empty()) return 0;
        bool match = link.substr(0, std::min(link.size(), ps.prefix.size())) == ps.prefix;
        if (match == ps.invert) return 1;
        if (!ps.invert && ps.cut) {
            link = link.substr(std::min(link.size(), ps.prefix.size()));
            return 2;
        }
        return 0;
    }

    int findReplace(std::string& link) const {
        const std::string& f = fr.find;
        if (f.empty()) return 0;
        auto eq = [this](std::string_view a, std::string_view b) {
            return fr.matchCase ? a == b : lower(a) == lower(b);
        };
        bool holds = false;
        if (fr.position == tv::FindPosition::Anywhere) {
            for (std::size_t i = 0; i + f.size() <= link.size() && !holds; ++i)
                holds = eq(std::string_view(link).substr(i, f.size()), f);
        } else if (link.size() >= f.size()) {
            holds = fr.position == tv::FindPosition::Front
                        ? eq(std::string_view(link).substr(0, f.size()), f)
                        : eq(std::string_view(link).substr(link.size() - f.size()), f);
        }
        if (fr.action == tv::FindAction::Match) return holds != fr.matchNot ? 0 : 1;
        if (!holds) return 0;
        const std::string r = fr.action == tv::FindAction::Replace ? fr.replace : std::string();
        if (fr.position == tv::FindPosition::Front) {
            link = r + link.substr(f.size());
        } else if (fr.position == tv::FindPosition::Back) {
            link = link.substr(0, link.size() - f.size()) + r;
        } else {
            std::string out;
            std::size_t i = 0;
            while (i < link.size()) {
                if (i + f.size() <= link.size() &&
                    eq(std::string_view(link).substr(i, f.size()), f)) {
                    out += r;
                    i += f.size();
                } else {
                    out += link[i++];
                }
            }
            link = out;
        }
        return 2;
    }

    // The mask's text before the star is found first (an empty one at the
    // start of a non-empty link); the text after it after that occurrence's
    // end, an empty one standing for the rest of the link.
    int oneWildcard(std::string& link) const {
        if (ow.mode < 1 || ow.mode > 4) return 0;
        std::size_t star = ow.mask.find('*');
        if (star == std::string::npos) return 0;
        const std::string p1 = ow.mask.substr(0, star), s1 = ow.mask.substr(star + 1);
        std::size_t p = link.empty() ? std::string::npos : link.find(p1);
        std::size_t end = std::string::npos;
        if (p != std::string::npos) {
            if (s1.empty()) {
                end = link.size();
            } else {
                std::size_t s = link.find(s1, p + p1.size());
                if (s != std::string::npos) end = s + s1.size();
            }
        }
        const bool match = end != std::string::npos;
        switch (ow.mode) {
            case 1:
                if (!match) return 1;
                link = link.substr(0, p) + link.substr(end);
                return 2;
            case 2:
                if (!match) return 1;
                link = link.substr(p, end - p);
                return 2;
            case 3:
                return match ? 0 : 1;
            default:
                return match ? 1 : 0;
        }
    }

    // `rows` is the list as it stands, `self` the examined row.
    int cleanup(std::string& link, const std::vector<std::string>& rows, std::size_t self) const {
        if (cu.rules == 0) return 0;
        int v = 0;
        if (cu.has(0)) {
            std::size_t h = link.rfind('#');
            if (h != std::string::npos) {
                link.resize(h);
                v = h == 0 ? 1 : 2;
            }
        }
        if (cu.has(1)) {
            if (link.size() < 2) {
                if (link == ".") {
                    link.clear();
                    v = 1;
                }
            } else if (link.size() >= 2 && link.compare(link.size() - 2, 2, "/.") == 0) {
                link.pop_back();
                v = 2;
            }
        }
        if (cu.has(2) && tv::IsApacheListingLink(link)) {
            link.clear();
            v = 1;
        }
        if (cu.has(3) && endsWithAnyEntry(link, textTypes)) {
            link.clear();
            v = 1;
        }
        if (cu.has(4) && !link.empty()) {
            for (std::size_t j = 0; j < rows.size(); ++j) {
                if (j != self && lower(rows[j]) == lower(link)) {
                    link.clear();
                    v = 1;
                    break;
                }
            }
        }
        return v;
    }

    int verdict(std::string& link, const std::vector<std::string>& rows, std::size_t self) {
        switch (type) {
            case FilterType::FileType:
                return fileType(link);
            case FilterType::PreSuffix:
                return preSuffix(link);
            case FilterType::FindReplace:
                return findReplace(link);
            case FilterType::OneWildcard:
                return oneWildcard(link);
            case FilterType::Cleanup:
                return cleanup(link, rows, self);
            case FilterType::None:
                break;
        }
        return -1;
    }
};

void configure(tv::FilterGen& f, const Model& m) {
    f.setFilter(tv::FilterTypeName(m.type));
    f.setCategories(m.categories);
    f.setPreSuffix(m.ps);
    f.setFindReplace(m.fr);
    f.setOneWildcard(m.ow);
    f.setCleanup(m.cu);
}

class Env : public tv::FilterPadEnv {
  public:
    int State() const override { return state; }
    void setState(int s) override { state = s; }
    tv::LinkList& links() override { return list; }
    int state = tv::kStateIdle;
    tv::LinkList list;
};

// The rows after the pad applies one filter of the model's settings.
std::vector<std::string> padPass(const tv::Settings& settings, const Model& m,
                                 const std::vector<std::string>& rows) {
    tv::HeadlessHost host;
    Env env;
    tv::FilterPadProgress progress;
    tv::FilterPad pad(host, settings, env, progress, std::string());
    env.list.assign(rows);
    const int i = pad.AddFilter(tv::FilterTypeName(m.type));
    FUZZ_CHECK(i == 1);
    auto* f = dynamic_cast<tv::FilterGen*>(pad.list().EntryControl(i));
    FUZZ_CHECK(f != nullptr);
    configure(*f, m);
    pad.DoApply();
    FUZZ_CHECK(env.state == tv::kStateIdle);
    return env.list.rows();
}

// The rows after the walk that the rules describe: top to bottom, a removed
// row leaves the list at once and the rows below move up.
std::vector<std::string> walk(Model m, std::vector<std::string> rows) {
    std::size_t k = 0;
    while (k < rows.size()) {
        std::string text = rows[k];
        int v = m.verdict(text, rows, k);
        if (v == 1) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        if (v == 2) rows[k] = text;
        ++k;
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = split(tv::fuzz::asText(data, size), '\n');
    const std::string& head = lines[0];
    if (head.size() < 2 || lines.size() < 3) return 0;
    const auto flags = static_cast<unsigned char>(head[1]);

    Model m;
    m.type = static_cast<FilterType>(static_cast<unsigned char>(head[0]) % 5);
    tv::Settings settings;
    switch (m.type) {
        case FilterType::FileType: {
            tv::FilterGen sorter(settings);
            sorter.setCategories(tv::ParseFileTypeEntries(lines[1]));
            m.categories = sorter.categories();
            for (std::size_t i = 0; i < m.categories.size(); ++i)
                m.categories[i].checked = i + 2 < head.size() && (head[i + 2] & 1);
            break;
        }
        case FilterType::PreSuffix:
            m.ps = {lines[1], lines[2], (flags & 1) != 0, (flags & 2) != 0};
            break;
        case FilterType::FindReplace:
            m.fr = {lines[1],
                    lines[2],
                    static_cast<tv::FindPosition>(flags % 3),
                    static_cast<tv::FindAction>(flags / 3 % 3),
                    (flags & 16) != 0,
                    (flags & 32) != 0};
            break;
        case FilterType::OneWildcard:
            m.ow = {static_cast<int>(flags % 6) - 1, lines[1]};
            break;
        case FilterType::Cleanup:
            m.cu.rules = flags & 31u;
            settings.Scanner_TextTypes = lines[2];
            m.textTypes = lines[2];
            break;
        case FilterType::None:
            break;
    }
    const std::vector<std::string> rows(lines.begin() + 3, lines.end());

    // One link at a time against the list as it was given.
    tv::FilterGen f(settings);
    configure(f, m);
    tv::LinkList given;
    given.assign(rows);
    tv::ScanListView view(given);
    Model each = m;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::string got = rows[k], want = rows[k];
        const int v = f.FilteringLink(k, got, view);
        FUZZ_CHECK(v >= 0 && v <= 2);
        FUZZ_CHECK(v == each.verdict(want, rows, k));
        if (v == 2) FUZZ_CHECK(got == want);
        if (v == 0) FUZZ_CHECK(got == rows[k]);
    }

    // The whole list, in the pad's one pass and in the plain walk.
    const std::vector<std::string> expected = walk(m, rows);
    FUZZ_CHECK(padPass(settings, m, rows) == expected);

    // The settings through the data lines (the first 31 check boxes only).
    if (m.categories.size() <= 31) {
        tv::FilterGen copy(settings);
        copy.setFilter(tv::FilterTypeName(m.type));
        copy.DataWrite(f.DataRead());
        FUZZ_CHECK(copy.DataRead() == f.DataRead());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::string a = rows[k], b = rows[k];
            FUZZ_CHECK(f.FilteringLink(k, a, view) == copy.FilteringLink(k, b, view));
            FUZZ_CHECK(a == b);
        }
    }
    return 0;
}
