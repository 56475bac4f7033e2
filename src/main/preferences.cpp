// The preferences' tables and rules. Each page's table names every control
// that edits a setting once; the dialog's pages and the tests both drive them.
#include "main/preferences.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "core/host.h"
#include "core/strutil.h"
#include "tools/unitsparse.h"

namespace tv {

namespace {

using S = Settings;
using K = PrefKind;

constexpr const char* kOverflow = "Overflow";
constexpr const char* kTimeoutOverflow = "Overflow in NetEngine Timeout";

const PrefField kDownload[] = {
    {"chkCfgNetSizeForce", K::Tick, &S::netsizeforce},
    {"chkCfgNetSizeNull", K::Tick, &S::netsizenull},
    {"txtCfgNetSizeMin", K::Size, &S::netsizemin, 0, kOverflow},
    {"txtCfgNetSizeMax", K::Size, &S::netsizemax, 0, kOverflow},
    {"chkCfgNetMimeTypeForce", K::Tick, &S::netmimetypeforce},
    {"txtCfgNetMimeType", K::Text, &S::netsizemimetype, 0, "Control character in Mimetype"},
    {"chkcfgNetDownloadIgnoreText", K::Tick, &S::netdownloadignoretext},
    {"txtCfgNetSpeedMax", K::Size, &S::netspeedmax, 0, kOverflow},
    {"txtCfgNetParallel", K::Count, &S::netparallel},
    {"txtCfgNetPerServer", K::Count, &S::netperserver},
};

const PrefField kNetEngine[] = {
    {"txtCfgBrowser", K::Text, &S::user_agent, 0, "Control character in User Agent"},
    {"txtCfgNetTimeout", K::Time, &S::nettimeout, 0, kTimeoutOverflow},
    {"optCfgNetProxyUse", K::Option, &S::netProxyUse},
    {"txtCfgNetProxy", K::Text, &S::netProxy, 0, "Control character in Proxy"},
    {"chkCfgNetResume", K::Tick, &S::netresume},
    {"txtCfgNetRetryMax", K::Delay, &S::netretrymax},
    {"txtCfgNetPageMax", K::Size, &S::netpagemax, 0, kOverflow},
    {"txtCfgNetCookieFile", K::Text, &S::netcookiefile, 0, "Control character in Cookies file"},
    {"chkCfgNetNetrc", K::Tick, &S::netnetrc},
};

const PrefField kSettingsPage[] = {
    {"chkCfgScanLink", K::Tick, &S::scanlink},
    {"chkCfgScanImg", K::Tick, &S::scanimg},
    {"chkCfgScanWildSrc", K::Tick, &S::scanwildsrc},
    {"chkCfgScanTxtHttp", K::Tick, &S::scantxthttp},
    {"optCfgFilenaming", K::Option, &S::filenaming},
    {"chkConfirmClose", K::Tick, &S::confirmclose},
};

const PrefField kAutomation[] = {
    {"chkCfgRefiner_AutoShow", K::Tick, &S::Refiner_AutoShow},
    {"chkCfgRefiner_AutoHide", K::Tick, &S::Refiner_AutoHide},
    {"chkCfgRefiner_AutoApply", K::Tick, &S::Refiner_AutoApply},
    {"chkCfgAuto_Leech", K::Tick, &S::Auto_Leech},
    {"chkCfgAuto_Close(0)", K::Bit, &S::Auto_Close, 1},
    {"chkCfgAuto_Close(1)", K::Bit, &S::Auto_Close, 2},
    {"optCfgAuto_BuildBase", K::Option, &S::Auto_BuildBase},
    {"chkCfgAuto_CBmonitor", K::Tick, &S::Auto_CBmonitor},
    {"chkCfgAuto_CBmonitor_GetChange", K::Tick, &S::Auto_CBmonitor_GetChange},
};

const PrefField kDir[] = {
    {"cFavDir", K::Text, &S::savedir, 0, "Control character in Download Directory"},
};

const PrefField kReRoute[] = {
    {"chkReRootAutoClose", K::Tick, &S::ReRouteAutoClose},
    {"chkReRootAuto", K::Tick, &S::ReRouteAuto},
    {"txtReRouteAria2Rpc", K::Text, &S::ReRoute_Aria2Rpc, 0, "Control character in aria2 Address"},
    {"txtReRouteAria2Secret", K::Text, &S::ReRoute_Aria2Secret, 0,
     "Control character in aria2 Secret"},
    {"txtReRouteAria2Dir", K::Text, &S::ReRoute_Aria2Dir, 0, "Control character in aria2 Folder"},
};

const PrefField kScanner[] = {
    {"txtCfgScanner_Cache", K::Count, &S::Scanner_Cache},
    {"chkCfgScanner_ListTake", K::Tick, &S::Scanner_ListTake},
    {"chkCfgScanner_LinkCollectAll", K::Tick, &S::Scanner_LinkCollectAll},
    {"optCfgScanner_LevelMode", K::Option, &S::Scanner_LevelMode},
    {"txtCfgScanner_LevelDepth", K::Count, &S::Scanner_LevelDepth},
    {"chkCfgScanner_ForeignRedirectScan", K::Tick, &S::Scanner_ForeignRedirectScan},
    {"txtCfgScanner_ReadMax", K::Size, &S::Scanner_ReadMax, 0, kOverflow},
};

int intOf(const PrefField& f, const Settings& s) {
    if (auto m = std::get_if<int S::*>(&f.member)) return s.**m;
    if (auto m = std::get_if<bool S::*>(&f.member)) return s.**m ? 1 : 0;
    return 0;
}

void setInt(const PrefField& f, Settings& s, int v) {
    if (auto m = std::get_if<int S::*>(&f.member)) s.** m = v;
    if (auto m = std::get_if<bool S::*>(&f.member)) s.** m = v != 0;
}

}  // namespace

const char* PrefPageCaption(PrefPage page) {
    static const char* const captions[] = {"About",      "Download", "Net Engine", "Settings",
                                           "Automation", "Dir",      "Re-Route",   "Scanner"};
    int i = static_cast<int>(page) - 1;
    return i >= 0 && i < kPrefPageCount ? captions[i] : "";
}

std::span<const PrefField> PrefPageFields(PrefPage page) {
    switch (page) {
        case PrefPage::Download:
            return kDownload;
        case PrefPage::NetEngine:
            return kNetEngine;
        case PrefPage::Settings:
            return kSettingsPage;
        case PrefPage::Automation:
            return kAutomation;
        case PrefPage::Dir:
            return kDir;
        case PrefPage::ReRoute:
            return kReRoute;
        case PrefPage::Scanner:
            return kScanner;
        case PrefPage::About:
            break;
    }
    return {};
}

const PrefField* FindPrefField(PrefPage page, std::string_view control) {
    for (const PrefField& f : PrefPageFields(page))
        if (control == f.control) return &f;
    return nullptr;
}

PrefValue PrefFill(const PrefField& f, const Settings& s) {
    PrefValue v;
    switch (f.kind) {
        case K::Tick:
            v.tick = intOf(f, s) != 0;
            break;
        case K::Bit:
            v.tick = (intOf(f, s) & f.bit) != 0;
            break;
        case K::Option:
            v.index = intOf(f, s);
            break;
        case K::Text:
            if (auto m = std::get_if<std::string S::*>(&f.member)) v.text = s.**m;
            break;
        case K::Size:
        case K::Time:
        case K::Count:
        case K::Delay:
            v.text = std::to_string(intOf(f, s));
            break;
    }
    return v;
}

std::optional<std::string> PrefStore(const PrefField& f, const PrefValue& v, Settings& s) {
    switch (f.kind) {
        case K::Tick:
            setInt(f, s, v.tick ? 1 : 0);
            break;
        case K::Bit:
            setInt(f, s, v.tick ? (intOf(f, s) | f.bit) : (intOf(f, s) & ~f.bit));
            break;
        case K::Option:
            setInt(f, s, v.index);
            break;
        case K::Text:
            // A setting is one line of the settings file: a pasted CR or LF
            // is refused like a number that does not fit, the old text kept.
            if (hasControlChars(v.text)) return std::string(f.overflow ? f.overflow : kOverflow);
            if (auto m = std::get_if<std::string S::*>(&f.member)) s.** m = v.text;
            break;
        case K::Size:
        case K::Time: {
            std::string n =
                UnitsParse(v.text, f.kind == K::Size ? UnitsMode::Size : UnitsMode::Time);
            std::optional<int> i = n.empty() ? std::optional<int>(0) : parseIntegerValue(n);
            if (!i) return std::string(f.overflow ? f.overflow : kOverflow);
            setInt(f, s, *i);
            break;
        }
        case K::Count:
            setInt(f, s, std::max(1, leadingNumber(v.text)));
            break;
        case K::Delay:
            setInt(f, s, std::max(0, leadingNumber(v.text)));
            break;
    }
    return std::nullopt;
}

bool PrefLinksForced(bool images, bool wildSrc, bool wildHttp) {
    return !images && !wildSrc && !wildHttp;
}

// ---- favourites -------------------------------------------------------------

void PrefFavorites::Fill(const std::string& savedirs) {
    std::size_t start = 0;
    while (start <= savedirs.size()) {
        std::size_t comma = savedirs.find(',', start);
        if (comma == std::string::npos) comma = savedirs.size();
        std::string entry(trimSpaces(std::string_view(savedirs).substr(start, comma - start)));
        start = comma + 1;
        if (entry.empty()) continue;
        bool listed = false;
        for (const std::string& e : entries_) listed = listed || iequals(e, entry);
        if (!listed) entries_.push_back(entry);
    }
}

bool PrefFavorites::Add(const std::string& folder, Host& host) {
    const std::string dir = WithTrailingSlash(folder);
    for (const std::string& e : entries_)
        if (iequals(e, dir)) return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        MsgBox box{"Direcotry\r\n" + dir + "\r\ndoes not exists. Do you want to create it ?",
                   "tarvik", MsgButtons::YesNo, MsgIcon::Question};
        if (host.message(box) != MsgResult::Yes) return false;
        std::filesystem::create_directories(dir, ec);
    }
    entries_.push_back(dir);
    return true;
}

