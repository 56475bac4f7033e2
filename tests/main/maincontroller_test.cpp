// The main window's logic without widgets: Get against a loopback server,
// the text parse and source view, the folder box and favourites, the parse
// options, the List menu's index mapping and the download buttons.
#include "main/maincontroller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "filter/filterpad.h"
#include "main/seenlinks.h"
#include "support/page_server.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using test::PageServer;
using test::ScriptedHost;
using test::TempDir;

const char* kPage =
    "<html><body><a href=\"a.html\">A</a> <a href=\"http://other.example/b\">B</a>"
    " <a href=\"A.HTML\">dup</a> <img src=\"i.png\"></body></html>";

class MainControllerTest : public ::testing::Test {
  protected:
    // Runs once before the first test. The server outlives the single tests, so lastAgent() and
    // lastAccept() tell about the latest request of whichever test is running.
    static void SetUpTestSuite() {
        UrlSchemesInit();
        server = new PageServer;
        // The same page is served under several content types, so a different outcome between
        // these paths can come only from the type.
        server->add("/page.html", "text/html", kPage);
        server->add("/charset.html", "text/html; charset=utf-8", kPage);
        server->add("/caps.html", "TEXT/HTML", kPage);
        server->add("/data.bin", "application/octet-stream", kPage);
        server->add("/empty.html", "text/html", "<html><body>nothing</body></html>");
        // At least 100000 characters of filler stand before the only link, which puts it far
        // behind the 32000 that the source view holds.
        std::string big = "<html><body>";
        while (big.size() < 100000) big += "<p>filler text filler text</p>\r\n";
        big += "<a href=\"late.html\">late</a></body></html>";
        server->add("/big.html", "text/html", big);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // The defaults come first so that the values set after them stay. The folder given here is
        // also where the default download folder and the history and settings files are looked
        // for.
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.user_agent = "tarvik-test/1";
        store.values.nettimeout = 5000;
        store.values.Refiner_AutoShow = false;
        c = std::make_unique<MainController>(host, store);
        c->load();
    }
    // The tests read the state right after this without waiting, so they rely on the whole Get
    // being over when cGo_Click returns.
    void get(const std::string& path) {
        c->setAddress(server->url(path));
        c->cGo_Click();
    }
    std::vector<std::string> rows() const { return c->links().rows(); }

    static PageServer* server;
    TempDir dir;
    ScriptedHost host;
    SettingsStore store;
    // Declared last and so destroyed first, while the host, the store and the folder it works with
    // still exist.
    std::unique_ptr<MainController> c;
};

PageServer* MainControllerTest::server = nullptr;

TEST_F(MainControllerTest, GetFillsTheListRecordsHistoryAndEndsReady) {
    get("/page.html");
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.html", "http://other.example/b"}));
    EXPECT_EQ(c->statusBar().Caption(), "Ready (2 Links)");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(server->lastAgent(), "tarvik-test/1");
    EXPECT_EQ(server->lastAccept(), "*/html");
    EXPECT_EQ(c->addressBox().entries().front(), server->url("/page.html"));
    // The history file holds one address to a line, each ended by CR LF.
    EXPECT_EQ(test::readBytes(store.addressHistoryFile()), server->url("/page.html") + "\r\n");
    // A Get also renews the filter pad's reset copy, which is then the same as the list.
    EXPECT_EQ(c->filterPadDocument().resetCopy(), rows());
    EXPECT_EQ(c->sourceText().substr(0, 6), "<html>");
}

TEST_F(MainControllerTest, AddModeKeepsRowsAndDropsDuplicatesInAnyCase) {
    // Differs from the page's "a.html" in case alone. The row already there wins and keeps its
    // spelling, so the Get adds just one of the page's links.
    c->links().append("A.html");
    c->links().append("keep");
    // Must come before the Get: the pressed key is what turns it into an Add that keeps the old
    // rows.
    c->ctrlPressed();
    EXPECT_EQ(c->getCaption(), "A&dd");
    get("/page.html");
    EXPECT_EQ(rows(), (std::vector<std::string>{"A.html", "keep", "http://other.example/b"}));
    EXPECT_EQ(c->State(), kStateReady);
    c->ctrlReleased();
    EXPECT_EQ(c->getCaption(), "&Get");
    EXPECT_EQ(c->addMode(), 0);
}

