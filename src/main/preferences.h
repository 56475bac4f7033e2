// The preferences without their window: which setting each page control
// edits and how (one table per page), the value a control holds, filling a
// control from its setting and storing it back (the units parser, the
// overflow messages, the lower bounds), the parse-option rule, the folder
// favourites, and the button bar's sequence with what it asks the main
// window to rebuild. The dialog only binds widgets to these.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/settings.h"

namespace tv {

class Host;

// The pages in the order of their list entries (the entry numbers).
enum class PrefPage : int {
    About = 1,
    Download = 2,
    NetEngine = 3,
    Settings = 4,
    Automation = 5,
    Dir = 6,
    ReRoute = 7,
    Scanner = 8,
};
inline constexpr int kPrefPageCount = 8;
// The caption of a page's entry.
const char* PrefPageCaption(PrefPage page);

enum class PrefKind {
    Tick,    // on/off; an int setting stores 1/0
    Bit,     // one bit of an int setting
    Option,  // the index of the chosen option button
    Text,    // the box's text as it stands
    Size,    // units parser, bytes; an overflow keeps the old value
    Time,    // units parser, milliseconds; the same
    Count,   // the number at the start of the box, at least 1
    Delay,   // seconds: the number at the start of the box, at least 0
};

using PrefMember = std::variant<bool Settings::*, int Settings::*, std::string Settings::*>;

struct PrefField {
    const char* control;  // the control's name
    PrefKind kind;
    PrefMember member;
    int bit = 0;  // Bit: the bit's value
    // Size, Time: the message when it does not fit; Text: when it holds a
    // control character.
    const char* overflow = nullptr;
};

// What a control holds: a tick, an option index or a text.
struct PrefValue {
    bool tick = false;
    int index = 0;
    std::string text;
    bool operator==(const PrefValue&) const = default;
};

// The fields of one page (About has none; the Dir list and the Re-Route
// list are the pages' own).
std::span<const PrefField> PrefPageFields(PrefPage page);
const PrefField* FindPrefField(PrefPage page, std::string_view control);

PrefValue PrefFill(const PrefField& field, const Settings& s);
// Stores a value; when it does not fit, the setting is kept and the message
// to show comes back.
std::optional<std::string> PrefStore(const PrefField& field, const PrefValue& value, Settings& s);

// The parse-option rule: with none of Images, Wild 'src=' and Wild http://
// ticked, Links is ticked and may not be unticked. True when Links is forced.
bool PrefLinksForced(bool images, bool wildSrc, bool wildHttp);

// The Dir page's folder favourites.
class PrefFavorites {
  public:
    // Adds the entries of savedirs (split at ","), trimmed, skipping empty
    // ones and ones already listed (ignoring case). The list is not emptied,
    // so a folder added but not stored stays after Reset.
    void Fill(const std::string& savedirs);
    // Adds the folder (with a trailing "/") unless it is listed; a folder
    // that does not exist is created, with its parents, after the user
    // agrees. False when nothing was added.
    bool Add(const std::string& folder, Host& host);
    void Delete(int index);
    const std::vector<std::string>& entries() const { return entries_; }
    std::string Text() const;  // joined with ","

  private:
    std::vector<std::string> entries_;
};

// The main window as the preferences reach it.
class PreferencesEnv {
  public:
    virtual ~PreferencesEnv() = default;
    virtual void zmDir_Build() {}
    virtual void zmRlist_Build() {}
    virtual void TarvikNetReInit() {}
    virtual void Interface_Set() {}
};

// The dialog's controls as a whole.
class PreferencesForm {
  public:
    virtual ~PreferencesForm() = default;
    virtual void Fill() = 0;
    // Stores every page; the overflow messages go to the host.
    virtual void Store() = 0;
};

enum class PrefButton : int { Ok = 0, Cancel = 1, Apply = 2, Reset = 3 };

// The button bar and the net-settings flag.
class Preferences {
  public:
    Preferences(SettingsStore& store, Host& host, PreferencesEnv& env)
        : store_(store), host_(host), env_(env) {}

    SettingsStore& settingsStore() { return store_; }
    Settings& settings() { return store_.values; }
    Host& host() { return host_; }
    void setForm(PreferencesForm* form) { form_ = form; }
    PreferencesForm* form() const { return form_; }

    // Loads the dialog: fills it, the net settings unchanged.
    void load();
    // Runs a button; true when the dialog closes.
    bool press(PrefButton button);
    // Store, the settings-changed notice to whoever shows a setting, then
    // what the main window rebuilds (the folder menu, the Re-Route menu).
    void store();

    // An edit of the agent or proxy box, or a choice of proxy option.
    void agentEdited(const std::string& text);
    void proxyEdited(const std::string& text);
    void proxyOptionChosen(int index);
    bool netChanged() const { return netChanged_; }

  private:
    SettingsStore& store_;
    Host& host_;
    PreferencesEnv& env_;
    PreferencesForm* form_ = nullptr;
    bool netChanged_ = false;
};

}  // namespace tv
