#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "core/textfile.h"
#include "support/lineends.h"
#include "support/tempdir.h"

namespace tv {
namespace {

// The record a default start gives with program folder P.
Settings defaultsFor(const std::string& p) {
    Settings s;
    // The only default that depends on the folder. The text is appended as is, so p must end in a
    // separator.
    s.savedir = p + "tmp/";
    return s;
}

struct ReadCase {
    const char* name;
    std::string file;
    std::function<void(Settings&)> expect;  // applied to the defaults
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadTest, DefaultStartWithFile) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    // The file has to exist before Settings_Defaults runs, since that call reads it. The name
    // passed there is "Tarvik", yet tarvik.ini is read: the name is put in lower case.
    test::writeBytes(dir / "tarvik.ini", c.file);
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "Tarvik");
    Settings expected = defaultsFor(dir.path());
    c.expect(expected);
    EXPECT_EQ(store.values, expected) << c.name;
}

const ReadCase kReadCases[] = {
    {"only scanlink off", "scanlink=0\r\n", [](Settings& s) { s.scanlink = false; }},
    {"empty file", "", [](Settings&) {}},
    {"on-switch of a word is off", "confirmclose=abc", [](Settings& s) { s.confirmclose = false; }},
    {"on-switch of 2 is on; last occurrence wins", "confirmclose=0\r\nconfirmclose=2\r\n",
     [](Settings&) {}},
    {"on-switch reads a leading number, not a word", "ReRouteAuto=True\r\nconfirmclose=0.4",
     [](Settings& s) { s.confirmclose = false; }},
    {"leading number with unit", "nettimeout=15000 ms", [](Settings& s) { s.nettimeout = 15000; }},
    {"legacy names", "ReRootAuto=1\r\nReRootAutoClose=7\r\n",
     [](Settings& s) { s.ReRouteAuto = s.ReRouteAutoClose = true; }},
    {"savedir gains its trailing separator", "savedir=/data/dl",
     [](Settings& s) { s.savedir = "/data/dl/"; }},
    {"savedir with separator stays", "savedir=/data/dl/",
     [](Settings& s) { s.savedir = "/data/dl/"; }},
    {"comment", "//scanlink=0\r\n  // scanlink=0\r\n", [](Settings&) {}},
    {"leading spaces before an entry count", "   scanlink=0   \r\n",
     [](Settings& s) { s.scanlink = false; }},
    {"space before = is part of the key", "scanlink =0\r\n", [](Settings&) {}},
    {"keys are case-sensitive; unknown keys and lines without = ignored",
     "Scanlink=0\r\nfoo=1\r\nscanlink\r\n\r\n", [](Settings&) {}},
    {"value may hold = and keeps spaces after the first =", "netProxy= a=b= c  ",
     [](Settings& s) { s.netProxy = " a=b= c"; }},
    {"user-agent", "user-agent=Agent/1.0", [](Settings& s) { s.user_agent = "Agent/1.0"; }},
    {"invalid Integer keeps the value",
     "winrefinerw=300\r\nwinrefinerw=wide\r\nScanner_Cache=3000000000\r\n"
     "Scanner_LevelDepth=3\r\nScanner_LevelDepth=12abc\r\nwinrefinerh=\r\n",
     [](Settings& s) { s.winrefinerw = 300, s.Scanner_LevelDepth = 3; }},
    {"Integer forms",
     "winrefinerot=2.5\r\nwinrefinerol=3.5\r\nwinrefinerw=1e3\r\nwinrefinerh=-7\r\n"
     "Refiner_FrameSize=+12\r\nRefiner_FrameChk= 5\r\nRefiner_AAchk=-2147483648\r\n"
     "Refiner_OWval=2147483647.4\r\nRefiner_CUopts=.5e1\r\n",
     [](Settings& s) {
         s.winrefinerot = 2, s.winrefinerol = 4, s.winrefinerw = 1000, s.winrefinerh = -7;
         s.Refiner_FrameSize = 12, s.Refiner_FrameChk = 5;
         s.Refiner_AAchk = std::numeric_limits<int>::min();
         s.Refiner_OWval = std::numeric_limits<int>::max(), s.Refiner_CUopts = 5;
     }},
    {"Integer out of 32 bits keeps the value", "Refiner_FTopts=2147483647.5\r\nScanner_Cache=1e400",
     [](Settings&) {}},
    {"Flag forms",
     "scanimg=TRUE\r\nscanlink=false\r\nscanwildsrc=-1\r\nRefiner_AutoShow=yes\r\n"
     "scantxthttp=0.0\r\nRefiner_AutoApply=0.4\r\nnetsizeforce=1e-400\r\n",
     [](Settings& s) {
         s.scanimg = true, s.scanlink = false, s.scanwildsrc = true;
         s.Refiner_AutoApply = true, s.netsizeforce = true;
     }},
    {"Flag words and numbers after blanks",
     "scanimg= True\r\nscanlink=  FALSE\r\nscanwildsrc= 1\r\nRefiner_AutoShow= no\r\n",
     [](Settings& s) { s.scanimg = true, s.scanlink = false, s.scanwildsrc = true; }},
    {"Leading number forms",
     "netsizemin= 12.5kb\r\nnetsizemax=5\r\nnetsizemax=abc\r\nfileexistsdo=99999999999\r\n"
     "netProxyUse=-3e2x\r\nfilenaming=2.5\r\nnettimeout=-1e999\r\n",
     [](Settings& s) {
         s.netsizemin = 12, s.netsizemax = 0, s.fileexistsdo = std::numeric_limits<int>::max();
         s.netProxyUse = -300, s.filenaming = 2, s.nettimeout = std::numeric_limits<int>::min();
     }},
    {"a lone CR and a LF each end a line", "scanlink=0\rscanimg=1\r\nsavedirs=a\nnettimeout=7\n",
     [](Settings& s) { s.scanlink = false, s.scanimg = true, s.savedirs = "a", s.nettimeout = 7; }},
    {"aria2 target: address and secret as text, = and spaces kept",
     "ReRoute_Aria2Rpc=http://srv:6800/jsonrpc\r\nReRoute_Aria2Secret= s=3 t\r\n",
     [](Settings& s) {
         s.ReRoute_Aria2Rpc = "http://srv:6800/jsonrpc", s.ReRoute_Aria2Secret = " s=3 t";
     }},
    {"negative Auto_Leech is kept as read", "Auto_Leech=-3",
     [](Settings& s) { s.Auto_Leech = -3; }},
};

