// The five filter types: their verdicts on one link, their settings, and their
// data lines in the pad file.
#include "filter/filtergen.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/settings.h"
#include "core/strutil.h"
#include "core/textsearch.h"
#include "filter/xmlparser.h"
#include "url/linklist.h"

namespace tv {

namespace {

// Judges links one at a time: a filter keeps a link, removes it or rewrites it in place, by the
// rules of its type. setFilter fixes the type once, the setters store the settings and report
// through changed(), and FilteringLink hands each link to the function for that type. Lists of
// endings are split once and cached, so a setter that touches their source has to mark the cache
// stale. DataLines and DataWrite turn the same settings into tag lines and back, with the type
// itself left out.
constexpr std::array<std::string_view, 5> kTypeNames = {
    "File Type", "Pre- and Suf-fix", "Find (and Replace)", "OneWildcard*", "Cleanup"};

// The entries of a delimited list, trimmed, without the empty ones, in lower
// case so that a link's ending is compared by folding the link alone.
std::vector<std::string> splitEndings(std::string_view list, std::string_view delimiter) {
    std::vector<std::string> out;
    auto take = [&out](std::string_view piece) {
        piece = trimSpaces(piece);
        if (!piece.empty()) out.push_back(toLower(piece));
    };
    // An empty delimiter would be found at the start position again and again without moving on,
    // so the whole list is taken as one entry.
    if (delimiter.empty()) {
        take(list);
        return out;
    }
    std::size_t start = 0;
    // For example \".JPG, .png,,\" split at a comma gives \".jpg\" and \".png\"; the two empty
    // pieces are dropped by take.
    for (;;) {
        std::size_t at = list.find(delimiter, start);
        if (at == std::string_view::npos) {
            take(list.substr(start));
            return out;
        }
        take(list.substr(start, at - start));
        start = at + delimiter.size();
    }
}

// Whether the last characters of `text` equal `lowerEnding` without regard to case.
bool endsWithLower(std::string_view text, std::string_view lowerEnding) {
    // The length test keeps the pointer below inside the text. Only the link's side is folded, so
    // the ending has to arrive in lower case.
    if (lowerEnding.size() > text.size()) return false;
    const char* t = text.data() + (text.size() - lowerEnding.size());
    for (std::size_t i = 0; i < lowerEnding.size(); ++i)
        if (asciiLower(t[i]) != lowerEnding[i]) return false;
    return true;
}

bool endsWithAnyLower(std::string_view text, const std::vector<std::string>& endings) {
    for (const std::string& e : endings)
        if (endsWithLower(text, e)) return true;
    return false;
}

std::string_view leftOf(std::string_view s, std::size_t n) {
    return s.substr(0, std::min(n, s.size()));
}
std::string_view rightOf(std::string_view s, std::size_t n) {
    // A count beyond the length returns the whole text; without that test the subtraction would
    // wrap around.
    return n >= s.size() ? s : s.substr(s.size() - n);
}

std::string_view trimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}
std::string_view trimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}

bool equalCase(std::string_view a, std::string_view b, bool matchCase) {
    return matchCase ? a == b : iequals(a, b);
}

// Inserts at the sorted place, after equal texts, so that equal items keep
// their order and a written list reads back in the same order.
std::size_t insertSorted(std::vector<FileTypeCategory>& items, FileTypeCategory item) {
    auto at = std::upper_bound(items.begin(), items.end(), item,
                               [](const FileTypeCategory& a, const FileTypeCategory& b) {
                                   return CategoryLess(a.text, b.text);
                               });
    // The index is worked out before the insertion, which can move the storage and invalidate the
    // iterator.
    std::size_t index = static_cast<std::size_t>(at - items.begin());
    items.insert(at, std::move(item));
    return index;
}

// The value is written as it comes, so callers pass free text through EscapeFdk first; a bare
// quote would end the attribute early.
std::string dataLine(std::string_view name, std::string_view value) {
    std::string line = "<data name=\"";
    line += name;
    line += "\" value=\"";
    line += value;
    line += "\" />";
    return line;
}

