// The filter pad (FilterDeck) without its window: the document of groups and
// filters in a grouped list model, the reset copy of the link list, adding
// and deleting entries, applying the active filters to the main window's link
// list (DoApply, ApplyFilter) with the Stop question, what the last Apply
// removed and changed (explanation.h), Reset, and saving and reading the
// default pad file. The pad reaches the main window through
// FilterPadEnv, declared here, and its status bar through FilterPadProgress,
// the core's ProgressSink; the main window's controller and tarvik-grab
// implement them.
//
// Binding a window (frmRefineNew): observe list() (see glistmodel.h) for the
// rows and each FilterGen (filtergen.h) for its editor panel; the buttons call
// AddGroup, AddFilter (with a name of FilterNames()), DeleteSelected, Save,
// Read, and the main window's commands 3000 to 3002 reach TvCommands_FC. Load
// when the window opens, Unload when it closes; both the pad object and its
// counters live as long as the program. Save and Unload return the text of a
// failed write for the window to show; the pad's questions and the reading
// errors go through the Host.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/glistmodel.h"
#include "core/progress.h"
#include "core/state.h"
#include "filter/explanation.h"
#include "filter/filtergen.h"

namespace tv {

class Host;
class LinkList;
struct Settings;

// The numbers of TvCommands_FC (the main window passes its 3000 to 3002 on).
enum PadCommand : int { kPadApply = 3000, kPadReset = 3001, kPadStop = 3002 };

// What the pad needs from the main window.
class FilterPadEnv {
  public:
    virtual ~FilterPadEnv() = default;
    virtual int State() const = 0;
    virtual void setState(int state) = 0;
    // The link list the filters run over. It must not change while they run
    // (the State says so to everyone else).
    virtual LinkList& links() = 0;
    // Hides the link list's view while filters run; it is shown once at the end.
    virtual void setLinksVisible(bool visible) { (void)visible; }
    // Title of the pad's messages that are not its own window's questions.
    virtual std::string messageTitle() const { return "tarvik - the handy tool"; }
};

// The main window's status bar, as the pad drives it.
using FilterPadProgress = ProgressSink;

class FilterPad {
  public:
    static constexpr const char* kCaption = "FilterDeck";

    // `defaultFile` is "default.fdk" in the program folder; empty: the pad
    // has none (tarvik-grab), so Load reads nothing and Save writes nothing.
    FilterPad(Host& host, const Settings& settings, FilterPadEnv& env, FilterPadProgress& progress,
              std::string defaultFile);
    ~FilterPad();
    FilterPad(const FilterPad&) = delete;
    FilterPad& operator=(const FilterPad&) = delete;

    GlistModel& list() { return list_; }
    const GlistModel& list() const { return list_; }
    Host& host() { return host_; }
    FilterPadEnv& env() { return env_; }
    const std::string& defaultFile() const { return defaultFile_; }

    // The window's lifetime: Load reads the default file; Unload saves it
    // (returning the text of a failed write, empty on success) and empties
    // the document, unless filters are running. DoApply and TvCommands_FC load the pad when needed.
    bool FilterDeckLoaded() const { return loaded_; }
    void Load();
    std::string Unload();

    // "&Group": "Group " + the next group number, after the selected entry.
    int AddGroup();
    // A filter of the type, captioned with the type's name, after the selected
    // entry; the groups above it are expanded. 0 when it could not be made
    // (the message was shown).
    int AddFilter(std::string_view type);
    // "&Del": asks, then removes the selected entry and its children. True
    // when something was removed.
    bool DeleteSelected();
    void RemoveEntry(int i);
    void ClearFilterDeck();

    // A new filter component named "Filter" + the next filter number, of the
    // type; the two failure messages when it cannot be made (then null).
    std::unique_ptr<FilterGen> createFilter(std::string_view type);
    // Makes the filter objects; tests replace it to make creation fail.
    std::function<std::unique_ptr<FilterGen>(const std::string& name)> makeFilter;

    // Runs every active filter (checked state 1) in display order over the
    // link list, in State 8; the Stop question ends the walk.
    void DoApply();
    // One filter over the whole list: each row is tested once, top to bottom.
    void ApplyFilter(int i);
    // Puts the reset copy back into the link list; the explanation goes.
    void Reset();
    void TvCommands_FC(int n);
    bool stopRequested() const { return stop_; }
    // While DoApply runs, the running filters' document stays as it is: adding,
    // deleting, Read, Reset and Unload do nothing (Unload leaves the pad
    // loaded, as a refused close does).
    bool applying() const { return applying_; }

    // What the last DoApply removed and changed ("Why?"), recorded while it
    // runs unless switched off; an Apply or Reset drops it first.
    const ApplyExplanation& explanation() const { return explanation_; }
    std::vector<ExplainedRow> explainedRows() const { return explanation_.rows(env_.links()); }
    void setExplaining(bool on) { explaining_ = on; }

    // SetResetList: the link list as it is becomes the reset copy; State 2
    // when it holds rows.
    void SetResetList();
    std::vector<std::string> resetCopy() const;

    // Writes the document to the default file (replacing it at once, never
    // half-written). Empty on success, else a text with the path and the
    // system's reason.
    std::string Save();
    // Reads the default file when it exists and is not empty.
    void Read();
    // Reads another pad file the same way (one the user opened from the file
    // manager); the document is saved to the default file as ever.
    void ReadFile(const std::string& path);

    int filterCounter() const { return filterCounter_; }
    int groupCounter() const { return groupCounter_; }

  private:
    FilterGen* filterAt(int i) const;
    bool isActiveFilter(int i) const;
    // Empties a container of texts, from the back, yielding now and then.
    template <class Texts>
    void freeYielding(Texts& texts);
    void dropExplanation();

    Host& host_;
    const Settings& settings_;
    FilterPadEnv& env_;
    FilterPadProgress& progress_;
    std::string defaultFile_;
    GlistModel list_;
    // The reset copy's rows end to end in one text, each row's end after it:
    // a million rows copy into one block many times faster than into a
    // string each, and the block is freed at once.
    std::string resetText_;
    std::vector<std::size_t> resetEnds_;
    bool loaded_ = false;
    bool applying_ = false;
    bool stop_ = false;
    bool explaining_ = true;
    bool recording_ = false;  // DoApply records into explanation_
    ApplyExplanation explanation_;
    int filterCounter_ = 0;
    int groupCounter_ = 0;
};

}  // namespace tv
