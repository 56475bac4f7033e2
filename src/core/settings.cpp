// The settings store: one descriptor table of every key (kind, member, write
// format, legacy name, the layout lines written before it) drives both the
// reader and the writer, so no key is handled in two places.
#include "core/settings.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

// Turns the text of a settings file into a Settings record and back. Settings_Defaults sets the
// paths and defaults, then lets Settings_Read lay the file's values over them, so a key the file
// lacks keeps its default. Each line's key is looked up in keyTable, and storeValue converts the
// text by the entry's kind. SettingsText walks the same table in order to build the file that
// Settings_Write stores. The number helpers first scan the syntax and only then compute a value,
// so the zero test need not trust a double.
const char* const kDefaultFileTypes =
    "image(.jpg,.jpeg,.jp2,.png)image other(.gif,.bmp,.tif)movie(.mpg,.mpeg,.m2v,.m2p,.avi,"
    ".divx,.asx,.wmv,.mov,.rm)archive(.zip,.gz,.tar,.rar,.arj,.ace,.tgz,.hqx,.sit,.cab,.iso,"
    ".bin)executable(.exe,.com,.bat,.dll,.sys,.vxd)webdesign(.js,.css,.swf,.ico)docs(.pdf,.txt,"
    ".rtf,.doc,.sdw,.diz,.nfo)audio(.mp3,.ogg,.wav,.voc,.aif,.xm,.mod,.s3m,.it,.sid,.rns,.rps,"
    ".wma,.ram,.mid,.mus,.m3u)";

const char* const kDefaultUserAgent = "Mozilla/5.0 (X11; Linux x86_64) tarvik/" TARVIK_VERSION;

const char* const kDefaultTextTypes =
    ".htm,.html,.cgi,.php,.phtml,.php3,.php4,.shtml,.shtm,.asp,.txt,.pl,.cfm,.cfml,.js,.css,/";

// Packs the flags as bits: scanlink and scanwildsrc alone give 1 | 4 = 5. setParseModes is the
// inverse, and the bit values of both must stay in step.
int Settings::parseModes() const {
    return (scanlink ? 1 : 0) | (scanimg ? 2 : 0) | (scanwildsrc ? 4 : 0) | (scantxthttp ? 8 : 0);
}

// Sets all four flags, so a bit missing from modes switches its flag off; other bits are ignored.
// 6 turns on scanimg and scanwildsrc and turns off the other two.
void Settings::setParseModes(int modes) {
    scanlink = (modes & 1) != 0;
    scanimg = (modes & 2) != 0;
    scanwildsrc = (modes & 4) != 0;
    scantxthttp = (modes & 8) != 0;
}

// ---- numbers ---------------------------------------------------------------

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The parts of the longest number at the start of s.
struct NumberSpan {
    std::size_t end = 0;  // 0: no number
    std::size_t mantissaBegin = 0, pointPos = std::string_view::npos, mantissaEnd = 0;
    bool negative = false;
    std::size_t expBegin = 0;  // first char after 'e', 0 when there is no exponent
};

// Finds positions only and computes nothing. "-12.5e3x" gives negative, mantissaBegin 1, pointPos
// 3, mantissaEnd 5, expBegin 6 and end 7; the caller decides whether the rest, here "x", is
// allowed.
NumberSpan scanNumber(std::string_view s) {
    NumberSpan n;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        n.negative = s[i] == '-';
        ++i;
    }
    n.mantissaBegin = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        n.pointPos = i++;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A sign or a point alone is no number, while "5." and ".5" are. The fresh span drops the
    // fields already filled in.
    if (digits == 0) return NumberSpan{};
    n.mantissaEnd = i;
    n.end = i;
    // The exponent counts only when a digit follows. In "2em" or "2e+" the look-ahead j is given
    // up and the number ends after the "2".
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            // May point at the exponent's sign, which numberValue has to step over. It can't be 0
            // here, since a mantissa digit comes before it.
            n.expBegin = i + 1;
            while (j < s.size() && isDigit(s[j])) ++j;
            n.end = j;
        }
    }
    return n;
}

// Looks at the digits instead of the converted value: "1e-999" is not zero although its double
// would be, and "0e5" is zero because the exponent lies outside the range.
bool mantissaIsZero(std::string_view s, const NumberSpan& n) {
    for (std::size_t i = n.mantissaBegin; i < n.mantissaEnd; ++i)
        if (s[i] != '0' && s[i] != '.') return false;
    return true;
}

