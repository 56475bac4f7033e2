// frmMain's menus: every menu and item written once in a table (name,
// caption, key, what it does, when it is enabled or checked), one loop that
// builds them, one that applies their rules when a menu opens, and the lists
// that the controllers fill (favourites, the Re-Route menu).
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "download/ui/frmpreview.h"
#include "main/ui/frmmain.h"
#include "net/ui/internetsettings.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

using ListRule = bool MainController::ListMenuEnables::*;
using FileRule = bool MainController::FileMenuEnables::*;
// What an item does and what it tests, given the row's argument (the index
// of an item within its group).
using Act = void (*)(frmMain& window, MainController& c, int arg);
using Test = bool (*)(MainController& c, int arg);

// Builds the window's menus from one constant table and keeps their enabled, checked and visible
// states current. buildMenus walks the table once, so a menu's row has to stand before the rows
// that name it as parent, and files what it makes by object name in menus_ and items_. Opening a
// menu runs prepareMenu, which asks the controller for the states; prepareForKey runs the same
// rules before a shortcut is matched. The favourites and the Re-Route items come from lists of the
// controller instead, and their rebuilds keep items_ in step.
enum class Kind { Menu, Item, Separator };

// Single bits, so a row can join several: kInBar | kPrepares is 1 + 2 = 3. The enum is unscoped
// because the joined value is a plain unsigned, as MenuRow::flags stores it.
enum Flag : unsigned {
    kInBar = 1u << 0,     // a menu of the menu bar
    kPrepares = 1u << 1,  // a menu that applies its items' rules when it opens
    kCheckable = 1u << 2,
    kTrayHidden = 1u << 3,      // hidden while the window is in the tray
    kUnavailable = 1u << 4,     // its window is not built: disabled whatever its rule says
    kShownIfEnabled = 1u << 5,  // hidden while its rule disables it
};

// When an item is enabled: a field of one of the controller's enables
// structs, a test, always or never. Rules run when the nearest menu above
// the item that prepares opens.
struct Rule {
    // Tells which of the pointers below is set. None is not the same as Always: with None
    // prepareMenu leaves the action's enabled state as it is, with Always it switches the action
    // on at each opening.
    enum class From { None, ListMenu, FileMenu, Probe, Always, Never } from = From::None;
    ListRule list = nullptr;
    FileRule file = nullptr;
    Test test = nullptr;
};
// Keeps only which field to read. The value comes from the enables struct that prepareMenu fetches
// when the menu opens, so a row holds no state of its own.
constexpr Rule onList(ListRule r) {
    return {Rule::From::ListMenu, r, nullptr, nullptr};
}
constexpr Rule onFile(FileRule r) {
    return {Rule::From::FileMenu, nullptr, r, nullptr};
}
// The test gets the row's argument as well, so items of one group can share a test and differ by
// their number.
constexpr Rule when(Test t) {
    return {Rule::From::Probe, nullptr, nullptr, t};
}
constexpr Rule kAlways{Rule::From::Always};
constexpr Rule kNever{Rule::From::Never};

// Turns a member of the controller into a plain function with the signature of Act, one instance
// for each member, so that the table can hold it as a constant pointer. For example
// calls<&M::setFilenaming>(2) stores this function with arg 2, and a click runs
// c.setFilenaming(2).
template <auto Member>
void callMember(frmMain&, MainController& c, int arg) {
    // A member that takes no argument is called without the row's number. A member whose parameter
    // an int does not convert to, such as a scoped enum, also lands in the second branch and does
    // not compile there, so members used in the table take an int or nothing.
    if constexpr (std::is_invocable_v<decltype(Member), MainController&, int>) {
        (c.*Member)(arg);
    } else {
        (c.*Member)();
    }
}

// One line of the table. The methods below each return a changed copy, which lets a row be written
// as a chain and still be a compile-time constant. A later call replaces what an earlier one set,
// except for flags, which add up.
struct MenuRow {
    Kind kind;
    const char* parent;  // the menu it is in; null for a menu of its own
    const char* name;    // the object name; null for an unnamed separator
    const char* caption = "";
    QKeyCombination key = Qt::Key_unknown;  // its shortcut
    // Shown behind the caption only; the window's key table acts on it.
    const char* keyText = nullptr;
    // Goes before act: buildMenus connects act only when a row has no command.
    std::optional<Cmd> command = std::nullopt;
    Act act = nullptr;
    // Reaches both act and checked, so for a group of choices it has to be the number that the
    // controller compares with its setting.
    int arg = 0;
    unsigned flags = 0;
    Rule enabled = {};
    Test checked = nullptr;
    // Needed for a rule on a sub-menu: prepareMenu looks the entry up in items_ by this name, and
    // passes over a menu row without one. "zmLIcp(5)", for instance, is the entry that opens
    // "zmLIcpP".
    const char* entryName = nullptr;  // a sub-menu's entry in its parent, as an item