INSTANTIATE_TEST_SUITE_P(Rules, SettingsReadTest, ::testing::ValuesIn(kReadCases));

TEST(Settings, DefaultsComputeThePaths) {
    SettingsStore store;
    // The folder does not exist, so no file can change the defaults. It is given without its
    // trailing separator and with capitals in the name, to show that the first is added and the
    // second lowered.
    store.Settings_Defaults("/nonexistent-tarvik-folder/prog", "TarVik");
    EXPECT_EQ(store.programFolder(), "/nonexistent-tarvik-folder/prog/");
    EXPECT_EQ(store.settingsFile(), "/nonexistent-tarvik-folder/prog/tarvik.ini");
    EXPECT_EQ(store.addressHistoryFile(), "/nonexistent-tarvik-folder/prog/tarvik.hst");
    EXPECT_EQ(store.folderHistoryFile(), "/nonexistent-tarvik-folder/prog/tarvik.dir.hst");
    EXPECT_EQ(store.values, defaultsFor("/nonexistent-tarvik-folder/prog/"));
}

// The config folder's default download folder stands in for "tmp/"; a
// savedir of the file still wins over it.
TEST(Settings, DefaultSaveDirGiven) {
    test::TempDir dir;
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik", "/home/u/Downloads/tarvik/");
    Settings expected = defaultsFor(dir.path());
    expected.savedir = "/home/u/Downloads/tarvik/";
    EXPECT_EQ(store.values, expected);
    EXPECT_EQ(store.defaultSaveDir(), "/home/u/Downloads/tarvik/");

    test::writeBytes(dir / "tarvik.ini", "savedir=/data/dl\r\n");
    store.Settings_Defaults(dir.path(), "tarvik", "/home/u/Downloads/tarvik/");
    EXPECT_EQ(store.values.savedir, "/data/dl/");
    // The file's savedir changes values.savedir only; the default folder stays the one passed in.
    EXPECT_EQ(store.defaultSaveDir(), "/home/u/Downloads/tarvik/");
    // Without the third argument the default returns to "tmp/" under the program folder: it is
    // worked out anew at each call, not carried over from the last one.
    store.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(store.defaultSaveDir(), dir / "tmp/");
}