TEST_F(MainControllerTest, TypeCheckIsExactAndCaseSensitive) {
    struct Case {
        const char* path;
        bool asked;
    };
    // The charset parameter after "text/html" does not count, but the letter case does:
    // "TEXT/HTML" brings up the question.
    for (const Case& k : {Case{"/charset.html", false}, Case{"/caps.html", true},
                          Case{"/data.bin", true}, Case{"/page.html", false}}) {
        SCOPED_TRACE(k.path);
        host.messages.clear();
        // Assigned rather than appended, so that a Yes left over from a case that asked nothing
        // does not pile up.
        host.answers = {MsgResult::Yes};
        get(k.path);
        EXPECT_EQ(host.messages.size(), k.asked ? 1u : 0u);
        EXPECT_EQ(c->State(), kStateReady);
    }
}

TEST_F(MainControllerTest, NonHtmlQuestionAndBothAnswers) {
    host.answers = {MsgResult::No};
    get("/data.bin");
    ASSERT_EQ(host.messages.size(), 1u);
    // The size shown is the length of the body as served, here that of kPage.
    EXPECT_EQ(host.messages[0].text,
              "This file does not seem to be HTML!\r\n\r\nDo you want to continue ?\r\n\r\n"
              "File info:\r\nMimetype:application/octet-stream\r\nSize:" +
                  std::to_string(std::string(kPage).size()));
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(rows().empty());
    // Declining ends in Ready even with an empty list, unlike a page that was scanned and had no
    // links, which ends idle.
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(c->statusBar().Caption(), "Ready (0 Links)");

    host.answers = {MsgResult::Yes};
    get("/data.bin");
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(c->State(), kStateReady);
}

TEST_F(MainControllerTest, NoLinksOnAnEmptyListIsAnErrorButNotOverOldRows) {
    get("/empty.html");
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_EQ(host.lastText(), "Error: no links/references on page were found.");
    // The source view is filled although the scan found nothing, so the user can still look at the
    // page.
    EXPECT_EQ(c->sourceText(), "<html><body>nothing</body></html>");

    host.messages.clear();
    // With a row in the list, a page without links is no error: the Get ends Ready and leaves the
    // old row in place, even though this is not Add mode.
    c->links().append("old");
    get("/empty.html");
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(rows(), std::vector<std::string>{"old"});
}

TEST_F(MainControllerTest, OpenErrorShowsTheNetErrorAndGoesIdle) {
    // A port that was free a moment ago refuses the connection.
    int port = test::closedPort();
    c->setAddress("http://127.0.0.1:" + std::to_string(port) + "/x.html");
    c->cGo_Click();
    EXPECT_EQ(c->State(), kStateIdle);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Error: " + c->net().NetError());
    // The line before would also pass if both sides had an empty reason, so this checks that there
    // is one.
    EXPECT_FALSE(c->net().NetError().empty());
    EXPECT_EQ(c->getCaption(), "&Get");
}

TEST_F(MainControllerTest, AddressIsCompletedBeforeGet) {
    c->setAddress("   127.0.0.1:" + std::to_string(server->port()) + "/page.html");
    c->cGo_Click();
    EXPECT_EQ(c->addressBox().text(), server->url("/page.html"));
    EXPECT_EQ(c->State(), kStateReady);

    c->setAddress("");
    c->cGo_Click();
    EXPECT_EQ(host.lastText(),
              "Error: You have to Enter an URL !  (prot://server.dom/path/file.ext e.g.)");
}