std::string flagText(bool on) {
    return on ? "1" : "0";
}

}  // namespace

std::string_view FilterTypeName(FilterType type) {
    int i = static_cast<int>(type);
    // The enum value is the index into kTypeNames, so the two must keep the same order. A value
    // outside the table gives an empty name.
    return i >= 0 && i < static_cast<int>(kTypeNames.size()) ? kTypeNames[i] : std::string_view();
}

// The comparison is exact, case included. An unknown name gives None, which setFilter treats as a
// reason to do nothing.
FilterType FilterTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<FilterType>(i);
    return FilterType::None;
}

std::string FilterNames() {
    // This is the alphabetical order, not that of kTypeNames, and the text is not derived from the
    // table: a renamed type has to be changed in both.
    return "Cleanup,File Type,Find (and Replace),OneWildcard*,Pre- and Suf-fix";
}

bool EndsWithAny(std::string_view text, std::string_view list, std::string_view delimiter) {
    return endsWithAnyLower(text, splitEndings(list, delimiter));
}

bool IsApacheListingLink(std::string_view text) {
    if (findNoCase(text, "/icons/") != npos) return true;
    // Shorter texts cannot hold the four characters of a sort query, and the subtraction on the
    // next line would wrap around. \"/dir/?N=D\" passes with the question mark fourth from the end
    // and \"N=D\" after it.
    if (text.size() <= 3) return false;
    if (text[text.size() - 4] != '?') return false;
    static constexpr std::string_view kSorts[] = {"D=D", "D=A", "S=D", "S=A",
                                                  "M=D", "M=A", "N=D", "N=A"};
    std::string_view last = text.substr(text.size() - 3);
    return std::find(std::begin(kSorts), std::end(kSorts), last) != std::end(kSorts);
}

bool CategoryLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Comparing as unsigned puts bytes above 127 after the ASCII letters whether or not char
        // is signed on the platform.
        return static_cast<unsigned char>(asciiLower(x)) <
               static_cast<unsigned char>(asciiLower(y));
    });
}

std::vector<FileTypeCategory> ParseFileTypeEntries(std::string_view entries) {
    std::vector<FileTypeCategory> items;
    std::size_t start = 0;
    for (;;) {
        // Each closing bracket ends an entry. \"Images(.jpg,.png)Docs(.pdf)\" gives \"Docs
        // (.pdf)\" and \"Images (.jpg,.png)\", sorted and unchecked. The piece after the last
        // bracket has no opening one and is skipped, while a final entry that lacks its closing
        // bracket is still taken.
        std::size_t close = entries.find(')', start);
        std::string_view piece = entries.substr(
            start, close == std::string_view::npos ? std::string_view::npos : close - start);
        std::size_t open = piece.find('(');
        if (open != std::string_view::npos)
            insertSorted(items, {CategoryItemText(trimSpaces(piece.substr(0, open)),
                                                  trimSpaces(piece.substr(open + 1))),
                                 false});
        if (close == std::string_view::npos) return items;
        start = close + 1;
    }
}

std::string CategoryName(std::string_view itemText) {
    std::size_t open = itemText.find('(');
    // Without a bracket the position is npos, and the whole text counts as the name.
    return std::string(trimSpaces(itemText.substr(0, open)));
}

std::string CategoryEndings(std::string_view itemText) {
    std::size_t open = itemText.find('(');
    if (open == std::string_view::npos) return {};
    std::string_view after = itemText.substr(open + 1);
    // The last character is taken to be the closing bracket that CategoryItemText appends:
    // \"Images (.jpg)\" gives \".jpg\".
    if (!after.empty()) after.remove_suffix(1);
    return std::string(after);
}

