// Tests of the File menu's list file and import/export commands over a
// scripted host and a main window stand-in: the dialogs each command asks
// for, what a choice does to the list, the State and the status bar, and
// that a cancelled dialog does nothing.
#include "listio/listio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "listio/itmap.h"
#include "support/dialog_host.h"
#include "support/tempdir.h"
#include "tools/statusbar.h"
#include "url/linklist.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// The main window as the commands see it; Get's text scan with the parse
// modes of its settings, as the window's is.
class Env : public ListIoEnv {
  public:
    // The host is kept by reference, so it must outlive this object; the fixture below ensures
    // that by declaring its host first.
    explicit Env(Host& host) : host_(host) {}

    int State() const override { return state; }
    // Each call is recorded, repeats too, so tests can check the order of states and not just the
    // last one. A state that allows a start also writes the ready caption, counted from the list
    // as it is at that moment, so rows must be in the list before the state is set.
    void setState(int s) override {
        state = s;
        states.push_back(s);
        if (StateAllowsStart(s)) Interface_StatusReady();
    }
    LinkList& links() override { return list; }
    void setLinksVisible(bool visible) override { shown.push_back(visible); }
    // The call is counted even for an empty list, but only a list with rows moves to kStateReady.
    // With rows present it therefore adds one more entry to the recorded states.
    void SetResetList() override {
        ++resets;
        if (!list.empty()) setState(kStateReady);
    }
    ProgressSink& statusBar() override { return bar; }
    // The bar holds only the latest caption while captions keeps the history. Text set straight on
    // the bar, as through statusBar(), does not reach captions.
    void Interface_Status(const std::string& text) override {
        bar.setCaption(text);
        captions.push_back(text);
    }
    void Interface_StatusReady() override {
        Interface_Status("Ready (" + std::to_string(list.size()) + " Links)");
    }
    void Interface_Statusbar_Resize(int percent) override { percents.push_back(percent); }
    std::string base() const override { return baseText; }
    std::string pageAddress() const override { return page; }
    std::string programFolder() const override { return folder; }
    std::string textTypes() const override { return types; }
    // Links are gathered in a vector of their own, so the list is untouched until the scan has
    // succeeded. With add false the new rows replace the old ones, with add true they join them; a
    // scan that returns false leaves the list alone either way.
    void doTextScan(const std::string& text, bool add) override {
        // Sampled before anything else runs, so a test can tell that the command had already set
        // its state when it asked for the scan.
        scannedInState = state;
        std::string t = NormalizeScanText(NormalizeLineBreaks(text));
        // The source view gets the normalized text, the same that is scanned, and gets it even
        // when no link is found.
        SourceView_Fill(t);
        std::vector<std::string> found;
        LinkScanner scan(host_, bar);
        if (scan.ScanLinks(t, found, modes)) {
            if (!add) list.clear();
            List_AddUniqueAll(std::move(found), list);
        }
        Interface_StatusReady();
    }
    void SourceView_Fill(const std::string& text) override { source = text; }
    // The title is noted before the dialog can change it. With no dialog set the call counts as
    // cancelled; otherwise the function edits the caller's options in place and its result says
    // whether to go on.
    bool showExportHtml(ExportHtmlOptions& options) override {
        shownTitles.push_back(options.title);
        if (!dialog) return false;
        return dialog(options);
    }

    LinkList list;
    StatusBarModel bar;
    int state = kStateIdle;
    std::vector<int> states;
    std::vector<bool> shown;
    std::vector<std::string> captions;
    std::vector<int> percents;
    int resets = 0;
    // Stays -1 until doTextScan has run.
    int scannedInState = -1;
    std::string baseText, page, folder = "/prog/", types = kDefaultTextTypes, source;
    int modes = ParseLinks;
    std::function<bool(ExportHtmlOptions&)> dialog;
    std::vector<std::string> shownTitles;

  private:
    Host& host_;
};

// Member order matters: env holds a reference to host, and io is built from both, so each must
// come after what it uses. They are destroyed in the reverse order.
class ListIoTest : public ::testing::Test {
  protected:
    void SetUp() override { UrlSchemesInit(); }
    // Queues the answer for a coming file dialog. A dialog that finds no path queued acts as
    // cancelled, which several tests rely on.
    void choose(const std::string& path) { host.files.push_back(path); }
    // The latest dialog asked for; at least one must have been shown, since back() on an empty
    // vector is undefined.
    const test::DialogHost::Asked& asked() const { return host.dialogs.back(); }