TEST_F(MainControllerTest, SourceViewHoldsTheFirst32000CharactersWhileTheScanSeesAll) {
    get("/big.html");
    EXPECT_EQ(c->sourceText().size(), kSourceViewChars);
    // The link stands behind the part the view keeps, so finding it shows that the scan works on
    // the full text and not on the view's copy.
    EXPECT_EQ(rows(), std::vector<std::string>{"late.html"});
}

TEST_F(MainControllerTest, AutoBuildBaseAndAutoLeechAfterGet) {
    store.values.Auto_BuildBase = 2;
    store.values.Auto_Leech = 1;
    // The No leaves the list empty. The automatic download still starts after this Get, and its
    // refusal of an empty list is the message checked next.
    host.answers = {MsgResult::No};
    get("/data.bin");  // declined: State 2 with an empty list
    EXPECT_EQ(host.lastText(),
              "There are no links to be downloaded ! You first have to get an URL before "
              "downloading.");
    // A declined page does not set the BASE, although the mode in use would replace one.
    EXPECT_EQ(c->doc().base(), "");
    get("/page.html");
    // The page lies in the server's root, so its folder is "/".
    EXPECT_EQ(c->doc().base(), server->url("/"));
}

TEST_F(MainControllerTest, DoTextParseReplacesTheListAndEndsReady) {
    c->links().append("old");
    c->doTextParse("<a href=\"x.html\">x</a>\n<a href='y.html'>y</a>");
    EXPECT_EQ(rows(), (std::vector<std::string>{"x.html", "y.html"}));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(c->filterPadDocument().resetCopy().size(), 2u);
    // The bare line feed of the input is shown as CR LF in the source view.
    EXPECT_EQ(c->sourceText(), "<a href=\"x.html\">x</a>\r\n<a href='y.html'>y</a>");
}

// Only New Links over a file: page that gains three links between two Gets;
// with the setting off the same Gets fill the whole list and keep no record.
TEST_F(MainControllerTest, OnlyNewLinksKeepsWhatThePageAddedSinceItsLastGet) {
    const std::string page = dir / "index.html";
    const std::string address = "file://" + page;
    const std::string seen = dir / kSeenLinksFileName;
    const std::string before = "<a href=a.html></a><a href=b.html></a><a href=c.html></a>";
    // Holds the three old links and three new ones. The last has no closing tag and still counts,
    // and "N2.html" must come through with its capital.
    const std::string after = before + "<a href=n1.html></a><a href=N2.html></a><a href=n3.html>";
    // A file: page is not known to be HTML: the question is answered Yes and
    // only the errors are counted.
    auto errors = [&] {
        // Built anew from the host's messages on each call. The messages are not cleared in this
        // test, so the number of errors adds up over its steps.
        std::vector<std::string> e;
        for (const std::string& m : host.texts())
            if (m.starts_with("Error")) e.push_back(m);
        return e;
    };
    // Rewrites the same file and gets it under the same address, so that one Get can be compared
    // with the one before it.
    auto getPage = [&](const std::string& html) {
        test::writeBytes(page, html);
        c->setAddress(address);
        c->cGo_Click();
    };
    const std::vector<std::string> all = {"a.html",  "b.html",  "c.html",
                                          "n1.html", "N2.html", "n3.html"};

    getPage(before);
    getPage(after);
    EXPECT_EQ(rows(), all);
    EXPECT_EQ(c->statusBar().Caption(), "Ready (6 Links)");
    // Two Gets with the setting off must not leave a record. Otherwise the first Get below would
    // find its links already known.
    EXPECT_FALSE(std::filesystem::exists(seen));

    store.values.onlynew = true;
    getPage(before);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a.html", "b.html", "c.html"}));
    // Nothing is recorded for this address yet, so all three links are new.
    EXPECT_EQ(c->statusBar().Caption(), "3 new of 3 links");
    getPage(after);
    EXPECT_EQ(rows(), (std::vector<std::string>{"n1.html", "N2.html", "n3.html"}));
    // Six links on the page less the three recorded by the Get before leave three. The caption
    // counts the whole page while the list holds the new ones.
    EXPECT_EQ(c->statusBar().Caption(), "3 new of 6 links");
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(c->filterPadDocument().resetCopy(), rows());
    EXPECT_TRUE(errors().empty());

    // Nothing new: an empty list and the count, not the no-links error.
    getPage(after);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(c->statusBar().Caption(), "0 new of 6 links");
    // The empty list leaves the state idle, just as a page without links does, but here no error
    // is shown.
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_TRUE(errors().empty());

    // A Get that failed, or found no links, leaves the record as it was.
    const std::string record = test::readBytes(seen);
    // Without the file the Get fails, which gives the first error of this test.
    std::filesystem::remove(page);
    c->setAddress(address);
    c->cGo_Click();
    EXPECT_EQ(errors().size(), 1u);
    getPage("<p>no links today</p>");
    EXPECT_EQ(errors().back(), "Error: no links/references on page were found.");
    // Compared byte for byte: had the failed or the empty Get rewritten the record, the next Get
    // with the setting on would take old links for new ones.
    EXPECT_EQ(test::readBytes(seen), record);

    // Switched off again, the whole page is back and the record stays.
    store.values.onlynew = false;
    getPage(after);
    EXPECT_EQ(rows(), all);
    EXPECT_EQ(test::readBytes(seen), record);
}