void PrefFavorites::Delete(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size()))
        entries_.erase(entries_.begin() + index);
}

std::string PrefFavorites::Text() const {
    std::string out;
    for (const std::string& e : entries_) {
        if (!out.empty()) out += ',';
        out += e;
    }
    return out;
}

// ---- the button bar ---------------------------------------------------------

void Preferences::load() {
    netChanged_ = false;
    if (form_) form_->Fill();
}

void Preferences::store() {
    if (form_) form_->Store();
    store_.changed.notify(store_.values);
    env_.zmDir_Build();
    env_.zmRlist_Build();
}

bool Preferences::press(PrefButton button) {
    bool closes = false;
    switch (button) {
        case PrefButton::Ok:
            store();
            if (form_) form_->Fill();
            if (netChanged_) env_.TarvikNetReInit();
            store_.Settings_Write();
            closes = true;
            break;
        case PrefButton::Cancel:
            closes = true;
            break;
        case PrefButton::Apply:
            store();
            if (form_) form_->Fill();
            break;
        case PrefButton::Reset:
            if (form_) form_->Fill();
            break;
    }
    env_.Interface_Set();
    return closes;
}

void Preferences::agentEdited(const std::string& text) {
    if (text != settings().user_agent) netChanged_ = true;
}

void Preferences::proxyEdited(const std::string& text) {
    if (text != settings().netProxy) netChanged_ = true;
}

void Preferences::proxyOptionChosen(int index) {
    if (index != settings().netProxyUse) netChanged_ = true;
}

}  // namespace tv