// The value of a scanned number; a magnitude beyond double gives +-infinity,
// one below it 0.
double numberValue(std::string_view s, const NumberSpan& n) {
    // With zero settled here, a non-zero digit is certain to exist below, and the search for the
    // leading digit relies on that. It also makes "-0" a plain 0.0.
    if (mantissaIsZero(s, n)) return 0.0;
    // Starts after the sign, because from_chars accepts no "+"; a minus is applied in the return.
    const char* first = s.data() + n.mantissaBegin;
    const char* last = s.data() + n.end;
    double v = 0.0;
    auto r = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars reports too large and too small with the same error and leaves v unmodified, so
    // the text itself has to tell which one it was.
    if (r.ec == std::errc::result_out_of_range) {
        // Decimal exponent of the leading digit decides overflow or underflow.
        long long lead = 0;
        std::size_t intEnd = n.pointPos == std::string_view::npos ? n.mantissaEnd : n.pointPos;
        std::size_t i = n.mantissaBegin;
        while (i < intEnd && s[i] == '0') ++i;
        if (i < intEnd) {
            // The leading digit's power of ten: "1234" has four digits left, so lead is 3, as in
            // 1.234e3.
            lead = static_cast<long long>(intEnd - i) - 1;
        } else {
            std::size_t j = n.pointPos + 1;
            while (j < n.mantissaEnd && s[j] == '0') ++j;
            // Nothing but zeros before the point, so the power is negative: in "0.005" the point
            // is at 1 and the 5 at 4, which gives -3.
            lead = -static_cast<long long>(j - n.pointPos);
        }
        long long exp = 0;
        if (n.expBegin) {
            std::size_t j = n.expBegin;
            bool neg = s[j] == '-';
            if (s[j] == '+' || s[j] == '-') ++j;
            // The loop stops taking digits once exp reaches a million, so an exponent of any
            // length can't overflow it.
            for (; j < n.end && exp < 1000000; ++j) exp = exp * 10 + (s[j] - '0');
            if (neg) exp = -exp;
        }
        // An out-of-range number lies far from 1, so the sign of the sum is enough: "1e400" gives
        // 0 + 400 and infinity, "1e-400" gives -400 and 0.
        v = lead + exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return n.negative ? -v : v;
}

std::string_view skipLeadingSpaces(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    return v.substr(i);
}

// A double holds every 32-bit integer exactly, so comparing against these limits loses nothing.
constexpr double kIntMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());

}  // namespace

// Strict: "2.5" gives 2 and "3.5" gives 4, but "12px" and "12 " give nullopt, since only leading
// spaces are skipped.
std::optional<int> parseIntegerValue(std::string_view v) {
    v = skipLeadingSpaces(v);
    NumberSpan n = scanNumber(v);
    if (n.end == 0 || n.end != v.size()) return std::nullopt;
    double r = roundHalfEven(numberValue(v, n));
    // Tested after rounding and before the cast, which is undefined for a value outside int.
    // 2147483647.4 still fits, 2147483647.5 rounds up and fails, and so does infinity.
    if (!(r >= kIntMin && r <= kIntMax)) return std::nullopt;
    return static_cast<int>(r);
}

std::optional<bool> parseFlagValue(std::string_view v) {
    // The blanks after "=" are skipped for the words as for the numbers, so
    // "scanimg= True" reads like "scanimg= 1".
    std::string_view t = skipLeadingSpaces(v);
    if (iequals(t, "true")) return true;
    if (iequals(t, "false")) return false;
    NumberSpan n = scanNumber(t);
    if (n.end == 0 || n.end != t.size()) return std::nullopt;
    // Asks the digits without rounding, so "0.3" is on.
    return !mantissaIsZero(t, n);
}