    constexpr MenuRow keys(QKeyCombination k) const {
        MenuRow r = *this;
        r.key = k;
        return r;
    }
    constexpr MenuRow shows(const char* text) const {
        MenuRow r = *this;
        r.keyText = text;
        return r;
    }
    constexpr MenuRow runs(Cmd c) const {
        MenuRow r = *this;
        r.command = c;
        return r;
    }
    constexpr MenuRow does(Act a, int argument = 0) const {
        MenuRow r = *this;
        r.act = a;
        r.arg = argument;
        return r;
    }
    // The argument is a number or one of the controller's named item enums.
    template <auto Member, typename Arg = int>
    constexpr MenuRow calls(Arg argument = 0) const {
        // The cast lets scoped enums such as ListMenuItem share the one int field; the member gets
        // the enum's number.
        return does(&callMember<Member>, static_cast<int>(argument));
    }
    // Adds to the flags already set, so the order of with and checkedBy in a chain does not
    // matter.
    constexpr MenuRow with(unsigned f) const {
        MenuRow r = *this;
        r.flags |= f;
        return r;
    }
    constexpr MenuRow enabledBy(Rule rule) const {
        MenuRow r = *this;
        r.enabled = rule;
        return r;
    }
    // Sets kCheckable too, since an action that is not checkable shows no mark whatever setChecked
    // is told.
    constexpr MenuRow checkedBy(Test t) const {
        MenuRow r = with(kCheckable);
        r.checked = t;
        return r;
    }
    constexpr MenuRow entry(const char* n) const {
        MenuRow r = *this;
        r.entryName = n;
        return r;
    }
};

// Inside frmMain's methods the members menu and item hide this function and the next one, so there
// the same names are lookups by object name.
constexpr MenuRow menu(const char* parent, const char* name, const char* caption) {
    return {Kind::Menu, parent, name, caption};
}
constexpr MenuRow item(const char* parent, const char* name, const char* caption) {
    return {Kind::Item, parent, name, caption};
}
// Only a named separator is filed in items_, where other code can find it; zmDir_Build needs
// "zmDirSep" as the place to insert at.
constexpr MenuRow separator(const char* parent, const char* name = nullptr) {
    return {Kind::Separator, parent, name};
}

using M = MainController;
using L = MainController::ListMenuEnables;
using F = MainController::FileMenuEnables;