// Writes the form ParseFileTypeEntries reads. The space before the bracket goes, as CategoryName
// trims it, and the parser puts it back through CategoryItemText.
std::string FileTypeEntriesText(const std::vector<FileTypeCategory>& items) {
    std::string out;
    for (const FileTypeCategory& item : items) {
        out += CategoryName(item.text);
        out += '(';
        out += CategoryEndings(item.text);
        out += ')';
    }
    return out;
}

std::string CategoryNameFromBox(std::string_view typed) {
    std::string name;
    for (char c : typed)
        if (c != '(' && c != ')') name += c;
    return std::string(trimSpaces(name));
}

std::string CategoryEndingsFromBox(std::string_view typed) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = typed.find(',', start);
        std::string_view piece = typed.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string kept;
        for (char c : piece)
            if (c != ')') kept += c;
        out += trimSpaces(kept);
        if (comma == std::string_view::npos) return std::string(trimSpaces(out));
        out += ',';
        start = comma + 1;
    }
}

std::string CategoryItemText(std::string_view name, std::string_view endings) {
    std::string text(name);
    text += " (";
    text += endings;
    text += ')';
    return text;
}

bool ScanListView::containsOther(std::size_t iLink, std::string_view text) const {
    // A linear search that passes over the link's own row, which would otherwise match itself.
    // Asking it for each row of a list makes the work grow with the square of the row count.
    for (std::size_t j = 0; j < list_.size(); ++j)
        if (j != iLink && iequals(list_.row(j), text)) return true;
    return false;
}

// Only the address of the settings is kept, so they have to outlive the filter.
FilterGen::FilterGen(const Settings& settings, std::string name)
    : settings_(&settings), name_(std::move(name)) {}

void FilterGen::changed() {
    if (onChanged) onChanged();
}

void FilterGen::setFilter(std::string_view typeName) {
    // The type can be set once; later calls are ignored, so the settings of one type are never
    // read as those of another.
    if (typeName.empty() || type_ != FilterType::None) return;
    FilterType t = FilterTypeFromName(typeName);
    if (t == FilterType::None) return;
    type_ = t;
    if (t == FilterType::FileType) {
        // A new File Type filter starts from the categories in the settings. Later edits change
        // the filter's own list, not that text.
        categories_ = ParseFileTypeEntries(settings_->Refiner_FTentries);
        endingsStale_ = true;
    }
    changed();
}

void FilterGen::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (onEnabledChanged) onEnabledChanged(enabled);
}

// Tells whether a verdict depends on the other rows: only the removal of doubles asks the list
// view anything.
bool FilterGen::searchesList() const {
    return type_ == FilterType::Cleanup && cleanup_.has(kCleanupRemoveDoubles);
}

// --- settings

void FilterGen::setCategories(std::vector<FileTypeCategory> items) {
    categories_.clear();
    // Inserting one by one sorts the items whatever order they came in, with equal texts staying
    // in their given order.
    for (FileTypeCategory& item : items) insertSorted(categories_, std::move(item));
    endingsStale_ = true;
    changed();
}

std::size_t FilterGen::addCategory() {
    std::size_t i = insertSorted(categories_, {"new (.end,.end2)", false});
    endingsStale_ = true;
    changed();
    return i;
}

void FilterGen::deleteCategory(std::size_t i) {
    if (i >= categories_.size()) return;
    categories_.erase(categories_.begin() + static_cast<std::ptrdiff_t>(i));
    endingsStale_ = true;
    changed();
}

void FilterGen::setCategoryText(std::size_t i, std::string text) {
    if (i >= categories_.size() || categories_[i].text == text) return;
    // The item keeps its place even if the new text would sort elsewhere, so an index held by the
    // category editor still means the same item while the user types.
    categories_[i].text = std::move(text);
    endingsStale_ = true;
    changed();
}

void FilterGen::setCategoryChecked(std::size_t i, bool checked) {
    if (i >= categories_.size() || categories_[i].checked == checked) return;
    categories_[i].checked = checked;
    endingsStale_ = true;
    changed();
}