    test::TempDir dir;
    test::DialogHost host;
    Env env{host};
    ListIo io{host, env};
};

TEST_F(ListIoTest, EveryDialogCancelledDoesNothing) {
    void (ListIo::*commands[])() = {&ListIo::OpenListfile,   &ListIo::AppendListfile,
                                    &ListIo::SaveListfile,   &ListIo::ExportHtmlFile,
                                    &ListIo::ImportHtmlFile, &ListIo::ImportMapFile};
    env.list.assign({"a"});
    // The options dialog would accept, so an empty shownTitles below proves that the export stops
    // at the cancelled file dialog and never gets this far.
    env.dialog = [](ExportHtmlOptions&) { return true; };
    for (auto command : commands) (io.*command)();
    EXPECT_EQ(host.dialogs.size(), 6u);
    EXPECT_EQ(env.list.rows(), Rows{"a"});
    EXPECT_TRUE(env.states.empty());
    EXPECT_TRUE(env.captions.empty());
    EXPECT_TRUE(env.shownTitles.empty());
    EXPECT_EQ(env.resets, 0);
    EXPECT_TRUE(host.messages.empty());
}

// No path is queued, so each command asks its question and stops; only the request it made is
// compared.
TEST_F(ListIoTest, DialogsOfTheCommands) {
    struct Case {
        void (ListIo::*command)();
        bool save;
        const char* title;
        std::string filter, folder, extension;
    };
    env.types = ".php,/";
    const std::string html = "HTML files|*.html;*.htm|HTML (and like) files|*.php;*/|all files|*.*";
    const Case cases[] = {
        {&ListIo::OpenListfile, false, "Open Listfile", kListFileFilter, "/prog/", ""},
        {&ListIo::AppendListfile, false, "Append Listfile", kListFileFilter, "/prog/", ""},
        {&ListIo::SaveListfile, true, "Save Listfile", kListFileFilter, "/prog/", ".tls"},
        {&ListIo::ExportHtmlFile, true, "Export HTML File", html, "", ".html"},
        {&ListIo::ImportHtmlFile, false, "Import HTML File", html, "", ""},
        {&ListIo::ImportMapFile, false, "Import Intellitemper Map File",
         "Intellitemper Map|*.map|all files|*.*", "", ""},
    };
    for (const Case& c : cases) {
        (io.*c.command)();
        EXPECT_EQ(asked().save, c.save) << c.title;
        EXPECT_EQ(asked().request.title, c.title);
        EXPECT_EQ(asked().request.filter, c.filter) << c.title;
        EXPECT_EQ(asked().request.initialFolder, c.folder) << c.title;
        EXPECT_EQ(asked().request.defaultExtension, c.extension) << c.title;
    }
    // The table above compares with the constant itself, so its text is pinned here once.
    EXPECT_EQ(std::string(kListFileFilter),
              "tarvik listfiles|*.tls|text files|*.txt|all files|*.*");
}

// Only the start and the end of the long default list are checked. With no types at all the
// pattern is a single "*", not an empty one.
TEST_F(ListIoTest, HtmlFilterFollowsTheTextTypes) {
    const std::string f = HtmlFileFilter(kDefaultTextTypes);
    const std::string middle = "|HTML (and like) files|*.htm;*.html;*.cgi;";
    ASSERT_NE(f.find(middle), std::string::npos);
    EXPECT_NE(f.find(";*.css;*/|all files|*.*"), std::string::npos);
    EXPECT_EQ(HtmlFileFilter(""), "HTML files|*.html;*.htm|HTML (and like) files|*|all files|*.*");
}