// In the order the menus show them. The hidden "L&ink" menu holds nothing a
// user can reach and is left out.
constexpr MenuRow kMenuRows[] = {
    // File
    menu(nullptr, "zmF", "&File").with(kInBar | kPrepares),
    item("zmF", "zmFnewprocess", "&New Process...")
        .keys(Qt::CTRL | Qt::Key_N)
        .calls<&M::NewProcess>(),
    separator("zmF").with(kTrayHidden),
    item("zmF", "zmFlist(0)", "&Open Listfile...")
        .keys(Qt::CTRL | Qt::Key_O)
        .calls<&M::OpenListfile>()
        .with(kTrayHidden)
        .enabledBy(onFile(&F::openList)),
    item("zmF", "zmFlist(1)", "A&ppend Listfile...")
        .keys(Qt::CTRL | Qt::Key_P)
        .calls<&M::AppendListfile>()
        .with(kTrayHidden)
        .enabledBy(onFile(&F::appendList)),
    item("zmF", "zmFlist(2)", "&Save Listfile as...")
        .keys(Qt::CTRL | Qt::Key_S)
        .calls<&M::SaveListfile>()
        .with(kTrayHidden)
        .enabledBy(kAlways),
    separator("zmF", "zmFlist(3)").with(kTrayHidden),
    item("zmF", "zmFlist(4)", "&Export HTML File...")
        .calls<&M::ExportHtmlFile>()
        .with(kTrayHidden)
        .enabledBy(onFile(&F::exportHtml)),
    item("zmF", "zmFlist(5)", "&Import HTML File...")
        .keys(Qt::CTRL | Qt::Key_R)
        .calls<&M::ImportHtmlFile>()
        .with(kTrayHidden)
        .enabledBy(onFile(&F::importHtml)),
    item("zmF", "zmFlist(6)", "Import Clip&board")
        .keys(Qt::CTRL | Qt::Key_D)
        .calls<&M::Task_ImportClipboard>()
        .with(kTrayHidden)
        .enabledBy(onFile(&F::importClipboard)),
    item("zmF", "zmFlist(7)", "Import Intellitamper Map File...")
        .calls<&M::ImportMapFile>()
        .with(kTrayHidden)
        .enabledBy(kAlways),
    separator("zmF").with(kTrayHidden),
    item("zmF", "zmFclear", "&Clear all").calls<&M::clearAll>().with(kTrayHidden),
    separator("zmF").with(kTrayHidden),
    item("zmF", "zmFprefWin", "&Preferences...")
        .keys(Qt::Key_F4)
        .calls<&M::openPreferences>(PrefPage::Download),
    item("zmF", "zmEieoptions", "&Internet Settings...")
        .does([](frmMain&, M& c, int) { OpenInternetSettings(c.host(), kMainCaption); })
        .with(kTrayHidden),
    separator("zmF"),
    item("zmF", "zmFexit(0)", "E&xit").keys(Qt::CTRL | Qt::Key_Q).does([](frmMain& w, M&, int) {
        // close() sends a close event, which closeEvent can refuse, so Exit takes the same way as
        // the window's own close button.
        w.close();
    }),
    item("zmF", "zmFexit(1)", "&Terminate... (If Exit is corrupt)").does([](frmMain& w, M& c, int) {
        // A false answer leaves everything running.
        if (!c.Terminate()) return;
        if (w.onTerminate) {
            w.onTerminate();
        } else {
            // Ends the process on the spot with status 0: no destructors, no exit handlers and no
            // flushing of open streams. It therefore does not depend on an orderly close being
            // possible.
            std::_Exit(0);
        }
    }),

    // The never visible "&Preferences" menu: pop-ups of the buttons.
    menu(nullptr, "zmFpref", "&Preferences"),
    menu("zmFpref", "zmFprefScan", "&Parse options").with(kPrepares),
    item("zmFprefScan", "zmFprefScans(0)", "&Links (default)")
        .calls<&M::toggleParseMode>(ParseMenuItem::Links)
        .checkedBy([](M& c, int i) { return c.parseModeChecked(i); }),
    item("zmFprefScan", "zmFprefScans(1)", "&Images")
        .calls<&M::toggleParseMode>(ParseMenuItem::Images)
        .checkedBy([](M& c, int i) { return c.parseModeChecked(i); }),
    item("zmFprefScan", "zmFprefScans(2)", "&Wild 'src='")
        .calls<&M::toggleParseMode>(ParseMenuItem::WildSrc)
        .checkedBy([](M& c, int i) { return c.parseModeChecked(i); }),
    item("zmFprefScan", "zmFprefScans(3)", "Wild &http:// (Plain Text)")
        .calls<&M::toggleParseMode>(ParseMenuItem::WildHttp)
        .checkedBy([](M& c, int i) { return c.parseModeChecked(i); }),
    separator("zmFprefScan"),
    item("zmFprefScan", "zmFprefScanAutoShowFilterDeck", "&Auto-Show FilterDeck")
        .calls<&M::toggleParseMode>(ParseMenuItem::AutoShowFilterDeck)
        .checkedBy([](M& c, int i) { return c.parseModeChecked(i); }),
    item("zmFpref", "zmFprefDownloadfolder", "&Download Folder...")
        .calls<&M::zmFprefDownloadfolder_Click>(),
    menu("zmFpref", "zmFprefFile", "Download &Filenaming").with(kPrepares),
    item("zmFprefFile", "zmFprefFiles(0)", "&Long naming (complete with server,path && file)")
        .calls<&M::setFilenaming>(0)
        .checkedBy([](M& c, int i) { return c.settings().filenaming == i; }),
    item("zmFprefFile", "zmFprefFiles(1)", "&Short naming (filename only)")
        .calls<&M::setFilenaming>(1)
        .checkedBy([](M& c, int i) { return c.settings().filenaming == i; }),
    item("zmFprefFile", "zmFprefFiles(2)", "Server-&Dir + Short ")
        .calls<&M::setFilenaming>(2)
        .checkedBy([](M& c, int i) { return c.settings().filenaming == i; }),
    item("zmFprefFile", "zmFprefFiles(3)", "&Rebuild Directory Structure")
        .calls<&M::setFilenaming>(3)
        .checkedBy([](M& c, int i) { return c.settings().filenaming == i; }),
    item("zmFprefFile", "zmFprefFiles(4)", "&Numbered...")
        .calls<&M::setFilenaming>(4)
        .checkedBy([](M& c, int i) { return c.settings().filenaming == i; })
        .enabledBy(kNever),
    separator("zmFprefFile"),
    // The file-exists policy is fixed while the file-exists question is up.
    item("zmFprefFile", "zmFprefFask(0)", "&Ask if File exists")
        .calls<&M::setFileExists>(0)
        .checkedBy([](M& c, int i) { return c.settings().fileexistsdo == i; })
        .enabledBy(when([](M& c, int) { return c.savenameEnabled(); })),
    item("zmFprefFile", "zmFprefFask(1)", "Auto &Overwrite")
        .calls<&M::setFileExists>(1)
        .checkedBy([](M& c, int i) { return c.settings().fileexistsdo == i; })
        .enabledBy(when([](M& c, int) { return c.savenameEnabled(); })),
    item("zmFprefFile", "zmFprefFask(2)", "&Skip existing Files")
        .calls<&M::setFileExists>(2)
        .checkedBy([](M& c, int i) { return c.settings().fileexistsdo == i; })
        .enabledBy(when([](M& c, int) { return c.savenameEnabled(); })),
    item("zmFprefFile", "zmFprefFask(3)", "Auto overwrite &Smaller")
        .calls<&M::setFileExists>(3)
        .checkedBy([](M& c, int i) { return c.settings().fileexistsdo == i; })
        .enabledBy(when([](M& c, int) { return c.savenameEnabled(); })),
    item("zmFprefFile", "zmFprefFask(4)", "Auto &Keep Both")
        .calls<&M::setFileExists>(4)
        .checkedBy([](M& c, int i) { return c.settings().fileexistsdo == i; })
        .enabledBy(when([](M& c, int) { return c.savenameEnabled(); })),
    item("zmFpref", "zmFprefDown", "Download &Options...")
        .calls<&M::openPreferences>(PrefPage::Download),

    // List
    menu(nullptr, "zmL", "&List").with(kInBar | kPrepares),
    item("zmL", "zmLIedit(0)", "&Info...").calls<&M::infoEntry>(),
    item("zmL", "zmLIedit(1)", "&Edit...").keys(Qt::Key_F2).calls<&M::editEntry>(),
    item("zmL", "zmLIedit(2)", "Open in &Browser...").calls<&M::openEntry>(),
    item("zmL", "zmLIedit(3)", "&Re-Use").runs(Cmd::ReUse),
    separator("zmL"),
    item("zmL", "zmLIcp(0)", "Copy List")
        .shows("Ctrl+Alt+C")
        .calls<&M::zmLIcp_Click>(ListMenuItem::CopyList)
        .enabledBy(onList(&L::copyList)),
    item("zmL", "zmLIcp(1)", "Copy Entry")
        .shows("Ctrl+C")
        .calls<&M::zmLIcp_Click>(ListMenuItem::CopyEntry)
        .enabledBy(onList(&L::copyEntry)),
    item("zmL", "zmLIcp(2)", "Copy Base + Entry")
        .calls<&M::zmLIcp_Click>(ListMenuItem::CopyBaseEntry)
        .enabledBy(onList(&L::copyBaseEntry)),
    separator("zmL", "zmLIcp(3)"),
    item("zmL", "zmLIcp(4)", "Paste")
        .shows("Ctrl+V")
        .calls<&M::zmLIcp_Click>(ListMenuItem::Paste)
        .enabledBy(onList(&L::paste)),
    menu("zmL", "zmLIcpP", "Paste Special").entry("zmLIcp(5)").enabledBy(onList(&L::pasteSpecial)),
    item("zmLIcpP", "zmLIcpP(0)", "Paste Entry")
        .shows("Ctrl+Alt+V")
        .calls<&M::zmLIcp_Click>(ListMenuItem::PasteSpecialEntry)
        .enabledBy(onList(&L::pasteSpecial)),
    item("zmLIcpP", "zmLIcpP(1)", "Paste List")
        .calls<&M::zmLIcp_Click>(ListMenuItem::PasteSpecialList)
        .enabledBy(onList(&L::pasteSpecial)),
    separator("zmL", "zmLIcp(6)"),
    item("zmL", "zmLIcp(7)", "Clear && Paste")
        .shows("Ctrl+Alt+D")
        .calls<&M::zmLIcp_Click>(ListMenuItem::ClearPaste)
        .enabledBy(onList(&L::clearPaste)),
    menu("zmL", "zmLIcpC", "Cut").entry("zmLIcp(8)").enabledBy(onList(&L::cut)),
    item("zmLIcpC", "zmLIcpC(0)", "&Entry")
        .shows("Ctrl+X")
        .calls<&M::zmLIcp_Click>(ListMenuItem::CutEntry)
        .enabledBy(onList(&L::cutEntry))
        .with(kShownIfEnabled),
    item("zmLIcpC", "zmLIcpC(1)", "&List")
        .shows("Ctrl+Alt+X")
        .calls<&M::zmLIcp_Click>(ListMenuItem::CutList)
        .enabledBy(onList(&L::cutList)),
    item("zmL", "zmLIcp(9)", "Clear")
        .shows("Ctrl+<BckSpc>")
        .calls<&M::zmLIcp_Click>(ListMenuItem::Clear)
        .enabledBy(onList(&L::clear)),
    separator("zmL", "zmLIcp(10)"),
    item("zmL", "zmLIcp(11)", "Apply Base")
        .shows("Ctrl+Alt+B")
        .calls<&M::zmLIcp_Click>(ListMenuItem::ApplyBase)
        .enabledBy(onList(&L::applyBase)),
    item("zmL", "zmLIcp(12)", "Sort")
        .calls<&M::zmLIcp_Click>(ListMenuItem::Sort)
        .enabledBy(onList(&L::sort)),
    separator("zmL"),
    item("zmL", "zmLIundo", "&Undo")
        .shows("Ctrl+Z")
        .runs(Cmd::ListUndo)
        .enabledBy(onList(&L::undo)),
    item("zmL", "zmLIredo", "&Redo")
        .shows("Ctrl+Shift+Z")
        .runs(Cmd::ListRedo)
        .enabledBy(onList(&L::redo)),

    // Re-Route: its items are the Re-Route controller's (zmRlist_Build).
    menu(nullptr, "zmR", "Re-Route").with(kInBar),

    // Extra
    menu(nullptr, "zmE", "&Extra").with(kInBar | kPrepares),
    menu("zmE", "zmEM", "&Makro"),
    item("zmEM", "zmEMe(0)", "Clear, Paste, Filter && Copy (Mutalis)").calls<&M::macroMutalis>(),
    separator("zmE"),
    item("zmE", "zmEurlopen", "Open current &URL in Browser...")
        .keys(Qt::Key_F12)
        .calls<&M::openCurrentUrl>(),
    item("zmE", "zmEcheckver", "&Check for a new version of tarvik...")
        .keys(Qt::Key_F11)
        .calls<&M::openPreferences>(PrefPage::About),
    separator("zmE"),
    item("zmE", "zmEbuildbase", "&Build Base (|->)")
        .keys(Qt::CTRL | Qt::Key_B)
        .runs(Cmd::BuildBase),
    item("zmE", "zmEpreview", "Preview Download...").does([](frmMain& w, M& c, int) {
        ShowDownloadPreview(&w, c.previewDownload(), c.downloadMissingBase());
    }),
    separator("zmE"),
    item("zmE", "zmEclearclipboard", "Clear C&lipboard").calls<&M::clearClipboard>(),
    separator("zmE"),
    item("zmE", "zmEonlynew", "Only &New Links")
        .calls<&M::toggleOnlyNew>()
        .checkedBy([](M& c, int) { return c.onlyNewChecked(); }),

    // View
    menu(nullptr, "zmV", "&View").with(kInBar | kPrepares),
    item("zmV", "zmVind(0)", "&Log")
        .keys(Qt::Key_F7)
        .calls<&M::ToggleLog>()
        .checkedBy([](M& c, int) { return c.log().loaded() && c.log().LogVisible(); }),
    item("zmV", "zmVind(1)", "&FilterDeck")
        .keys(Qt::Key_F8)
        .calls<&M::ToggleFilterDeck>()
        .checkedBy([](M& c, int) { return c.filterDeckVisible(); }),
    item("zmV", "zmVind(2)", "Filename &Generator").keys(Qt::Key_F9).does([](frmMain&, M& c, int) {
        // The link may be null, in which case the key does nothing. Otherwise F9 toggles: a
        // visible window is hidden, a hidden or not yet loaded one is shown.
        if (!c.generator) return;
        if (c.generator->visible()) {
            c.generator->hideWindow();
        } else {
            c.generator->showWindow();
        }
    }),
    item("zmV", "zmVind(3)", "&Scanner")
        .keys(Qt::Key_F6)
        .does([](frmMain&, M& c, int) {
            // Not a toggle, unlike the generator above: with the window open already, F6 shows it
            // again, which raises and activates it.
            if (c.scanner) c.scanner->showWindow();
        })
        .checkedBy(
            [](M& c, int) { return c.scanner && c.scanner->loaded() && c.scanner->visible(); }),
    separator("zmV"),
    item("zmV", "zmEtoggleview", "&Toggle List/Source")
        .keys(Qt::CTRL | Qt::Key_U)
        .calls<&M::toggleView>(),
    separator("zmV"),
    menu("zmV", "zmVtbs", "&Toolbar"),
    item("zmVtbs", "zmVtb(0)", "&Download Directory").calls<&M::toggleToolbar>().with(kCheckable),

    // ?
    menu(nullptr, "zmH", "&?").with(kInBar),
    item("zmH", "zmAbout", "&About...")
        .keys(Qt::Key_F1)
        .calls<&M::openPreferences>(PrefPage::About),
    separator("zmH"),
    item("zmH", "zmHweb(0)", "&Support...").calls<&M::openSupport>(0),
    item("zmH", "zmHweb(1)", "&Tutorial / How To...").calls<&M::openSupport>(1),

    // Favourites, popped up by the folder buttons; the folders go before
    // the separator (zmDir_Build).
    menu(nullptr, "zmDir", "&Directories").with(kPrepares),
    item("zmDir", "zmDirList(0)", "&Default (tmp)")
        .calls<&M::chooseDefaultFolder>()
        .checkedBy([](M& c, int) { return c.defaultFolderChecked(); }),
    separator("zmDir", "zmDirSep"),
    item("zmDir", "zmDirAct(0)", "&Edit Favorites...").calls<&M::openPreferences>(PrefPage::Dir),
    item("zmDir", "zmDirAct(1)", "&Download Directory Toolbar")
        .calls<&M::toggleToolbar>()
        .with(kCheckable),
};