void FilterGen::setPreSuffix(PreSuffixSettings s) {
    if (s == preSuffix_) return;
    preSuffix_ = std::move(s);
    changed();
}

void FilterGen::setFindReplace(FindReplaceSettings s) {
    if (s == findReplace_) return;
    findReplace_ = std::move(s);
    // The folded copy serves the search without case in findReplaceLink. It has to be renewed
    // wherever the find text is set, which DataWrite does too.
    findLower_ = toLower(findReplace_.find);
    changed();
}

void FilterGen::setOneWildcard(OneWildcardSettings s) {
    if (s == oneWildcard_) return;
    oneWildcard_ = std::move(s);
    changed();
}

void FilterGen::setCleanup(CleanupSettings s) {
    if (s == cleanup_) return;
    cleanup_ = s;
    changed();
}

// --- the verdicts

int FilterGen::FilteringLink(std::size_t iLink, std::string& sLink, const FilterListView& list) {
    // The link is passed by reference, and all types but File Type may rewrite it. A filter
    // without a type answers kVerdictNoType instead of keeping or removing.
    switch (type_) {
        case FilterType::FileType:
            return fileTypeLink(sLink);
        case FilterType::PreSuffix:
            return preSuffixLink(sLink);
        case FilterType::FindReplace:
            return findReplaceLink(sLink);
        case FilterType::OneWildcard:
            return oneWildcardLink(sLink);
        case FilterType::Cleanup:
            return cleanupLink(iLink, sLink, list);
        case FilterType::None:
            break;
    }
    return kVerdictNoType;
}

int FilterGen::fileTypeLink(std::string_view link) {
    // The endings are rebuilt on the first link after a change to the categories, so a long list
    // of links pays for one split only.
    if (endingsStale_) {
        // The checked items' endings, joined and split again at ",": each one
        // trimmed, and empty ones dropped, so "(.jpg, .png)" matches a.png and
        // ",," does not match every link.
        std::string joined;
        for (const FileTypeCategory& item : categories_) {
            if (!item.checked || item.text.find('(') == std::string::npos) continue;
            std::string endings = CategoryEndings(item.text);
            if (endings.empty()) continue;
            if (!joined.empty()) joined += ',';
            joined += endings;
        }
        endings_ = splitEndings(joined, ",");
        endingsStale_ = false;
    }
    // No category checked: every link goes.
    return endsWithAnyLower(link, endings_) ? kVerdictKeep : kVerdictRemove;
}

int FilterGen::preSuffixLink(std::string& link) {
    PreSuffixSettings& s = preSuffix_;
    std::string_view trimmed = trimRight(s.suffix);
    // Trailing spaces are cut from the stored setting itself, and onChanged may therefore fire in
    // the middle of filtering. The sizes agree from the next link on, so it happens once for each
    // suffix set.
    if (trimmed.size() != s.suffix.size()) {
        s.suffix.resize(trimmed.size());  // the user sees the trimmed text
        changed();
    }
    if (!s.suffix.empty()) {
        // Leading spaces stay in the setting but do not count here. The tail is measured by the
        // shortened suffix, so \" .jpg\" is compared with the link's last four characters.
        std::string_view suffix = trimLeft(s.suffix);
        std::string_view tail = trimLeft(rightOf(link, suffix.size()));
        bool match = iequals(suffix, tail);
        // Equal flags mean failure: a missing suffix without invert, or a present one with it. The
        // prefix is tested only after the suffix has passed, so a link has to satisfy both.
        if (match == s.invert) return kVerdictRemove;
    }
    if (s.prefix.empty()) return kVerdictKeep;
    // The prefix is compared with case, unlike the suffix above.
    bool match = leftOf(link, s.prefix.size()) == s.prefix;
    if (match == s.invert) return kVerdictRemove;
    if (!s.invert && s.cut) {
        link.erase(0, std::min(s.prefix.size(), link.size()));
        return kVerdictChanged;
    }
    return kVerdictKeep;
}