// tarvik.ini as a text editor writes it: every line is read, in every
// line-end form, and the mode of Auto_BuildBase it names is kept.
TEST(Settings, EveryLineOfAnEditedFileIsRead) {
    const std::string lf = test::readBytes(std::string(TARVIK_FIXTURES) + "/tarvik_lf.ini");
    for (const test::LineEndForm& form : test::kLineEndForms) {
        test::TempDir dir;
        test::writeBytes(dir / "tarvik.ini", test::withLineEnds(lf, form.end));
        SettingsStore store;
        store.Settings_Defaults(dir.path(), "tarvik");
        Settings expected = defaultsFor(dir.path());
        expected.scanlink = false, expected.savedir = "/data/dl/", expected.nettimeout = 1234;
        expected.Auto_BuildBase = 0, expected.user_agent = "Agent/1.0";
        EXPECT_EQ(store.values, expected) << form.name;
    }
}

// A fresh settings file builds the BASE from every page a Get reads, so its
// relative links resolve against the page they came from.
TEST(Settings, AFreshStartBuildsTheBaseEverytime) {
    test::TempDir dir;
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(store.values.Auto_BuildBase, 2);
    ASSERT_TRUE(store.Settings_Write());
    EXPECT_NE(test::readBytes(store.settingsFile()).find("\r\nAuto_BuildBase=2\r\n"),
              std::string::npos);
}

TEST(Settings, DefaultAgentNamesThisDesktopAndVersion) {
    // TARVIK_VERSION is joined to the text by the compiler, so it must expand to a string literal.
    EXPECT_EQ(Settings{}.user_agent, "Mozilla/5.0 (X11; Linux x86_64) tarvik/" TARVIK_VERSION);
}

TEST(Settings, DefaultFileMatchesFixtureAndReadsBack) {
    SettingsStore store;
    // An executable name whose settings file does not exist there: the start
    // sees only defaults.
    store.Settings_Defaults("/opt/tarvik/", "tarvik-no-such-settings-file");
    test::TempDir dir;
    // Writes to the given path instead of the store's own settings file, so nothing under /opt is
    // touched.
    ASSERT_TRUE(store.Settings_Write(dir / "tarvik.ini"));
    // Compared byte for byte: a changed default, key order or number format needs the fixture
    // changed with it. The fixed program folder keeps savedir the same on every run.
    EXPECT_EQ(test::readBytes(dir / "tarvik.ini"),
              test::readBytes(std::string(TARVIK_FIXTURES) + "/tarvik_default.ini"));

    SettingsStore again;
    again.Settings_Defaults(dir.path(), "tarvik");
    // Holds although the second store has another program folder: savedir comes from the file and
    // wins over the default under dir.
    EXPECT_EQ(again.values, store.values);
}