// A null name gives null, which is how preparedBy's climb ends at a menu without a parent. Each
// menu row needs a name, because the comparison reads it; items and separators are passed over.
const MenuRow* findMenuRow(const char* name) {
    if (!name) return nullptr;
    for (const MenuRow& r : kMenuRows) {
        if (r.kind == Kind::Menu && std::string_view(r.name) == name) return &r;
    }
    return nullptr;
}

// The menu whose opening applies the row's rules: the nearest one above it
// that prepares.
const char* preparedBy(const MenuRow& row) {
    // The climb starts at the parent, so a sub-menu's own row belongs to the menu that shows its
    // entry. Traced for "zmLIcpP(0)": its parent "zmLIcpP" lacks kPrepares, the next one up,
    // "zmL", has it, and "zmL" is the result.
    for (const MenuRow* m = findMenuRow(row.parent); m; m = findMenuRow(m->parent)) {
        if (m->flags & kPrepares) return m->name;
    }
    // No menu above prepares, as with the items of "zmH"; a rule or test on such a row would not
    // be run by any menu's opening.
    return nullptr;
}

}  // namespace

// Uses find and not the map's [], which would file a null entry for an unknown name.
QMenu* frmMain::menu(const QString& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// Besides the table's items this finds named separators, the entries of sub-menus that have an
// entryName, the favourites and the named Re-Route items.
QAction* frmMain::item(const QString& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

void frmMain::buildMenus() {
    for (const MenuRow& row : kMenuRows) {
        QMenu* parent = row.parent ? menu(toQString(row.parent)) : nullptr;
        // The table names its menus before their items; a row whose menu is
        // missing is a mistake in the table and is left out.
        if (row.kind != Kind::Menu && !parent) continue;
        const QString name = row.name ? toQString(row.name) : QString();
        QAction* a = nullptr;
        switch (row.kind) {
            case Kind::Menu: {
                const QString caption = toQString(row.caption);
                QMenu* m = parent ? parent->addMenu(caption) : new QMenu(caption, this);
                m->setObjectName(name);
                menus_[name] = m;
                connect(m, &QMenu::aboutToShow, this, [this, name] { prepareMenu(name); });
                if (row.flags & kInBar) menuBar()->addMenu(m);
                if (row.entryName) items_[toQString(row.entryName)] = m->menuAction();
                break;
            }
            case Kind::Separator:
                a = parent->addSeparator();
                if (row.name) {
                    a->setObjectName(name);
                    items_[name] = a;
                }
                break;
            case Kind::Item: {
                std::string caption = row.caption;
                if (row.keyText) caption = Menu_SetShortcutText(caption, row.keyText);
                a = parent->addAction(toQString(caption));
                a->setObjectName(name);
                if (row.key != QKeyCombination(Qt::Key_unknown))
                    a->setShortcut(QKeySequence(row.key));
                a->setCheckable(row.flags & kCheckable);
                if (row.command) {
                    const Cmd command = *row.command;
                    connect(a, &QAction::triggered, this,
                            [this, command] { c_.TvCommand(command); });
                } else if (row.act) {
                    connect(a, &QAction::triggered, this,
                            [this, act = row.act, arg = row.arg] { act(*this, c_, arg); });
                }
                items_[name] = a;
                // The shortcut works whenever the window is active, menu open or not.
                addAction(a);
                if (row.flags & kUnavailable) a->setEnabled(false);
                break;
            }
        }
        if (a && (row.flags & kTrayHidden)) tray_.hideInTray(a);
    }
    tray_.setMenu(menu(QStringLiteral("zmF")));
    // The Re-Route menu's fixed items until the load probes the targets.
    fillReRouteMenu(c_.reRouteItems());
}

void frmMain::prepareMenu(const QString& name) {
    // Both structs are fetched at the first row that needs them and then kept for the call, so the
    // items of one opening are judged by the same snapshot and a menu without such rules does not
    // ask for it.
    std::optional<MainController::ListMenuEnables> list;
    std::optional<MainController::FileMenuEnables> file;
    for (const MenuRow& row : kMenuRows) {
        if (row.enabled.from == Rule::From::None && !row.checked) continue;
        const char* by = preparedBy(row);
        // Compares with the menu that prepares the row, not with its parent: opening "zmL" also
        // settles the items inside "zmLIcpP" and "zmLIcpC", before either of them opens.
        if (!by || name != QLatin1String(by)) continue;
        const char* itemName = row.kind == Kind::Menu ? row.entryName : row.name;
        QAction* a = itemName ? item(toQString(itemName)) : nullptr;
        if (!a) continue;
        // setChecked does not emit triggered, so bringing a mark up to date does not run the
        // item's action.
        if (row.checked) a->setChecked(row.checked(c_, row.arg));
        bool on = true;
        switch (row.enabled.from) {
            case Rule::From::None:
                // Leaves the row here, with its mark set but its enabled state and visibility
                // untouched.
                continue;
            case Rule::From::ListMenu:
                if (!list) list = c_.listMenuEnables();
                // Applies the row's member pointer to the snapshot: a row made with
                // onList(&L::copyEntry) reads list->copyEntry.
                on = (*list).*row.enabled.list;
                break;
            case Rule::From::FileMenu:
                if (!file) file = c_.fileMenuEnables();
                on = (*file).*row.enabled.file;
                break;
            case Rule::From::Probe:
                on = row.enabled.test(c_, row.arg);
                break;
            case Rule::From::Always:
                on = true;
                break;
            case Rule::From::Never:
                on = false;
                break;
        }
        // The flag is tested again because a rule that says yes would otherwise switch on an item
        // that buildMenus had disabled.
        a->setEnabled(on && !(row.flags & kUnavailable));
        // Only rows with the flag change their visibility. When cutEntry and cutList are both
        // false, "&Entry" disappears from the Cut menu while "&List" stays there greyed.
        if (row.flags & kShownIfEnabled) a->setVisible(on);
    }
    if (name == QLatin1String("zmR")) {
        // The controller is told first, so the marks read on the next line include whatever the
        // opening changed.
        c_.reRouteMenuOpened();
        applyReRouteChecks();
    }
    if (name == QLatin1String("zmDir")) {
        // An index into favourites_. With three folders and the answer 1 the marks become off, on,
        // off; an index that fits no folder clears them all.
        int checked = c_.favouriteChecked();
        for (std::size_t i = 0; i < favourites_.size(); ++i) {
            favourites_[i]->setChecked(static_cast<int>(i) == checked);
        }
    }
}

void frmMain::prepareForKey(const QKeyEvent* key) {
    // Keys of the numeric pad carry an extra modifier that the table's keys lack, so it is taken
    // off before the comparison.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const MenuRow& row : kMenuRows) {
        // Items without an enabling rule are passed over, as opening the menu would not change
        // whether they may act. Ctrl+O, for example, matches "zmFlist(0)", which has a file rule,
        // so the File menu is prepared; Ctrl+N has no rule and needs nothing.
        if (row.kind != Kind::Item || row.key != pressed || row.enabled.from == Rule::From::None)
            continue;
        if (const char* by = preparedBy(row)) prepareMenu(toQString(by));
    }
}

void frmMain::showListMenu(QPoint globalPos) {
    QMenu* l = menu(QStringLiteral("zmL"));
    l->setDefaultAction(item(QStringLiteral("zmLIedit(0)")));
    l->exec(globalPos);
    // exec returns once the menu has closed. The same menu also hangs in the menu bar, so the
    // default entry is taken off again and shows only in the pop-up.
    l->setDefaultAction(nullptr);
}

void frmMain::zmDir_Build() {
    QMenu* dir = menu(QStringLiteral("zmDir"));
    for (QAction* a : favourites_) {
        // Before the delete, while the action can still give its name; items_ is then left without
        // a pointer to a deleted action.
        items_.erase(a->objectName());
        dir->removeAction(a);
        delete a;
    }
    favourites_.clear();
    // Items go after "&Default (tmp)" and before the separator.
    QAction* before = item(QStringLiteral("zmDirSep"));
    // Number 0 is the fixed default entry. Two folders become "zmDirList(1)" and "zmDirList(2)"
    // but sit at 0 and 1 in favourites_, so an index there is one less than the number in the
    // name.
    int i = 1;
    for (const std::string& folder : c_.zmDir_Build()) {
        // "&" in a folder name is shown, not taken as an access key.
        QString caption = toQString(folder);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(caption, dir);
        a->setObjectName(QStringLiteral("zmDirList(%1)").arg(i++));
        a->setCheckable(true);
        // Holds the path as it is, since the caption may differ: a folder "R&D" has the caption
        // "R&&D" and the data "R&D".
        a->setData(toQString(folder));
        // folder is captured as a copy, so the action keeps its path after the list it came from
        // is gone.
        connect(a, &QAction::triggered, this, [this, folder] { c_.chooseFavourite(folder); });
        dir->insertAction(before, a);
        favourites_.push_back(a);
        items_[a->objectName()] = a;
    }
}

void frmMain::zmRlist_Build() {
    // Has the controller build its items anew, whereas buildMenus takes them as they stand at that
    // time.
    fillReRouteMenu(c_.zmRlist_Build());
}

void frmMain::fillReRouteMenu(const std::vector<ReRouteMenuItem>& items) {
    QMenu* r = menu(QStringLiteral("zmR"));
    r->setToolTipsVisible(true);  // only items with a tip of their own show one
    // An action keeps its place when the new menu has the same item there: a
    // rebuild may run inside one of them (the setup's preferences applied).
    std::vector<QAction*> old = std::move(rerouteItems_);
    rerouteItems_.clear();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ReRouteMenuItem& it = items[k];
        const QString name = toQString(it.name);
        QAction* a = nullptr;
        if (k < old.size() && old[k]->objectName() == name &&
            old[k]->isSeparator() == it.separator()) {
            a = std::exchange(old[k], nullptr);
        } else {
            a = new QAction(r);
            a->setObjectName(name);
            a->setSeparator(it.separator());
            if (!it.separator()) {
                connect(a, &QAction::triggered, this, [this, id = it.name] {
                    c_.reRouteChoose(id);
                    applyReRouteChecks();
                });
                // The shortcut works whenever the window is active.
                addAction(a);
            }
        }
        if (!it.separator()) {
            a->setText(toQString(it.caption));
            a->setShortcut(QKeySequence::fromString(toQString(it.shortcut)));
            a->setCheckable(it.checkable);
            a->setChecked(it.checked);
            a->setToolTip(toQString(it.tip));
            // The preferences come with their own window.
            const bool unavailable =
                it.command == ReRouteMenuItem::Command::Setup && !c_.preferences;
            a->setEnabled(it.enabled && !unavailable);
        }
        if (!name.isEmpty()) items_[name] = a;
        rerouteItems_.push_back(a);
    }
    for (QAction* a : old) {
        if (!a) continue;
        auto found = items_.find(a->objectName());
        if (found != items_.end() && found->second == a) items_.erase(found);
        removeAction(a);
        r->removeAction(a);
        a->deleteLater();
    }
    // Re-adding moves each action to the end: the menu follows the items.
    for (QAction* a : rerouteItems_) r->addAction(a);
}

void frmMain::applyReRouteChecks() {
    for (const ReRouteMenuItem& it : c_.reRouteItems()) {
        if (!it.checkable) continue;
        // Matched by name and not by position. An item that is not in the menu at present is
        // passed over, as only a rebuild adds entries.
        if (QAction* a = item(toQString(it.name))) a->setChecked(it.checked);
    }
}

}  // namespace tv