int FilterGen::findReplaceLink(std::string& link) const {
    const FindReplaceSettings& s = findReplace_;
    const std::string& f = s.find;
    if (f.empty()) return kVerdictKeep;
    bool holds = false;
    switch (s.position) {
        case FindPosition::Anywhere:
            holds = s.matchCase ? findExact(link, f) != npos : findNoCase(link, findLower_) != npos;
            break;
        case FindPosition::Front:
            holds = link.size() >= f.size() && equalCase(leftOf(link, f.size()), f, s.matchCase);
            break;
        case FindPosition::Back:
            holds = link.size() >= f.size() && equalCase(rightOf(link, f.size()), f, s.matchCase);
            break;
    }
    // matchNot flips the test: a link that holds the text is kept when it is off and removed when
    // it is on.
    if (s.action == FindAction::Match) return holds != s.matchNot ? kVerdictKeep : kVerdictRemove;
    if (!holds) return kVerdictKeep;  // cut and replace never remove a link
    const std::string empty;
    // Cutting is replacing with nothing, so both actions share the code below.
    const std::string& r = s.action == FindAction::Replace ? s.replace : empty;
    switch (s.position) {
        case FindPosition::Anywhere:
            link = s.matchCase ? replaceAll(link, f, r) : ireplaceAll(link, f, r);
            break;
        case FindPosition::Front:
            link.replace(0, f.size(), r);
            break;
        case FindPosition::Back:
            // The length was checked when holds was set, so the subtraction cannot wrap. With
            // \".jpeg\" to \".jpg\", \"a.jpeg\" is replaced from position 6 - 5 = 1 and becomes
            // \"a.jpg\".
            link.replace(link.size() - f.size(), f.size(), r);
            break;
    }
    return kVerdictChanged;
}

// The mask is P1 + "*" + S1. P1 is found first (an empty P1 at the start of a
// non-empty link); S1 is looked for after the end of that occurrence, and an
// empty S1 stands for the rest of the link, so the star matches any run of
// characters, the empty one included: "*.jpg" matches ".jpg", a trailing star
// reaches to the end, and the lone star matches every non-empty link.
int FilterGen::oneWildcardLink(std::string& link) const {
    const OneWildcardSettings& s = oneWildcard_;
    if (s.mode < kWildcardCutOut || s.mode > kWildcardDelete) return kVerdictKeep;
    // The first star divides the mask; any further one belongs to S1 and is searched for as a
    // plain character.
    std::size_t star = s.mask.find('*');
    if (star == std::string::npos) return kVerdictKeep;
    std::string_view p1 = std::string_view(s.mask).substr(0, star);
    std::string_view s1 = std::string_view(s.mask).substr(star + 1);
    std::size_t p = link.empty() ? npos : findExact(link, p1);
    std::size_t regionEnd = npos;  // one past the matched region
    if (p != npos) {
        if (s1.empty()) {
            regionEnd = link.size();
        } else {
            // The nearest S1 ends the region. Mask \"a*c\" on \"xabcabc\" finds P1 at 1 and S1 at
            // 3, so the region ends at 4: cutting it out leaves \"xabc\", cutting around it leaves
            // \"abc\".
            std::size_t at = findExact(link, s1, p + p1.size());
            if (at != npos) regionEnd = at + s1.size();
        }
    }
    const bool match = regionEnd != npos;
    switch (s.mode) {
        case kWildcardCutOut:
            // Both cutting modes also act as a filter: a link that does not match is removed, not
            // passed on unchanged.
            if (!match) return kVerdictRemove;
            link.erase(p, regionEnd - p);
            return kVerdictChanged;
        case kWildcardCutAround:
            if (!match) return kVerdictRemove;
            link = link.substr(p, regionEnd - p);
            return kVerdictChanged;
        case kWildcardTake:
            return match ? kVerdictKeep : kVerdictRemove;
        default:  // kWildcardDelete
            return match ? kVerdictRemove : kVerdictKeep;
    }
}

