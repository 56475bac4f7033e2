// One filter of the filter pad (FilterGen) without its editor panels: the type,
// the settings of all five types as the panels edit them, the verdict on one
// link (FilteringLink) and the filter's data lines in the pad file (DataRead,
// DataWrite); and the two text tests the clean-up rules share with the site
// scanner (EndsWithAny, IsApacheListingLink).
//
// Binding an editor panel: read the settings of the filter's type through the
// const accessors, write each edit through the matching setter, and refresh
// the panel from onChanged, which tells of every change (the setters', a data
// read, and the suffix trim that FilteringLink makes). onEnabledChanged tells
// when the pad disables the filters while it applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/glistmodel.h"

namespace tv {

struct Settings;

// The type, by its editor panel's number.
enum class FilterType : int {
    None = -1,
    FileType = 0,
    PreSuffix = 1,
    FindReplace = 2,
    OneWildcard = 3,
    Cleanup = 4,
};

// The type names, exact and case-sensitive; empty for None.
std::string_view FilterTypeName(FilterType type);
FilterType FilterTypeFromName(std::string_view name);  // None for any other text
// "Cleanup,File Type,Find (and Replace),OneWildcard*,Pre- and Suf-fix": the Add menu's order.
std::string FilterNames();

// What FilteringLink says about one link.
enum FilterVerdict : int {
    kVerdictNoType = -1,  // the filter has no type; keep the link
    kVerdictKeep = 0,
    kVerdictRemove = 1,
    kVerdictChanged = 2,  // keep it with the text left in sLink
};

// True when `text` ends, without regard to case, with one entry of `list` split
// at `delimiter`. Entries are trimmed of blanks and empty ones are skipped, so
// a stray "," in a list does not make every text match; an entry longer than
// the text never matches.
bool EndsWithAny(std::string_view text, std::string_view list, std::string_view delimiter);
// The links a web server's generated directory listing adds: "/icons/" in any
// case, or a text ending in "?" + one of N, M, S, D + "=" + A or D.
bool IsApacheListingLink(std::string_view text);

// "File Type": categories as list items, name + " (" + endings + ")", kept in
// alphabetical order without regard to case; the checked flags select them.
struct FileTypeCategory {
    std::string text;
    bool checked = false;
    bool operator==(const FileTypeCategory&) const = default;
};
// The categories of a Refiner_FTentries text ("image(.jpg,.png)docs(.txt)"),
// sorted, none checked: a piece before each ")" that holds a "(" gives one.
std::vector<FileTypeCategory> ParseFileTypeEntries(std::string_view entries);
// The same form back: name + "(" + endings + ")" per item, in list order.
std::string FileTypeEntriesText(const std::vector<FileTypeCategory>& items);
// Parts of an item text: the name before the first "(" trimmed; the endings
// after it without the item's last character.
std::string CategoryName(std::string_view itemText);
std::string CategoryEndings(std::string_view itemText);
// The category editor's rules for what is typed into its two boxes: the name
// loses every "(" and ")" and is trimmed; the endings lose every ")", and each
// ending is trimmed. The item text is name + " (" + endings + ")".
std::string CategoryNameFromBox(std::string_view typed);
std::string CategoryEndingsFromBox(std::string_view typed);
std::string CategoryItemText(std::string_view name, std::string_view endings);
// The alphabetical order of the list: ASCII case folded, byte by byte.
bool CategoryLess(std::string_view a, std::string_view b);

// "Pre- and Suf-fix".
struct PreSuffixSettings {
    std::string suffix;  // one ending; the box offers ".mp3", ".jpg", ".zip"
    std::string prefix;
    bool cut = false;     // "&cut"
    bool invert = false;  // "&Invert (Remove matching links)"
    bool operator==(const PreSuffixSettings&) const = default;
};

// "Find (and Replace)".
enum class FindPosition : int { Anywhere = 0, Front = 1, Back = 2 };
enum class FindAction : int { Match = 0, Cut = 1, Replace = 2 };
struct FindReplaceSettings {
    std::string find;
    std::string replace;
    FindPosition position = FindPosition::Anywhere;
    FindAction action = FindAction::Match;
    bool matchCase = false;  // "CaSe"
    bool matchNot = false;   // "NOT"
    bool operator==(const FindReplaceSettings&) const = default;
};

// "OneWildcard*": the mode is the index of the chosen line of the mode list.
enum WildcardMode : int {
    kWildcardNone = -1,      // nothing chosen (a new filter)
    kWildcardSkip = 0,       // "-skip this filter-"
    kWildcardCutOut = 1,     // "match & cut out"
    kWildcardCutAround = 2,  // "... & cut around"
    kWildcardTake = 3,       // "take matching links"
    kWildcardDelete = 4,     // "delete matching links"
};
struct OneWildcardSettings {
    int mode = kWildcardNone;
    std::string mask;  // one "*"
    bool operator==(const OneWildcardSettings&) const = default;
};
// The line texts of the mode list, by mode 0 to 4.
inline constexpr std::string_view kWildcardModeNames[] = {"-skip this filter-", "match & cut out",
                                                          "... & cut around", "take matching links",
                                                          "delete matching links"};

// "Cleanup": five independent rules, bit i for rule i.
enum CleanupRule : int {
    kCleanupCutHash = 0,       // "# Cut off"
    kCleanupDotEnding = 1,     // ". DotEnding Remove"
    kCleanupNoApache = 2,      // "No Apache Stuff"
    kCleanupBinarize = 3,      // "Binarize"
    kCleanupRemoveDoubles = 4  // "Remove Double Entries"
};
inline constexpr std::string_view kCleanupRuleNames[] = {
    "# Cut off", ". DotEnding Remove", "No Apache Stuff", "Binarize", "Remove Double Entries"};
struct CleanupSettings {
    unsigned rules = 0;
    bool has(int rule) const { return (rules >> rule) & 1u; }
    void set(int rule, bool on) { rules = on ? rules | (1u << rule) : rules & ~(1u << rule); }
    bool operator==(const CleanupSettings&) const = default;
};

// What a filter may ask about the list it runs over: whether a row other than
// row iLink equals `text` without regard to case. The pad answers from a
// case-folded count of the rows as they stand; ScanListView searches a list.
class FilterListView {
  public:
    virtual ~FilterListView() = default;
    virtual bool containsOther(std::size_t iLink, std::string_view text) const = 0;
};

class LinkList;
// The search itself, row by row, over a link list.
class ScanListView final : public FilterListView {
  public:
    explicit ScanListView(const LinkList& list) : list_(list) {}
    bool containsOther(std::size_t iLink, std::string_view text) const override;