TEST_F(MainControllerTest, FolderBoxCheckColoursAndTrailingSlash) {
    const std::string sub = dir / "sub";
    std::filesystem::create_directory(sub);
    test::writeBytes(dir / "file", "x");
    struct Case {
        std::string text, savedir;
        bool red;
    };
    // Spaces around the text are dropped, and a slash is added where there is none but not
    // doubled. A missing folder turns red yet still gets the slash; a path that names a file turns
    // red and is stored without one.
    for (const Case& k :
         {Case{"  " + sub + "  ", sub + "/", false}, Case{sub + "/", sub + "/", false},
          Case{dir / "missing", dir / "missing/", true}, Case{dir / "file", dir / "file", true}}) {
        SCOPED_TRACE(k.text);
        c->setFolderFromUser(k.text);
        EXPECT_EQ(store.values.savedir, k.savedir);
        EXPECT_EQ(c->folderRed(), k.red);
    }
}

// The folder box follows the settings-changed notice, whoever sends it: it
// shows the download folder the preferences stored, with its "/".
TEST_F(MainControllerTest, TheFolderBoxShowsTheStoredFolderOnTheSettingsNotice) {
    const std::string stored = dir / "stored";
    std::filesystem::create_directory(stored);
    c->setFolderFromUser(dir / "typed/");
    store.values.savedir = stored;
    store.changed.notify(store.values);
    EXPECT_EQ(c->folderBox().text(), stored);
    EXPECT_EQ(store.values.savedir, stored + "/");
    EXPECT_FALSE(c->folderRed());
}

TEST_F(MainControllerTest, FavouritesAndTheDefaultFolder) {
    // Favourites are kept as one comma-separated text, and favouriteChecked() gives the position
    // in it: "b" is 1, and -1 means that none matches.
    store.values.savedirs = "a,b";
    EXPECT_EQ(c->zmDir_Build(), (std::vector<std::string>{"a", "b"}));
    c->chooseFavourite("b");
    // A favourite is stored just as it was written, without the slash that typed and browsed
    // folders get.
    EXPECT_EQ(store.values.savedir, "b");
    EXPECT_EQ(c->folderBox().text(), "b");
    EXPECT_EQ(c->folderTip(), "b");
    EXPECT_EQ(c->favouriteChecked(), 1);
    EXPECT_FALSE(c->defaultFolderChecked());
    c->chooseDefaultFolder();
    EXPECT_EQ(store.values.savedir, dir / "tmp/");
    EXPECT_TRUE(c->defaultFolderChecked());
    EXPECT_EQ(c->favouriteChecked(), -1);
    store.values.savedirs.clear();
    EXPECT_TRUE(c->zmDir_Build().empty());

    // The scripted answer of the folder dialog. It has no trailing slash, and the controller adds
    // one when storing it.
    host.folderChoice = dir / "chosen";
    c->zmFprefDownloadfolder_Click();
    EXPECT_EQ(store.values.savedir, dir / "chosen/");
    EXPECT_EQ(host.lastFolderDialog.first, "Download Folder");
}