int FilterGen::cleanupLink(std::size_t iLink, std::string& link, const FilterListView& list) {
    const CleanupSettings& s = cleanup_;
    // The rules below run in a fixed order, each on the link as the one before left it, and a
    // later one may replace the verdict. Three of them clear a link they remove, which keeps the
    // following rules from matching it again.
    if (s.rules == 0) return kVerdictKeep;
    int v = kVerdictKeep;
    if (s.has(kCleanupCutHash)) {
        // The last hash counts: \"a#b#c\" becomes \"a#b\". A hash at position 0 leaves nothing, so
        // that link is removed instead of changed.
        std::size_t hash = link.rfind('#');
        if (hash != std::string::npos) {
            link.resize(hash);
            v = hash == 0 ? kVerdictRemove : kVerdictChanged;
        }
    }
    if (s.has(kCleanupDotEnding)) {
        // A lone dot is removed, while \"dir/.\" only loses its dot. A link emptied by the hash
        // rule fits neither case and keeps its removal verdict.
        if (link.size() < 2) {
            if (link == ".") {
                link.clear();
                v = kVerdictRemove;
            }
        } else if (link.ends_with("/.")) {
            link.pop_back();
            v = kVerdictChanged;
        }
    }
    if (s.has(kCleanupNoApache) && IsApacheListingLink(link)) {
        link.clear();
        v = kVerdictRemove;
    }
    if (s.has(kCleanupBinarize)) {
        const std::string& types = settings_->Scanner_TextTypes;
        // The parsed list is kept with the text it came from. Comparing the two notices an edited
        // setting without any message to this filter.
        if (!textTypesParsed_ || types != textTypesSource_) {
            textTypesSource_ = types;
            textTypes_ = splitEndings(types, ",");
            textTypesParsed_ = true;
        }
        if (endsWithAnyLower(link, textTypes_)) {
            link.clear();
            v = kVerdictRemove;
        }
    }
    // Doubles are looked for last, so the shortened link is compared: \"page#2\" cut to \"page\"
    // goes if another row reads \"page\" in any case. The other rows count as the list view holds
    // them at that moment.
    if (s.has(kCleanupRemoveDoubles) && !link.empty() && list.containsOther(iLink, link)) {
        link.clear();
        v = kVerdictRemove;
    }
    return v;
}

// --- data lines