// Lenient counterpart of parseIntegerValue: "30s" gives 30, and "abc" gives 0.
int leadingNumber(std::string_view v) {
    v = skipLeadingSpaces(v);
    NumberSpan n = scanNumber(v);
    if (n.end == 0) return 0;
    double r = roundHalfEven(numberValue(v, n));
    // Clamping comes before the cast, so an infinity is caught too: "1e400" gives 2147483647.
    if (r <= kIntMin) return std::numeric_limits<std::int32_t>::min();
    if (r >= kIntMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(r);
}

// ---- the key table ---------------------------------------------------------

namespace {

// Selects the conversion in storeValue. Flag and Integer keep the current value when the text is
// invalid, while LeadingNumber and OnSwitch always store, taking 0 or off when no number starts
// the text. "True" therefore turns a Flag on but an OnSwitch off.
enum class Kind { Text, Flag, Integer, LeadingNumber, OnSwitch };

// How a value is written when it is not written plainly (flags 1/0, numbers
// in decimal, texts unchanged).
enum class WriteAs { Plain, Absolute, MinusOne };

// kind and member must agree: Text with a string, Flag and OnSwitch with a bool, Integer and
// LeadingNumber with an int. A mismatch compiles but makes std::get throw when the key is read or
// written; the builder functions below prevent it through their parameter types.
struct KeyDesc {
    const char* key;
    Kind kind;
    // A pointer to member names no particular record, so one constant table serves whichever
    // Settings is passed in.
    std::variant<std::string Settings::*, bool Settings::*, int Settings::*> member;
    WriteAs writeAs = WriteAs::Plain;
    const char* legacy = nullptr;  // another name accepted on read, never written
    const char* lead = "";         // layout lines written before this key, CR LF included
};

KeyDesc text(const char* key, std::string Settings::*m, const char* lead = "") {
    return {key, Kind::Text, m, WriteAs::Plain, nullptr, lead};
}
KeyDesc flag(const char* key, bool Settings::*m, const char* lead = "",
             WriteAs w = WriteAs::Plain) {
    return {key, Kind::Flag, m, w, nullptr, lead};
}
KeyDesc integer(const char* key, int Settings::*m, const char* lead = "",
                WriteAs w = WriteAs::Plain) {
    return {key, Kind::Integer, m, w, nullptr, lead};
}
KeyDesc leading(const char* key, int Settings::*m) {
    return {key, Kind::LeadingNumber, m};
}
KeyDesc onSwitch(const char* key, bool Settings::*m, const char* legacy, const char* lead = "") {
    return {key, Kind::OnSwitch, m, WriteAs::Plain, legacy, lead};
}

#define CRLF "\r\n"

// In the order of the file; `lead` carries the file's empty lines and group
// comments.
const std::vector<KeyDesc>& keyTable() {
    using S = Settings;
    static const std::vector<KeyDesc> table = {
        integer("winrefinerot", &S::winrefinerot),
        integer("winrefinerol", &S::winrefinerol),
        integer("winrefinerw", &S::winrefinerw),
        integer("winrefinerh", &S::winrefinerh),
        text("savedir", &S::savedir),
        text("savedirs", &S::savedirs),
        leading("fileexistsdo", &S::fileexistsdo),
        leading("filenaming", &S::filenaming),
        flag("filenameredirect", &S::filenameredirect),

        text("user-agent", &S::user_agent, CRLF "// net engine" CRLF),
        leading("nettimeout", &S::nettimeout),
        leading("netProxyUse", &S::netProxyUse),
        text("netProxy", &S::netProxy),
        leading("netpagemax", &S::netpagemax),
        text("netcookiefile", &S::netcookiefile),
        flag("netnetrc", &S::netnetrc),
        leading("netspeedmax", &S::netspeedmax),
        leading("netparallel", &S::netparallel),
        leading("netperserver", &S::netperserver),

        flag("netsizeforce", &S::netsizeforce, CRLF "// download options" CRLF),
        flag("netsizenull", &S::netsizenull),
        leading("netsizemin", &S::netsizemin),
        leading("netsizemax", &S::netsizemax),
        flag("netmimetypeforce", &S::netmimetypeforce),
        text("netsizemimetype", &S::netsizemimetype),
        flag("netdownloadignoretext", &S::netdownloadignoretext),

        flag("scanlink", &S::scanlink, CRLF "// scan options" CRLF),
        flag("scanimg", &S::scanimg),
        flag("scanwildsrc", &S::scanwildsrc),
        flag("scantxthttp", &S::scantxthttp),

        onSwitch("ReRouteAutoClose", &S::ReRouteAutoClose, "ReRootAutoClose",
                 CRLF "// reroute options" CRLF),
        onSwitch("ReRouteAuto", &S::ReRouteAuto, "ReRootAuto"),
        text("ReRouteDefaultId", &S::ReRouteDefaultId),
        text("ReRoute_Aria2Rpc", &S::ReRoute_Aria2Rpc),
        text("ReRoute_Aria2Secret", &S::ReRoute_Aria2Secret),
        text("ReRoute_Aria2Dir", &S::ReRoute_Aria2Dir),

        onSwitch("confirmclose", &S::confirmclose, nullptr, CRLF),
        integer("Auto_BuildBase", &S::Auto_BuildBase),
        integer("Auto_Leech", &S::Auto_Leech, "", WriteAs::Absolute),
        flag("Auto_CBmonitor", &S::Auto_CBmonitor),
        flag("Auto_CBmonitor_GetChange", &S::Auto_CBmonitor_GetChange, "", WriteAs::MinusOne),
        integer("Auto_Close", &S::Auto_Close, "", WriteAs::Absolute),
        flag("onlynew", &S::onlynew),

        flag("Refiner_AutoShow", &S::Refiner_AutoShow, CRLF "// FilterDeck (Default) Options" CRLF),
        flag("Refiner_AutoApply", &S::Refiner_AutoApply),
        flag("Refiner_AutoHide", &S::Refiner_AutoHide),
        integer("Refiner_FrameSize", &S::Refiner_FrameSize),
        integer("Refiner_FrameChk", &S::Refiner_FrameChk),

        integer("Refiner_AAchk", &S::Refiner_AAchk, CRLF),
        text("Refiner_PSsuffix", &S::Refiner_PSsuffix),
        text("Refiner_PSprefix", &S::Refiner_PSprefix),
        integer("Refiner_PSprefixcut", &S::Refiner_PSprefixcut),
        integer("Refiner_PSinvert", &S::Refiner_PSinvert),
        text("Refiner_FRfind", &S::Refiner_FRfind),
        text("Refiner_FRreplace", &S::Refiner_FRreplace),
        integer("Refiner_FRmatchPos", &S::Refiner_FRmatchPos),
        integer("Refiner_FRmatchMode", &S::Refiner_FRmatchMode),
        flag("Refiner_FRmatchCase", &S::Refiner_FRmatchCase),
        flag("Refiner_FRmatchNot", &S::Refiner_FRmatchNot),
        integer("Refiner_OWval", &S::Refiner_OWval),
        text("Refiner_OWtext", &S::Refiner_OWtext),
        integer("Refiner_CUopts", &S::Refiner_CUopts),
        text("Refiner_FTentries", &S::Refiner_FTentries),
        integer("Refiner_FTopts", &S::Refiner_FTopts),

        integer("Scanner_Cache", &S::Scanner_Cache, CRLF "// Scanner Options" CRLF),
        flag("Scanner_ForeignRedirectScan", &S::Scanner_ForeignRedirectScan),
        flag("Scanner_ListTake", &S::Scanner_ListTake),
        integer("Scanner_LevelMode", &S::Scanner_LevelMode),
        integer("Scanner_LevelDepth", &S::Scanner_LevelDepth),
        flag("Scanner_LinkCollectAll", &S::Scanner_LinkCollectAll),
        text("Scanner_TextTypes", &S::Scanner_TextTypes),
        integer("Scanner_ReadMax", &S::Scanner_ReadMax),

        text("webserver", &S::webserver, "// Website Options" CRLF),
        text("weburlver", &S::weburlver),
        text("webhomepage", &S::webhomepage),

        flag("Tlb_DownloadDirectory", &S::Tlb_DownloadDirectory, CRLF "// Toolbar" CRLF),

        flag("netresume", &S::netresume, CRLF "// Resume" CRLF),
        leading("netretrymax", &S::netretrymax),
    };
    return table;
}

#undef CRLF

// Compares the whole key, case included. A legacy name leads to the same entry as the current one,
// so a value read under the old name is saved under the new.
const KeyDesc* findKey(std::string_view key) {
    for (const KeyDesc& d : keyTable())
        if (key == d.key || (d.legacy && key == d.legacy)) return &d;
    return nullptr;
}

void storeValue(Settings& s, const KeyDesc& d, std::string value) {
    switch (d.kind) {
        case Kind::Text:
            // Taken as it stands: an empty text replaces the default, and blanks right after the
            // "=" are kept.
            s.*std::get<std::string Settings::*>(d.member) = std::move(value);
            break;
        case Kind::Flag:
            // An invalid text keeps the current value.
            if (auto b = parseFlagValue(value)) s.*std::get<bool Settings::*>(d.member) = *b;
            break;
        case Kind::Integer:
            if (auto i = parseIntegerValue(value)) s.*std::get<int Settings::*>(d.member) = *i;
            break;
        case Kind::LeadingNumber:
            s.*std::get<int Settings::*>(d.member) = leadingNumber(value);
            break;
        case Kind::OnSwitch:
            // Rounded before the test, so "0.4" is off here, while a Flag would read it as on.
            s.*std::get<bool Settings::*>(d.member) = leadingNumber(value) != 0;
            break;
    }
}

std::string formatValue(const Settings& s, const KeyDesc& d) {
    switch (d.kind) {
        case Kind::Text:
            // One line whatever the value holds: a CR (a line end to the
            // reader) would let a value write further keys.
            return withoutControlChars(s.*std::get<std::string Settings::*>(d.member));
        case Kind::Flag:
        case Kind::OnSwitch: {
            bool on = s.*std::get<bool Settings::*>(d.member);
            if (!on) return "0";
            return d.writeAs == WriteAs::MinusOne ? "-1" : "1";
        }
        case Kind::Integer:
        case Kind::LeadingNumber: {
            long long v = s.*std::get<int Settings::*>(d.member);
            // -2147483648 has no absolute value in 32 bits; written as it is,
            // it still reads back as the value it was.
            if (d.writeAs == WriteAs::Absolute && v < 0 &&
                v > std::numeric_limits<std::int32_t>::min())
                v = -v;
            return std::to_string(v);
        }
    }
    return {};
}

void copyValue(Settings& to, const Settings& from, const KeyDesc& d) {
    std::visit([&to, &from](auto member) { to.*member = from.*member; }, d.member);
}

// Hands every entry of a settings file whose key is in the table to f, in
// file order.
template <class F>
void forEachEntry(std::string_view data, F&& f) {
    for (std::string_view raw : splitTextLines(data)) {
        std::string_view line = trimSpaces(raw);
        if (line.substr(0, 2) == "//") continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const KeyDesc* d = findKey(line.substr(0, eq));
        if (!d) continue;
        // A line holds no line end of any kind, so the value is the rest as it stands.
        f(*d, line.substr(eq + 1));
    }
}

}  // namespace

// ---- the store -------------------------------------------------------------

void SettingsStore::Settings_Defaults(const std::string& programFolder, const std::string& exeBase,
                                      const std::string& saveDir) {
    programFolder_ = programFolder;
    AddTrailingSlash(programFolder_);
    std::string e = toLower(exeBase);
    settingsFile_ = programFolder_ + e + ".ini";
    addressHistoryFile_ = programFolder_ + e + ".hst";
    folderHistoryFile_ = programFolder_ + e + ".dir.hst";

    values = Settings{};
    values.savedir = saveDir.empty() ? programFolder_ + "tmp" : saveDir;
    defaultSaveDir_ = values.savedir;
    AddTrailingSlash(defaultSaveDir_);
    Settings_Read(settingsFile_);
    AddTrailingSlash(values.savedir);
    asRead_ = values;
}

void SettingsStore::Settings_Read(const std::string& path) {
    std::optional<std::string> data = readFileBytes(path);
    if (!data || data->empty()) return;
    // What the settings file itself says is no change of this instance.
    const bool own = !path.empty() && path == settingsFile_;
    forEachEntry(*data, [this, own](const KeyDesc& d, std::string_view value) {
        storeValue(values, d, std::string(value));
        if (own) storeValue(asRead_, d, std::string(value));
        if (lookupReRouteRow && std::string_view(d.key) == "ReRouteDefaultId")
            values.ReRouteDefaultRow = lookupReRouteRow(values.ReRouteDefaultId);
    });
}

// Another instance (New Process, a second start) may have written the file
// since this one read it: only the keys this instance changed go over the
// file as it is now, so neither loses what the other stored.
bool SettingsStore::Settings_Write(const std::string& path) {
    if (!path.empty() && path != settingsFile_)
        return writePrivateFileAtomic(path, SettingsText(values));
    Settings merged = asRead_;
    if (std::optional<std::string> data = readFileBytes(settingsFile_)) {
        forEachEntry(*data, [&merged](const KeyDesc& d, std::string_view value) {
            storeValue(merged, d, std::string(value));
        });
    }
    // As a start reads it, so an unchanged folder stays as this instance has it.
    AddTrailingSlash(merged.savedir);
    std::vector<const KeyDesc*> changed;
    for (const KeyDesc& d : keyTable()) {
        // Compared as written: a change the file cannot show is none.
        if (formatValue(values, d) == formatValue(asRead_, d)) continue;
        copyValue(merged, values, d);
        changed.push_back(&d);
    }
    if (!writePrivateFileAtomic(settingsFile_, SettingsText(merged))) return false;
    for (const KeyDesc* d : changed) copyValue(asRead_, values, *d);
    return true;
}

// Built from the table alone, so comments and unknown keys of an earlier file are not carried
// over. The reader skips the header, the group comments and the empty lines again, as they start
// with "//" or hold no "=".
std::string SettingsText(const Settings& s) {
    std::string out =
        "// tarvik - the handy tool\r\n"
        "// ini-file - this file has been generated\r\n";
    for (const KeyDesc& d : keyTable()) {
        out += d.lead;
        out += d.key;
        out += '=';
        out += formatValue(s, d);
        out += "\r\n";
    }
    return out;
}

}  // namespace tv