  private:
    const LinkList& list_;
};

class FilterGen : public GlistControl {
  public:
    // `settings` is the program's record; it must outlive the filter. A new
    // filter's "File Type" categories come from its Refiner_FTentries, the
    // "Binarize" rule reads its Scanner_TextTypes each time.
    explicit FilterGen(const Settings& settings, std::string name = {});

    const std::string& name() const { return name_; }  // "Filter1", "Filter2", ...

    // The type name, empty when none is set. The type is set once: an empty
    // name, a second write and an unknown name change nothing.
    std::string_view Filter() const { return FilterTypeName(type_); }
    void setFilter(std::string_view typeName);
    FilterType type() const { return type_; }

    // The verdict on the link in row iLink, whose text is sLink; sLink is
    // meant to be read afterwards only for kVerdictChanged.
    int FilteringLink(std::size_t iLink, std::string& sLink, const FilterListView& list);
    // Whether FilteringLink asks the list at all ("Remove Double Entries").
    bool searchesList() const;

    // The settings as data lines of the pad file, joined by CR LF, none after
    // the last; empty without a type.
    std::string DataRead() const;
    // The same lines one by one, for the writer to indent: a text value may
    // hold a CR LF of its own, which is no line of the file's layout.
    std::vector<std::string> DataLines() const;
    // Sets the settings of the filter's type from the text between a filter's
    // start and end tags; what the lines leave out takes its default.
    void DataWrite(std::string_view sData);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled) override;
    GlistModel* List() const { return list_; }
    void setList(GlistModel* list) override { list_ = list; }

    const std::vector<FileTypeCategory>& categories() const { return categories_; }
    const PreSuffixSettings& preSuffix() const { return preSuffix_; }
    const FindReplaceSettings& findReplace() const { return findReplace_; }
    const OneWildcardSettings& oneWildcard() const { return oneWildcard_; }
    const CleanupSettings& cleanup() const { return cleanup_; }

    // The whole category list, put in alphabetical order.
    void setCategories(std::vector<FileTypeCategory> items);
    // "&Add": "new (.end,.end2)" at its sorted place; its index.
    std::size_t addCategory();
    void deleteCategory(std::size_t i);
    // An item's new text stays where it is (the list is not re-sorted).
    void setCategoryText(std::size_t i, std::string text);
    void setCategoryChecked(std::size_t i, bool checked);
    void setPreSuffix(PreSuffixSettings s);
    void setFindReplace(FindReplaceSettings s);
    void setOneWildcard(OneWildcardSettings s);
    void setCleanup(CleanupSettings s);

    std::function<void()> onChanged;
    std::function<void(bool)> onEnabledChanged;

  private:
    int fileTypeLink(std::string_view link);
    int preSuffixLink(std::string& link);
    int findReplaceLink(std::string& link) const;
    int oneWildcardLink(std::string& link) const;
    int cleanupLink(std::size_t iLink, std::string& link, const FilterListView& list);
    void changed();

    const Settings* settings_;
    std::string name_;
    FilterType type_ = FilterType::None;
    bool enabled_ = true;
    GlistModel* list_ = nullptr;

    std::vector<FileTypeCategory> categories_;
    PreSuffixSettings preSuffix_;
    FindReplaceSettings findReplace_;
    OneWildcardSettings oneWildcard_;
    CleanupSettings cleanup_;

    // Worked out once per change of the settings they come from, not per link.
    bool endingsStale_ = true;
    std::vector<std::string> endings_;  // the checked categories' endings, lower case
    std::string findLower_;
    std::string textTypesSource_;
    std::vector<std::string> textTypes_;
    bool textTypesParsed_ = false;
};

}  // namespace tv
