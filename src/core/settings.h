// The program-wide settings record, its defaults, and the INI-style file it is
// read from at start and written back to at fixed moments: the keys this
// instance changed, over the file as it is then.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settingsnotice.h"

namespace tv {

// Defaults of the two long texts.
extern const char* const kDefaultFileTypes;
extern const char* const kDefaultTextTypes;
// The default agent: this desktop and this program with its version.
extern const char* const kDefaultUserAgent;

// One member per key of the settings file; a member is named like its key
// ("user-agent" is user_agent). A default-constructed record holds every
// default except savedir, which depends on the program folder
// (Settings_Defaults sets it).
struct Settings {
    int winrefinerot = 0;
    int winrefinerol = 0;
    int winrefinerw = 0;
    int winrefinerh = 0;
    std::string savedir;
    std::string savedirs;
    int fileexistsdo = 0;  // 0 ask, 1 overwrite, 2 skip, 3 overwrite smaller, 4 keep both
    int filenaming = 1;
    bool filenameredirect = false;

    std::string user_agent = kDefaultUserAgent;
    int nettimeout = 30000;
    int netProxyUse = 0;
    std::string netProxy;
    // The longest page a read into memory takes (Get, the version check), in
    // bytes; a longer one is an error.
    int netpagemax = 256 << 20;
    // A cookies file in the Netscape format, read (never written) at the
    // start of each net session; none when empty.
    std::string netcookiefile;
    // ~/.netrc gives user and password to the hosts it names.
    bool netnetrc = true;
    int netspeedmax = 0;  // bytes per second for a whole run; 0: no limit
    // Downloads at once (1 to 32; 1 is one after the other), and at most
    // this many of them to one host.
    int netparallel = 1;
    int netperserver = 2;

    bool netsizeforce = false;
    bool netsizenull = false;
    int netsizemin = 0;
    int netsizemax = 0;
    bool netmimetypeforce = false;
    std::string netsizemimetype;
    bool netdownloadignoretext = false;
    // A stopped or failed download keeps its bytes and continues later.
    bool netresume = true;
    // A 429 or 503 asking to come back within this many seconds is given
    // that time and one more try; 0: never.
    int netretrymax = 120;

    bool scanlink = true;
    bool scanimg = false;
    bool scanwildsrc = false;
    bool scantxthttp = false;

    bool ReRouteAutoClose = false;
    bool ReRouteAuto = false;
    std::string ReRouteDefaultId;
    int ReRouteDefaultRow = -1;  // row of ReRouteDefaultId in the Re-Route table, looked up on read
    // The aria2 target: its JSON-RPC address and the secret of its
    // --rpc-secret (sent as the token, never shown or logged).
    std::string ReRoute_Aria2Rpc = "http://127.0.0.1:6800/jsonrpc";
    std::string ReRoute_Aria2Secret;
    // The folder aria2 saves into, a path on aria2's machine; empty: aria2's
    // own --dir (tarvik's download folder may not exist where aria2 runs).
    std::string ReRoute_Aria2Dir;

    bool confirmclose = true;
    // Everytime (2): a Get builds the BASE from its own page, so relative
    // links resolve against the page they came from, as in a browser.
    int Auto_BuildBase = 2;
    int Auto_Leech = 0;
    bool Auto_CBmonitor = false;
    bool Auto_CBmonitor_GetChange = false;
    int Auto_Close = 0;
    // A Get keeps only the links that its page's earlier Get did not find.
    bool onlynew = false;