TEST(Settings, EveryKeyRoundTrips) {
    // Distinct values everywhere, so two keys sharing a member or a key left
    // out of the file both show.
    Settings s;
    int n = 1;
    auto i = [&n] { return 10 * n++; };
    auto t = [&n] { return "t" + std::to_string(n++) + " =x"; };
    s.winrefinerot = i(), s.winrefinerol = i(), s.winrefinerw = i(), s.winrefinerh = i();
    s.savedir = "/d/" + t() + "/", s.savedirs = t(), s.fileexistsdo = i(), s.filenaming = i();
    s.filenameredirect = true;
    s.user_agent = t(), s.nettimeout = i(), s.netProxyUse = i(), s.netProxy = t();
    s.netsizeforce = s.netsizenull = true, s.netsizemin = i(), s.netsizemax = i();
    s.netmimetypeforce = true, s.netsizemimetype = t(), s.netdownloadignoretext = true;
    s.netretrymax = i(), s.netpagemax = i();
    s.scanlink = false, s.scanimg = s.scanwildsrc = s.scantxthttp = true;
    s.ReRouteAutoClose = s.ReRouteAuto = true, s.ReRouteDefaultId = t();
    s.ReRoute_Aria2Rpc = t(), s.ReRoute_Aria2Secret = t();
    s.confirmclose = false, s.Auto_BuildBase = i(), s.Auto_Leech = i();
    s.Auto_CBmonitor = s.Auto_CBmonitor_GetChange = true, s.Auto_Close = i();
    s.Refiner_AutoShow = false, s.Refiner_AutoApply = s.Refiner_AutoHide = true;
    s.Refiner_FrameSize = i(), s.Refiner_FrameChk = i(), s.Refiner_AAchk = i();
    s.Refiner_PSsuffix = t(), s.Refiner_PSprefix = t(), s.Refiner_PSprefixcut = i();
    s.Refiner_PSinvert = i(), s.Refiner_FRfind = t(), s.Refiner_FRreplace = t();
    s.Refiner_FRmatchPos = i(), s.Refiner_FRmatchMode = i();
    s.Refiner_FRmatchCase = s.Refiner_FRmatchNot = true;
    s.Refiner_OWval = i(), s.Refiner_OWtext = t(), s.Refiner_CUopts = i();
    s.Refiner_FTentries = t(), s.Refiner_FTopts = i();
    s.Scanner_Cache = i(), s.Scanner_ForeignRedirectScan = true, s.Scanner_ListTake = false;
    s.Scanner_LevelMode = i(), s.Scanner_LevelDepth = i(), s.Scanner_LinkCollectAll = false;
    s.Scanner_TextTypes = t(), s.Scanner_ReadMax = i();
    s.webserver = t(), s.weburlver = t(), s.webhomepage = t();
    s.Tlb_DownloadDirectory = true;

    test::TempDir dir;
    SettingsStore a;
    a.Settings_Defaults(dir.path(), "tarvik");
    a.values = s;
    ASSERT_TRUE(a.Settings_Write());
    SettingsStore b;
    b.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(b.values, s);
}

// A text holding a CR (a line end to the reader), an LF or another control
// character, from a server's reply or a pasted box, is written as one line:
// it can never add keys (a proxy, another aria2 address) to the file.
TEST(Settings, EveryTextValueIsWrittenAsOneLine) {
    using S = Settings;
    std::string S::*texts[] = {
        &S::savedir,          &S::savedirs,          &S::user_agent,        &S::netProxy,
        &S::netsizemimetype,  &S::ReRouteDefaultId,  &S::ReRoute_Aria2Rpc,  &S::ReRoute_Aria2Secret,
        &S::Refiner_PSsuffix, &S::Refiner_PSprefix,  &S::Refiner_FRfind,    &S::Refiner_FRreplace,
        &S::Refiner_OWtext,   &S::Refiner_FTentries, &S::Scanner_TextTypes, &S::webserver,
        &S::weburlver,        &S::webhomepage,
    };
    const std::string injected =
        "v\rnetProxyUse=1\rnetProxy=attacker:8080\r\nReRoute_Aria2Rpc=http://attacker/"
        "\nx\x01\x7f\tend";
    const std::string oneLine =
        "vnetProxyUse=1netProxy=attacker:8080ReRoute_Aria2Rpc=http://attacker/xend";
    test::TempDir dir;
    SettingsStore a;
    a.Settings_Defaults(dir.path(), "tarvik");
    for (auto m : texts) a.values.*m = injected;
    ASSERT_TRUE(a.Settings_Write());
    EXPECT_EQ(splitTextLines(test::readBytes(a.settingsFile())).size(),
              splitTextLines(SettingsText(Settings{})).size());
    SettingsStore b;
    b.Settings_Defaults(dir.path(), "tarvik");
    Settings expected = a.values;
    for (auto m : texts) expected.*m = oneLine;
    expected.savedir = oneLine + "/";
    EXPECT_EQ(b.values, expected);
    EXPECT_EQ(b.values.netProxyUse, 0);
}

