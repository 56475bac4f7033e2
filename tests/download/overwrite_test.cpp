// The "Overwrite ?" question: caret, information text and every answer of
// Ask, driven by a scripted window.
#include "download/overwrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

// The caret is an offset into the whole path, so "/dl/archive.tar.gz" gives 15, just before ".gz".
// With no dot, or with the only dot at offset 0, it falls at the end.
TEST(OverwriteDialog, CaretBeforeTheLastDot) {
    EXPECT_EQ(OverwriteCaret("/dl/archive.tar.gz"), std::string("/dl/archive.tar").size());
    EXPECT_EQ(OverwriteCaret("/dl/README"), std::string("/dl/README").size());
    EXPECT_EQ(OverwriteCaret(".profile"), std::string(".profile").size());  // dot first: end
    EXPECT_EQ(OverwriteCaret("a.b"), 1u);
}

TEST(OverwriteDialog, InfoText) {
    EXPECT_EQ(OverwriteInfoText(1000, 2000), "Current:\r\n1000 bytes\r\nNew:\r\n2000 bytes");
    // A new size of 0 is shown as "unknown", not as "0 bytes".
    EXPECT_EQ(OverwriteInfoText(1000, 0), "Current:\r\n1000 bytes\r\nNew:\r\nunknown");
    OverwriteDialog d;
    EXPECT_FALSE(d.infoVisible());
    d.setInfoLbl("x");
    EXPECT_TRUE(d.infoVisible());
}

// One press of the scripted window: the button, and what is typed into the
// name box or done to the files while the dialog is up.
struct Press {
    int button;
    std::string typed;  // empty: leave the name box as it is
    std::function<void()> meanwhile;
};

// Plays the presses in order and notes caption and caret before each one is applied, so both show
// the dialog as the user would find it.
struct Script {
    std::vector<Press> presses;
    std::vector<std::string> captions;
    std::vector<std::size_t> carets;
    std::size_t next = 0;
    int operator()(OverwriteDialog& d) {
        captions.push_back(d.caption());
        carets.push_back(d.caret());
        // Once the presses run out the answer is Skip, so a dialog that asks too often still ends,
        // and the extra caption fails the comparison.
        if (next >= presses.size()) return kOverwriteSkip;
        const Press& p = presses[next++];
        if (!p.typed.empty()) d.txtName = p.typed;
        // Runs before the button is returned, so the files have already changed when Ask acts on
        // the answer.
        if (p.meanwhile) p.meanwhile();
        return p.button;
    }
};

TEST(OverwriteDialog, Answers) {
    test::TempDir dir;
    const std::string old = dir / "old.tar.gz";
    const std::string taken = dir / "taken.zip";
    const std::string fresh = dir / "fresh.zip";
    const std::string empty = dir / "empty.zip";
    struct Case {
        const char* what;
        std::vector<Press> presses;
        // The path to write to; empty when the file is to be skipped.
        std::string result;
        // The value left in the caller's variable, which starts at 0: 1 after "overwrite all", 2
        // after "skip all", otherwise still 0.
        int policy;
        std::vector<std::string> captions;
    };
    const std::string q = "Overwrite 'old.tar.gz' ?";
    const Case cases[] = {
        {"overwrite", {{kOverwriteOverwrite, {}, {}}}, old, 0, {q}},
        {"overwrite all", {{kOverwriteAll, {}, {}}}, old, 1, {q}},
        {"skip", {{kOverwriteSkip, {}, {}}}, "", 0, {q}},
        {"skip all", {{kOverwriteSkipAll, {}, {}}}, "", 2, {q}},
        {"window closed", {{-1, {}, {}}}, "", 0, {q}},
        {"rename to a free name", {{kOverwriteRename, fresh, {}}}, fresh, 0, {q}},
        {"rename to an empty file", {{kOverwriteRename, empty, {}}}, empty, 0, {q}},
        {"rename to a taken name asks again",
         {{kOverwriteRename, taken, {}}, {kOverwriteRename, fresh, {}}},
         fresh,
         0,
         {q, "Overwrite 'taken.zip' ?"}},
        {"retry while it exists asks again",
         {{kOverwriteRetry, {}, {}}, {kOverwriteSkip, {}, {}}},
         "",
         0,
         {q, q}},
        {"retry after the user moved it",
         {{kOverwriteRetry, {}, [&] { std::filesystem::remove(old); }}},
         old,
         0,
         {q}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid out anew for each case, because the retry case deletes the old file. The taken file
        // has content and the empty one has none, which decides whether a rename asks again.
        test::writeBytes(old, "old");
        test::writeBytes(taken, "taken");
        test::writeBytes(empty, "");
        std::filesystem::remove(fresh);
        Script script{c.presses, {}, {}, 0};
        OverwriteDialog d;
        int policy = 0;
        test::ScriptedHost host;
        // The lambda hands on the local script by reference, so the captions and carets can be
        // read after Ask returns.
        std::string result = d.Ask(
            old, policy, [&](OverwriteDialog& dd) { return script(dd); }, &host, "T");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(policy, c.policy);
        EXPECT_EQ(script.captions, c.captions);
        // Only the first question is checked here, since a rename to a taken name puts another
        // path in the box.
        EXPECT_EQ(script.carets.front(), old.size() - 3);       // before ".gz"
        if (c.presses.front().button == kOverwriteOverwrite) {  // replaced only when complete
            EXPECT_EQ(test::readBytes(old), "old");
        }
    }
}

}  // namespace
}  // namespace tv