TEST_F(MainControllerTest, SwitchingOffTheLastParseModeSwitchesLinksOn) {
    EXPECT_TRUE(c->parseModeChecked(0));
    // Mode 0 is links and mode 1 images. From links on and images off, the toggles give both on,
    // then images alone, then neither, and that last state is turned back into links alone.
    c->toggleParseMode(1);
    c->toggleParseMode(0);
    EXPECT_FALSE(c->parseModeChecked(0));
    c->toggleParseMode(1);  // images off too: nothing left
    EXPECT_TRUE(store.values.scanlink);
    EXPECT_FALSE(store.values.scanimg);
    // Closing the menu is what writes the settings; the file must then have content.
    c->parseMenuClosed();
    EXPECT_FALSE(test::readBytes(store.settingsFile()).empty());
}

TEST_F(MainControllerTest, ListMenuIndicesMapToCommands) {
    host.setClipboard("x\r\ny");
    c->zmLIcp_Click(1001);  // Paste List
    EXPECT_EQ(rows(), (std::vector<std::string>{"x", "y"}));
    c->zmLIcp_Click(0);  // Copy List
    // Pasting splits at CR LF, while copying joins the rows with a plain line feed and puts none
    // after the last.
    EXPECT_EQ(host.clipboard, "x\ny");
    // Separator positions are passed over in silence, while an index that belongs to no command,
    // such as 5, is reported.
    for (int separator : {3, 6, 10}) c->zmLIcp_Click(separator);
    EXPECT_TRUE(host.messages.empty());
    c->zmLIcp_Click(5);
    EXPECT_EQ(host.lastText(), "Internal: Menuitem not Mapped");
}

TEST_F(MainControllerTest, DownloadButtonsRefuseAnEmptyListAndStopAsksFirst) {
    // The list is still empty here, so the press brings a message.
    c->pauseDownload();
    EXPECT_EQ(host.messages.size(), 1u);
    c->links().append("a");
    // The state is set directly, so the buttons can be tested without a transfer running.
    c->setState(kStateDownloading);
    EXPECT_TRUE(c->controlEnabled(StateControl::PauseDownload));
    // Cancel counts as No: the state changes on Yes alone.
    for (MsgResult no : {MsgResult::No, MsgResult::Cancel}) {
        host.answers = {no};
        c->stopDownload();
        EXPECT_EQ(c->State(), kStateDownloading);
    }
    EXPECT_EQ(host.messages.back().title, "Stop pressed");
    EXPECT_EQ(host.messages.back().defaultButton, 2);
    host.answers = {MsgResult::Yes};
    c->stopDownload();
    // Yes records a request to stop; the state does not go straight to idle or ready.
    EXPECT_EQ(c->State(), kStateStopRequested);
    c->setState(kStatePaused);
    // From the paused state the start button goes back to downloading.
    c->startDownload();
    EXPECT_EQ(c->State(), kStateDownloading);
}

// Paste Entry selects the row added last. Rows only ever go in at the end,
// so that is the last row, also when the pasted text was already there and
// nothing went in; a text of spaces on an empty list leaves no selection.
TEST_F(MainControllerTest, PasteEntrySelectsTheRowAddedLast) {
    struct Case {
        std::vector<std::string> before;
        int selected;
        std::string clipboard;
        std::size_t rowsAfter;
        int selectedAfter;
    };
    // The second case pastes "B" over an existing "b": the comparison ignores case, so the count
    // stays 3, but the selection still moves from row 0 to row 2. In the last case the text has
    // more than spaces, so a row goes in and becomes selected.
    const Case cases[] = {
        {{"a", "b", "c"}, 0, "new", 4, 3},
        {{"a", "b", "c"}, 0, "B", 3, 2},
        {{}, -1, "   ", 0, -1},
        {{}, -1, " x ", 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clipboard);
        // The rows go in before the selection is set, since the index refers to them.
        c->links().assign(k.before);
        c->links().select(k.selected);
        host.setClipboard(k.clipboard);
        c->TvCommand(1002);
        EXPECT_EQ(c->links().size(), k.rowsAfter);
        EXPECT_EQ(c->links().selected(), k.selectedAfter);
        EXPECT_EQ(c->statusBar().Caption(), "Ready (" + std::to_string(k.rowsAfter) + " Links)");
    }
}