    bool Refiner_AutoShow = true;
    bool Refiner_AutoApply = false;
    bool Refiner_AutoHide = false;
    int Refiner_FrameSize = 0;
    int Refiner_FrameChk = 7;
    int Refiner_AAchk = 0;
    std::string Refiner_PSsuffix;
    std::string Refiner_PSprefix;
    int Refiner_PSprefixcut = 0;
    int Refiner_PSinvert = 0;
    std::string Refiner_FRfind;
    std::string Refiner_FRreplace;
    int Refiner_FRmatchPos = 0;
    int Refiner_FRmatchMode = 0;
    bool Refiner_FRmatchCase = false;
    bool Refiner_FRmatchNot = false;
    int Refiner_OWval = 0;
    std::string Refiner_OWtext;
    int Refiner_CUopts = 0;
    std::string Refiner_FTentries = kDefaultFileTypes;
    int Refiner_FTopts = 1;

    int Scanner_Cache = 200;
    bool Scanner_ForeignRedirectScan = false;
    bool Scanner_ListTake = true;
    int Scanner_LevelMode = 0;
    int Scanner_LevelDepth = 0;
    bool Scanner_LinkCollectAll = true;
    std::string Scanner_TextTypes = kDefaultTextTypes;
    int Scanner_ReadMax = 250000;  // bytes of a page the crawl reads; 0 or less: all

    std::string webserver = "www.tarvik.example/";
    std::string weburlver = "files/ver.php";
    std::string webhomepage = "http://www.tarvik.example/";

    bool Tlb_DownloadDirectory = false;

    // The parse mode set built from the four scan keys: 1 Links, 2 Images,
    // 4 Wild 'src=', 8 Wild http://.
    int parseModes() const;
    void setParseModes(int modes);

    bool operator==(const Settings&) const = default;
};

// The record together with the paths it is read from and written to.
class SettingsStore {
  public:
    Settings values;
    // "These settings changed", sent after the preferences stored.
    SettingsNotice changed;

    // programFolder: the program folder (a trailing "/" is added when missing);
    // exeBase: the executable's base name, lower-cased here; saveDir: the
    // default of savedir when it is not the program folder's "tmp/" (see
    // defaultDownloadFolder), empty for that.
    void Settings_Defaults(const std::string& programFolder, const std::string& exeBase,
                           const std::string& saveDir = {});
    // Reading the settings file itself also makes what it holds the values
    // this instance has not changed.
    void Settings_Read(const std::string& path);
    // Writes the settings file (an empty path) as it is now, with the keys
    // whose values differ from those read or last written by this store put
    // over it, so a second instance's stored changes stay; another path gets
    // the whole record. The file is written beside the target and renamed
    // over it. False when it failed.
    bool Settings_Write(const std::string& path = {});

    const std::string& settingsFile() const { return settingsFile_; }
    const std::string& addressHistoryFile() const { return addressHistoryFile_; }
    const std::string& folderHistoryFile() const { return folderHistoryFile_; }
    const std::string& programFolder() const { return programFolder_; }
    // savedir before the file was read, with its trailing "/": what the
    // "Default" download folder stands for.
    const std::string& defaultSaveDir() const { return defaultSaveDir_; }

    // Looks up a Re-Route target row by identifier (-1 when unknown); set by
    // whoever owns the Re-Route table.
    std::function<int(const std::string&)> lookupReRouteRow;

  private:
    std::string programFolder_, settingsFile_, addressHistoryFile_, folderHistoryFile_;
    std::string defaultSaveDir_;
    // The values as read from the settings file, or as last written to it.
    Settings asRead_;
};

// The text that Settings_Write produces for a record.
std::string SettingsText(const Settings& s);

// Value conversions of the settings file, also for whoever edits the same
// values as text. A number is an optional sign, digits with an optional
// fraction (at least one digit in all) and an optional exponent.
// The whole text (after leading spaces) must be a number that rounds, halves
// to even, into 32 bits; nullopt otherwise.
std::optional<int> parseIntegerValue(std::string_view v);
// A number (non-zero is on) or True/False in any letter case, after leading
// spaces; nullopt otherwise.
std::optional<bool> parseFlagValue(std::string_view v);
// The longest number at the start of v after leading spaces, rounded halves to
// even and clamped to 32 bits; 0 when v begins with no number.
int leadingNumber(std::string_view v);

}  // namespace tv