std::string FilterGen::DataRead() const {
    std::string out;
    for (const std::string& line : DataLines()) {
        // The break goes between lines, so the text does not end with one.
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

std::vector<std::string> FilterGen::DataLines() const {
    std::vector<std::string> lines;
    switch (type_) {
        case FilterType::FileType: {
            // A signed 32-bit bit set: the flags of the first 31 items only.
            std::int64_t opts = 0;
            // Bit i stands for the item at position i: with items 0 and 2 checked, the value is 1
            // + 4 = 5.
            for (std::size_t i = 0; i < categories_.size() && i < 31; ++i)
                if (categories_[i].checked) opts |= std::int64_t{1} << i;
            lines.push_back(dataLine("entries", EscapeFdk(FileTypeEntriesText(categories_))));
            lines.push_back(dataLine("opts", std::to_string(opts)));
            break;
        }
        case FilterType::PreSuffix:
            lines.push_back(dataLine("suffix", EscapeFdk(preSuffix_.suffix)));
            lines.push_back(dataLine("prefix", EscapeFdk(preSuffix_.prefix)));
            lines.push_back(dataLine("cut", flagText(preSuffix_.cut)));
            lines.push_back(dataLine("invert", flagText(preSuffix_.invert)));
            break;
        case FilterType::FindReplace:
            lines.push_back(
                dataLine("pos", std::to_string(static_cast<int>(findReplace_.position))));
            lines.push_back(dataLine("find", EscapeFdk(findReplace_.find)));
            lines.push_back(dataLine("case", flagText(findReplace_.matchCase)));
            lines.push_back(
                dataLine("action", std::to_string(static_cast<int>(findReplace_.action))));
            lines.push_back(dataLine("matchnot", flagText(findReplace_.matchNot)));
            lines.push_back(dataLine("replace", EscapeFdk(findReplace_.replace)));
            break;
        case FilterType::OneWildcard:
            lines.push_back(dataLine("action", std::to_string(oneWildcard_.mode)));
            lines.push_back(dataLine("mask", EscapeFdk(oneWildcard_.mask)));
            break;
        case FilterType::Cleanup:
            // The five lowest bits are written, and DataWrite applies the same mask when it reads
            // them.
            lines.push_back(dataLine("opts", std::to_string(cleanup_.rules & 31u)));
            break;
        case FilterType::None:
            break;
    }
    return lines;
}

void FilterGen::DataWrite(std::string_view sData) {
    sData = trimSpaces(sData);
    std::map<std::string, std::string> values;  // the last line of each name
    for (std::size_t at = 0;;) {
        std::optional<XmlTag> tag = XmlNextTag(sData, at);
        if (!tag) break;
        // The search resumes behind this tag. This has to come before the name test, or a tag of
        // another name would be found again forever.
        at = tag->after;
        if (!iequals(tag->name, "data")) continue;
        XmlAttributeList attrs = XmlAttributes(sData, *tag);
        std::string name = XmlAttribute(attrs, "name").value_or(std::string());
        // Names are folded here, so the lookups below must ask in lower case. A tag without a
        // value stores an empty text.
        values[toLower(name)] = UnescapeFdk(XmlAttribute(attrs, "value").value_or(std::string()));
    }
    auto text = [&values](const char* name) -> std::string {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
    // A value that is not a number reads as 0, as a number's leading digits would.
    auto number = [&values](const char* name, int missing) {
        auto it = values.find(name);
        return it == values.end() ? missing : leadingNumber(it->second);
    };
    switch (type_) {
        case FilterType::FileType: {
            categories_ = ParseFileTypeEntries(text("entries"));
            // As an unsigned number the flags can be shifted bit by bit even if the text held a
            // negative one. Items from position 31 on stay unchecked, as the parser made them.
            auto opts = static_cast<std::uint32_t>(number("opts", 0));
            for (std::size_t i = 0; i < categories_.size() && i < 31; ++i)
                categories_[i].checked = (opts >> i) & 1u;
            endingsStale_ = true;
            break;
        }
        case FilterType::PreSuffix:
            preSuffix_ = {text("suffix"), text("prefix"), number("cut", 0) != 0,
                          number("invert", 0) != 0};
            break;
        case FilterType::FindReplace: {
            // Filling a fresh struct means an out-of-range position or action falls back to its
            // default rather than to the filter's previous setting.
            FindReplaceSettings s;
            s.find = text("find");
            s.replace = text("replace");
            s.matchCase = number("case", 0) != 0;
            s.matchNot = number("matchnot", 0) != 0;
            int pos = number("pos", 0), action = number("action", 0);
            if (pos >= 0 && pos <= 2) s.position = static_cast<FindPosition>(pos);
            if (action >= 0 && action <= 2) s.action = static_cast<FindAction>(action);
            findReplace_ = std::move(s);
            findLower_ = toLower(findReplace_.find);
            break;
        }
        case FilterType::OneWildcard: {
            // A mode outside the list skips the filter, as "-skip this filter-" does.
            int mode = number("action", kWildcardSkip);
            if (mode < kWildcardNone || mode > kWildcardDelete) mode = kWildcardSkip;
            oneWildcard_ = {mode, text("mask")};
            break;
        }
        case FilterType::Cleanup:
            cleanup_.rules = static_cast<unsigned>(number("opts", 0)) & 31u;
            break;
        case FilterType::None:
            // Without a type the values have no meaning and are dropped unreported, so setFilter
            // has to come before this call.
            return;
    }
    // One report after all fields are in place, so a listener does not see half-read settings. It
    // is sent even if the data equals what was there.
    changed();
}

}  // namespace tv