// A tool window that writes what is asked of it into a shared journal and
// stays loaded when it refuses to unload.
class JournalWindow : public FilterPadLink {
  public:
    // The journal is held by reference and shared by the windows of a case, so their entries form
    // one sequence. It must outlive them.
    JournalWindow(std::string name, std::vector<std::string>& journal, bool refuses = false)
        : name_(std::move(name)), journal_(journal), refuses_(refuses) {}
    bool loaded() const override { return loaded_; }
    bool visible() const override { return false; }
    void showWindow() override {}
    void hideWindow() override {}
    void load() override {}
    bool unload() override {
        journal_.push_back("unload " + name_);
        // The attempt is noted even when it is refused; a refusing window simply stays loaded.
        if (!refuses_) loaded_ = false;
        return true;  // the answer is not what counts: whether it is still loaded is
    }
    void TvCommands_FC(int) override {}
    void stateApplied(int) override {}

  private:
    std::string name_;
    std::vector<std::string>& journal_;
    bool refuses_;
    bool loaded_ = true;
};

// The generator's window, writing into the same journal.
class JournalGenerator : public GeneratorLink {
  public:
    explicit JournalGenerator(std::vector<std::string>& journal) : window_("generator", journal) {}
    bool loaded() const override { return window_.loaded(); }
    bool visible() const override { return false; }
    void showWindow() override {}
    void hideWindow() override {}
    bool unload() override { return window_.unload(); }
    void stateApplied(bool) override {}

  private:
    JournalWindow window_;
};

// The info window in the close sequence: unloaded like the others.
class JournalInfo : public InfoWindowLink {
  public:
    JournalInfo(std::string name, std::vector<std::string>& journal)
        : window_(std::move(name), journal) {}
    bool loaded() const override { return window_.loaded(); }
    bool visible() const override { return false; }
    void showWindow() override {}
    void hideWindow() override {}
    bool unload() override { return window_.unload(); }
    void GetInfo(const std::string&, const std::string&, const std::string&) override {}

  private:
    JournalWindow window_;
};