TEST(Settings, WriteFormats) {
    Settings s;
    s.Auto_CBmonitor = true;
    s.Auto_CBmonitor_GetChange = true;
    s.Auto_Leech = -3;
    s.Auto_Close = -2;
    s.netsizemin = -5;
    std::string text = SettingsText(s);
    // The line ends on both sides pin the whole line, so that =1 cannot match the start of a
    // longer number.
    EXPECT_NE(text.find("\r\nAuto_CBmonitor=1\r\n"), std::string::npos);
    // This switch is written as -1 when on, unlike Auto_CBmonitor above.
    EXPECT_NE(text.find("\r\nAuto_CBmonitor_GetChange=-1\r\n"), std::string::npos);
    // Auto_Leech and Auto_Close are written without their sign, while netsizemin below keeps it.
    EXPECT_NE(text.find("\r\nAuto_Leech=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAuto_Close=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nnetsizemin=-5\r\n"), std::string::npos);
}

TEST(Settings, SmallestIntegerOfAnAbsoluteKeyReadsBack) {
    test::TempDir dir;
    SettingsStore a;
    a.Settings_Defaults(dir.path(), "tarvik");
    // The smallest int has no positive counterpart: 2147483648 does not fit, and negating it as an
    // int is undefined. Whatever the writer puts in the file has to read back as the same number.
    a.values.Auto_Leech = a.values.Auto_Close = std::numeric_limits<int>::min();
    ASSERT_TRUE(a.Settings_Write());
    SettingsStore b;
    b.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(b.values.Auto_Leech, std::numeric_limits<int>::min());
    EXPECT_EQ(b.values.Auto_Close, std::numeric_limits<int>::min());
}

TEST(Settings, LegacyKeyIsWrittenUnderItsNewName) {
    test::TempDir dir;
    test::writeBytes(dir / "tarvik.ini", "ReRootAuto=1\r\n");
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik");
    ASSERT_TRUE(store.values.ReRouteAuto);
    ASSERT_TRUE(store.Settings_Write());
    std::string text = test::readBytes(dir / "tarvik.ini");
    EXPECT_NE(text.find("\r\nReRouteAuto=1\r\n"), std::string::npos);
    // The old line is gone from the file, not kept beside the new one.
    EXPECT_EQ(text.find("ReRoot"), std::string::npos);
}

TEST(Settings, DefaultIdLooksUpItsRow) {
    test::TempDir dir;
    test::writeBytes(dir / "tarvik.ini", "ReRouteDefaultId=dm\r\n");
    SettingsStore without;
    without.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(without.values.ReRouteDefaultId, "dm");
    // With no lookup function set, the id is still read and the row is -1.
    EXPECT_EQ(without.values.ReRouteDefaultRow, -1);

    SettingsStore with;
    std::string asked;
    // Must be set before Settings_Defaults, which makes the call while it loads the file.
    with.lookupReRouteRow = [&asked](const std::string& id) {
        asked = id;
        return 4;
    };
    with.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(asked, "dm");
    EXPECT_EQ(with.values.ReRouteDefaultRow, 4);
}

TEST(Settings, WriteFailureIsReported) {
    test::TempDir dir;
    SettingsStore store;
    // The folder is missing, so the file cannot be created. Settings_Defaults accepts such a
    // folder; the failure shows only in the result of Settings_Write.
    store.Settings_Defaults(dir / "missing/", "tarvik");
    EXPECT_FALSE(store.Settings_Write());
}