// Save, Open and Append: the rows a, b and http://h/c come back as they went,
// relative rows relative although a BASE was set; Append adds them again.
TEST_F(ListIoTest, SaveOpenAppend) {
    env.list.assign({"a", "b", "http://h/c"});
    env.baseText = "http://h/";
    choose(dir / "l.tls");
    io.SaveListfile();
    EXPECT_EQ(test::readBytes(dir / "l.tls"), "a\r\nb\r\nhttp://h/c\r\n");

    env.list.assign({"old"});
    choose(dir / "l.tls");
    io.OpenListfile();
    EXPECT_EQ(env.list.rows(), (Rows{"a", "b", "http://h/c"}));
    // One hide and one show, both from Open: the save before it left the rows visible and did not
    // count as a reset either.
    EXPECT_EQ(env.shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(env.resets, 1);
    EXPECT_EQ(env.state, kStateReady);
    EXPECT_EQ(env.bar.Caption(), "Ready (3 Links)");

    choose(dir / "l.tls");
    io.AppendListfile();
    // Append keeps duplicates, so 3 rows and the same 3 again make 6; the scans and the map import
    // drop them instead.
    EXPECT_EQ(env.list.rows(), (Rows{"a", "b", "http://h/c", "a", "b", "http://h/c"}));
    EXPECT_EQ(env.bar.Caption(), "Ready (6 Links)");
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ListIoTest, AFileThatCannotBeReadChangesNothing) {
    env.list.assign({"a"});
    for (void (ListIo::*command)() : {&ListIo::OpenListfile, &ListIo::ImportHtmlFile}) {
        // Cleared for each round, so that lastText() can only be the message of the command just
        // run.
        host.messages.clear();
        choose(dir / "gone.tls");
        (io.*command)();
        EXPECT_EQ(host.lastText(),
                  "Failed to open " + dir / "gone.tls" + ":\r\nNo such file or directory");
        EXPECT_EQ(env.list.rows(), Rows{"a"});
        // The file is read before the state changes, so a failed read needs no way back from
        // kStateBusy.
        EXPECT_TRUE(env.states.empty());
        EXPECT_EQ(env.resets, 0);
    }
}

TEST_F(ListIoTest, ImportHtmlReplacesTheListWhenItFindsLinks) {
    // A lone LF and no line end at the close: the source view must show CR LF in both places.
    test::writeBytes(dir / "p.html", "<a href=\"x.html\">x</a>\n<img src=\"i.png\">");
    test::writeBytes(dir / "none.html", "no links here");
    env.list.assign({"a"});
    choose(dir / "none.html");
    io.ImportHtmlFile();
    EXPECT_EQ(env.list.rows(), Rows{"a"});
    // The state goes to busy and back although nothing was found. One of the two ready entries
    // comes from SetResetList, because the list still holds "a".
    EXPECT_EQ(env.states, (std::vector<int>{kStateBusy, kStateReady, kStateReady}));
    EXPECT_EQ(env.scannedInState, kStateBusy);

    choose(dir / "p.html");
    io.ImportHtmlFile();
    EXPECT_EQ(env.list.rows(), Rows{"x.html"});  // the settings' modes: links only
    EXPECT_EQ(env.source, "<a href=\"x.html\">x</a>\r\n<img src=\"i.png\">\r\n");
    EXPECT_EQ(env.resets, 2);
    EXPECT_EQ(env.state, kStateReady);
}

// The fake window's doTextScan would use modes and find x.html alone, so the three further rows
// show that the clipboard command scans with modes of its own. The img tag is split over two lines
// to show that a line break inside a tag does not hide its address.
TEST_F(ListIoTest, ClipboardImportScansInAllModes) {
    env.modes = ParseLinks;  // the settings say links only
    env.list.assign({"a"});
    // Copied from another program: LF line ends.
    host.setClipboard(
        "<a href=\"x.html\">\n<img\nsrc=\"i.png\"> <param value=\"v.swf\">\nsee http://p/t\n");
    io.Task_ImportClipboard();
    EXPECT_EQ(env.list.rows(), (Rows{"x.html", "i.png", "v.swf", "http://p/t"}));
    EXPECT_EQ(env.source,
              "<a href=\"x.html\">\r\n<img\r\nsrc=\"i.png\"> <param value=\"v.swf\">\r\nsee "
              "http://p/t\r\n");
    EXPECT_EQ(env.shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(env.captions.front(), "parsing clipboard...");
    EXPECT_EQ(env.states.front(), kStateBusy);
    EXPECT_EQ(env.state, kStateReady);
    EXPECT_EQ(env.bar.Caption(), "Ready (4 Links)");
    EXPECT_EQ(env.resets, 1);
    // The busy depth must have risen during the work and be back at zero afterwards; an unpaired
    // call would leave it off balance.
    EXPECT_GE(host.maxBusyDepth, 1);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(ListIoTest, ClipboardWithoutLinksLeavesTheList) {
    env.list.assign({"a"});
    host.clearClipboard();
    io.Task_ImportClipboard();
    EXPECT_TRUE(env.states.empty());  // nothing on the clipboard: nothing at all

    host.setClipboard("just words\r\nand more");
    io.Task_ImportClipboard();
    EXPECT_EQ(env.list.rows(), Rows{"a"});
    // The rows are hidden only when there are links to put in, so a scan without a result does not
    // touch the view.
    EXPECT_TRUE(env.shown.empty());
    EXPECT_EQ(env.states.back(), kStateReady);
    // The one reset belongs to the second call; the empty clipboard returned before reaching it.
    EXPECT_EQ(env.resets, 1);
}

TEST_F(ListIoTest, ExportKeepsTheOptionsAndSetsTheTitleAnew) {
    env.list.assign({"a.zip"});
    env.page = "http://h/d/p.html";
    // The title arrives already set to the page address, so adding "!" shows both that preset and
    // that the dialog's edit reaches the file.
    env.dialog = [](ExportHtmlOptions& o) {
        o.headline = false;
        o.newWindow = true;
        o.description = "kept";
        o.title += "!";
        return true;
    };
    ASSERT_TRUE(io.Task_ExportHtml(dir / "1.html"));
    EXPECT_EQ(test::readBytes(dir / "1.html"),
              "<html>\r\n<head><title>http://h/d/p.html!</title></head>\r\n<body>\r\n"
              "<p>kept</p>\r\n<a href=\"http://h/d/a.zip\" target=\"_blank\">a.zip</a><br />\r\n"
              "</body>\r\n</html>\r\n");
    EXPECT_EQ(env.captions.front(), "Exporting HTML (" + dir / "1.html" + ")");
    EXPECT_EQ(env.bar.Caption(), "Ready (1 Links)");
    // One row is the whole list, so its share is 100 at once.
    EXPECT_EQ(env.percents, std::vector<int>{100});

    // The second time the dialog shows what the first left, the title reset.
    ExportHtmlOptions seen;
    env.dialog = [&seen](ExportHtmlOptions& o) {
        seen = o;
        return false;
    };
    EXPECT_FALSE(io.Task_ExportHtml(dir / "2.html"));
    EXPECT_EQ(seen.title, "http://h/d/p.html");
    EXPECT_FALSE(seen.headline);
    EXPECT_TRUE(seen.newWindow);
    EXPECT_EQ(seen.description, "kept");
    EXPECT_EQ(test::readBytes(dir / "2.html"), "");  // cancel writes nothing
    // Reading a missing file also gives an empty string, so this check is what tells "not created"
    // from "created empty".
    EXPECT_FALSE(std::filesystem::exists(dir / "2.html"));
}

TEST_F(ListIoTest, ExportThatCannotWriteIsReported) {
    env.list.assign({"a"});
    env.dialog = [](ExportHtmlOptions&) { return true; };
    // The folder does not exist and the dialog accepts, so the failure comes from the write
    // itself. The caption must still return to ready afterwards.
    choose(dir / "no/such/x.html");
    io.ExportHtmlFile();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "While saving the file, the following Error occured:\r\n\r\nNo such file or "
              "directory\r\n\r\nThe Filename was:\r\n" +
                  dir / "no/such/x.html");
    EXPECT_EQ(host.messages[0].title, "HTML Export");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(env.bar.Caption(), "Ready (1 Links)");
}

TEST_F(ListIoTest, MapImportAddsToTheList) {
    test::writeBytes(dir / "s.map", std::string(kItMapHeader) +
                                        "\r\nDOMAIN##h\r\nFOLDER##/a/\r\nFILE##x.html\r\n");
    env.list.assign({"a"});
    choose(dir / "s.map");
    io.ImportMapFile();
    EXPECT_EQ(env.list.rows(), (Rows{"a", "http://h/a/x.html"}));
    EXPECT_EQ(env.states.front(), kStateBusy);
    EXPECT_EQ(env.state, kStateReady);
    EXPECT_EQ(env.shown, (std::vector<bool>{false, true}));
    // The header line is not counted: the file has four lines and the last count is 3.
    EXPECT_NE(std::find(env.captions.begin(), env.captions.end(), "3 Line(s) read."),
              env.captions.end());
    EXPECT_EQ(env.resets, 1);
    EXPECT_EQ(host.busyDepth, 0);

    // A map that cannot be opened: the box, and still State 2.
    env.states.clear();
    choose(dir / "gone.map");
    io.ImportMapFile();
    EXPECT_EQ(host.lastText(),
              "Failed to open " + dir / "gone.map" + ":\r\nNo such file or directory");
    EXPECT_EQ(env.list.size(), 2u);
    EXPECT_EQ(env.states.back(), kStateReady);
    // The reset runs after a failed open too, unlike in OpenListfile, which leaves the count as it
    // was.
    EXPECT_EQ(env.resets, 2);
}

}  // namespace
}  // namespace tv