TEST_F(MainControllerTest, CloseSequenceInItsOrderAndARefusalCancelsIt) {
    struct Case {
        const char* refusing;  // the window that refuses, or ""
        std::vector<std::string> journal;
        bool closes;
    };
    // A pad that refuses keeps the scanner from being asked at all, while the generator and the
    // info window are still unloaded. A refusing scanner holds back none of the others. The
    // settings are written in each case, also when the close is cancelled.
    const Case cases[] = {
        {"",
         {"history saved", "question", "unload pad", "unload scanner", "unload generator",
          "unload info", "settings written"},
         true},
        {"pad",
         {"history saved", "question", "unload pad", "unload generator", "unload info",
          "settings written"},
         false},
        {"scanner",
         {"history saved", "question", "unload pad", "unload scanner", "unload generator",
          "unload info", "settings written"},
         false},
    };
    // Without this setting the question, which the journal expects in each case, would not be
    // asked.
    store.values.confirmclose = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.refusing);
        std::vector<std::string> journal;
        JournalWindow pad("pad", journal, std::string(k.refusing) == "pad");
        JournalWindow scanner("scanner", journal, std::string(k.refusing) == "scanner");
        JournalGenerator generator(journal);
        JournalInfo info("info", journal);
        c->filterPad = &pad;
        c->scanner = &scanner;
        c->generator = &generator;
        c->infoWindow = &info;
        // Both files are removed so that finding them later proves that this close wrote them, not
        // an earlier case.
        std::filesystem::remove(store.addressHistoryFile());
        std::filesystem::remove(store.settingsFile());
        // Runs while the question is being asked. Looking for the history file at that moment is
        // how the test sees that the history was saved before the question.
        host.onMessage = [&](const MsgBox& box) {
            if (std::filesystem::exists(store.addressHistoryFile()))
                journal.push_back("history saved");
            journal.push_back("question");
            EXPECT_EQ(box.text, "do you really want to quit tarvik ?");
        };
        host.answers = {MsgResult::Yes};
        // Gives the log something to unload, so that the check after the close means something.
        c->log().addMessage("loaded");
        ASSERT_TRUE(c->net().sessionOpen());
        bool closed = c->closeRequested();
        // Looked at after the close has returned, so this entry shows that the settings were
        // written but not at which point of the sequence.
        if (std::filesystem::exists(store.settingsFile())) journal.push_back("settings written");
        EXPECT_EQ(journal, k.journal);
        EXPECT_EQ(closed, k.closes);
        EXPECT_FALSE(c->log().loaded());  // unloaded also when the close is cancelled
        // The net session ends only when the close goes through; after a refusal the program runs
        // on and still needs it.
        EXPECT_EQ(c->net().sessionOpen(), !k.closes);
        // Opens the session again after a close that ended it, as the next case asserts an open
        // one at its start.
        c->TarvikNetReInit();
        // The windows are locals of this pass of the loop while the controller lives on, so its
        // pointers must be cleared before they go.
        c->filterPad = nullptr;
        c->scanner = c->infoWindow = nullptr;
        c->generator = nullptr;
    }
}

// An info window that notes every opening as "entry | referrer | BASE".
class RecordingInfo : public InfoWindowLink {
  public:
    bool loaded() const override { return shown; }
    bool visible() const override { return shown; }
    void showWindow() override { shown = true; }
    void hideWindow() override { shown = false; }
    bool unload() override {
        shown = false;
        return true;
    }
    void GetInfo(const std::string& address, const std::string& referrer,
                 const std::string& base) override {
        openings.push_back(address + " | " + referrer + " | " + base);
        // Being given an entry also shows the window, so the test has to hide it again before
        // trying the hidden case.
        shown = true;
    }
    bool shown = false;
    std::vector<std::string> openings;
};

TEST_F(MainControllerTest, InfoHandsTheRowUnchangedAndFollowsTheSelectionWhileShown) {
    RecordingInfo info;
    c->infoWindow = &info;
    c->setAddress("http://h/d/index.html");
    c->setBase("http://h/d/");
    // Built from what the controller holds after setting the address and the BASE, so the test
    // does not depend on how either is tidied.
    const std::string tail = " | " + c->addressBox().text() + " | " + c->doc().base();
    c->links().assign({"f.zip", "http://x.example/y"});
    c->links().select(0);
    c->infoEntry();
    // With no row selected it works on the empty entry.
    c->links().select(-1);
    c->infoEntry();
    // The second opening is the tail alone: an empty entry, followed by the same referrer and
    // BASE.
    EXPECT_EQ(info.openings, (std::vector<std::string>{"f.zip" + tail, tail}));

    // A new selection is shown only while the window is.
    info.openings.clear();
    // The openings above left the window shown. Hidden, it must not be given the newly selected
    // row.
    info.hideWindow();
    c->links().select(1);
    c->selectedRowChanged();
    EXPECT_TRUE(info.openings.empty());
    info.showWindow();
    c->links().select(0);
    c->selectedRowChanged();
    EXPECT_EQ(info.openings, (std::vector<std::string>{"f.zip" + tail}));
    // `info` ends with this test while the controller is destroyed later, so the pointer is taken
    // back first.
    c->infoWindow = nullptr;
}

}  // namespace
}  // namespace tv