// Two instances of the program over one folder (New Process, or a second
// start): each write puts only the keys its own instance changed over the
// file as it is then, so a change the other stored survives this one's
// stale copy.
TEST(Settings, TwoInstancesEachWriteOnlyWhatTheyChanged) {
    test::TempDir dir;
    // A folder without its "/" is written with it, as a start reads it.
    test::writeBytes(dir / "tarvik.ini",
                     "nettimeout=1000\r\nuser-agent=Old/1\r\nsavedir=/data/dl\r\n");
    SettingsStore a, b;
    a.Settings_Defaults(dir.path(), "tarvik");
    b.Settings_Defaults(dir.path(), "tarvik");
    auto now = [&dir] {
        SettingsStore reread;
        reread.Settings_Defaults(dir.path(), "tarvik");
        return reread.values;
    };

    a.values.user_agent = "New/2";  // stored with Ok in the first window
    ASSERT_TRUE(a.Settings_Write());
    b.values.Tlb_DownloadDirectory = true;  // the second one closes last
    ASSERT_TRUE(b.Settings_Write());
    EXPECT_EQ(now().user_agent, "New/2");
    EXPECT_TRUE(now().Tlb_DownloadDirectory);
    EXPECT_EQ(now().nettimeout, 1000);

    // A write without a change since the last one writes nothing new.
    b.values.nettimeout = 2000;
    ASSERT_TRUE(b.Settings_Write());
    ASSERT_TRUE(a.Settings_Write());
    EXPECT_EQ(now().nettimeout, 2000);
    EXPECT_EQ(now().user_agent, "New/2");

    // Compared with what this instance last wrote: back to the value it
    // first read is a change once it wrote another.
    a.values.nettimeout = 3000;
    ASSERT_TRUE(a.Settings_Write());
    b.values.nettimeout = 4000;
    ASSERT_TRUE(b.Settings_Write());
    a.values.nettimeout = 1000;
    ASSERT_TRUE(a.Settings_Write());
    ASSERT_TRUE(b.Settings_Write());
    EXPECT_EQ(now().nettimeout, 1000);
    EXPECT_EQ(test::readBytes(dir / "tarvik.ini"), SettingsText(now()));
}

// Reading the settings file again takes its values as this instance's own
// unchanged ones: a later write leaves what another instance stored since.
TEST(Settings, ReadingTheFileAgainTakesItsValuesAsUnchanged) {
    test::TempDir dir;
    SettingsStore a, b;
    a.Settings_Defaults(dir.path(), "tarvik");
    b.Settings_Defaults(dir.path(), "tarvik");
    b.values.netProxy = "first:3128";
    ASSERT_TRUE(b.Settings_Write());
    a.Settings_Read(a.settingsFile());
    ASSERT_EQ(a.values.netProxy, "first:3128");
    b.values.netProxy = "second:3128";
    ASSERT_TRUE(b.Settings_Write());
    ASSERT_TRUE(a.Settings_Write());
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(reread.values.netProxy, "second:3128");
}

// A write that failed leaves its changes pending: the next one still puts
// them over what another instance wrote meanwhile.
TEST(Settings, AFailedWriteKeepsItsChangesForTheNext) {
    test::TempDir dir;
    SettingsStore a, b;
    a.Settings_Defaults(dir.path(), "tarvik");
    b.Settings_Defaults(dir.path(), "tarvik");
    std::filesystem::create_directory(a.settingsFile());
    a.values.savedirs = "/fav/";
    ASSERT_FALSE(a.Settings_Write());
    std::filesystem::remove(a.settingsFile());
    b.values.scanimg = true;
    ASSERT_TRUE(b.Settings_Write());
    ASSERT_TRUE(a.Settings_Write());
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(reread.values.savedirs, "/fav/");
    EXPECT_TRUE(reread.values.scanimg);
}

TEST(Settings, ParseModes) {
    Settings s;
    EXPECT_EQ(s.parseModes(), 1);
    // Replaces all four switches, not just the ones named: 2 turns on scanimg and 8 scantxthttp,
    // while scanlink, which is bit 1 and on by default, goes off. Reading them back gives 2 + 8 =
    // 10.
    s.setParseModes(2 | 8);
    EXPECT_FALSE(s.scanlink);
    EXPECT_TRUE(s.scanimg);
    EXPECT_FALSE(s.scanwildsrc);
    EXPECT_TRUE(s.scantxthttp);
    EXPECT_EQ(s.parseModes(), 10);
}

}  // namespace
}  // namespace tv
