// The Get of a big page: it is read into one buffer and prepared for the
// scan in one more, and passes through no other buffer of its size (each
// such copy cost as long as the scan, most of it in the kernel clearing fresh
// pages); its values go into the list in slices by the list's rules, and the
// Get stays one step to undo. The buffers of the program's own strings and
// vectors are counted by replacing operator new for this test binary; the
// sanitizer builds keep their own allocator and skip the count.
#include "main/mainget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/settings.h"
#include "main/commands.h"
#include "support/page_server.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TV_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TV_COUNT_ALLOCATIONS
#define TV_COUNT_ALLOCATIONS 1
#endif

namespace {
// Only the thread that counts sees its flag: the loopback server's thread
// copies the page too.
thread_local bool counting = false;
thread_local std::size_t bigFrom = 0;
thread_local std::size_t bigCount = 0;
}  // namespace

#if TV_COUNT_ALLOCATIONS
#if defined(__GNUC__) && !defined(__clang__)
// The replacement pairs malloc with free, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    if (counting && n >= bigFrom) ++bigCount;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace tv {
namespace {

// A page of 4 MB with every line end kind, tabs and runs of spaces for the
// preparations to change, and few links, so no list of its own gets near
// the page's size.
std::string bigPage() {
    std::string page = "<html><body>\r\n";
    for (int i = 0; page.size() < (4u << 20); ++i) {
        page += "<p>filler\ttext  =  filler text</p>\n<p>more\r</p>\r\n";
        if (i % 200 == 0) page += "<a href=\"/p" + std::to_string(i) + ".html\">x</a>\n";
    }
    return page + "</body></html>";
}

// Values to trim and values that differ only in case, more than one slice
// of them for the list to take.
std::string manyLinksPage() {
    std::string page = "<html><body>\n";
    for (int i = 0; i < 10000; ++i) {
        page += "<a href=\" /p" + std::to_string(i) + " \">x</a>\n";
        if (i % 3 == 0) page += "<A HREF=\"/P" + std::to_string(i) + "\">y</A>\r\n";
    }
    return page + "</body></html>";
}

class MainGetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UrlSchemesInit();
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.nettimeout = 5000;
        store.values.Refiner_AutoShow = false;
        c = std::make_unique<MainController>(host, store);
        c->load();
    }
    void get(const std::string& path) {
        c->setAddress(server.url(path));
        c->cGo_Click();
    }

    test::PageServer server;
    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
};

TEST_F(MainGetTest, ABigPageIsCopiedOnlyIntoTheScansOwnBuffer) {
    if (!TV_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    const std::string page = bigPage();
    server.add("/big.html", "text/html", page);
    bigFrom = page.size() / 4;
    bigCount = 0;
    counting = true;
    get("/big.html");
    counting = false;
    EXPECT_EQ(c->State(), kStateReady);
    std::size_t links = 0;
    for (std::size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1))
        ++links;
    EXPECT_EQ(c->links().size(), links);
    // The buffer the body is read into; the scan's own is not a string.
    EXPECT_EQ(bigCount, 1u);
    // The source view shows the start of what was scanned, line ends kept.
    EXPECT_EQ(
        c->sourceText(),
        NormalizeScanText(NormalizeLineBreaks(page.substr(0, 40000))).substr(0, kSourceViewChars));
}

// The list takes the values a slice at a time, repainting between slices:
// trimmed, without a second of any case, after the rows it had in the add
// mode, in the order found; and the whole Get is one step to undo.
TEST_F(MainGetTest, TheValuesGoInTrimmedAndOnceInSlicesThatUndoAsOne) {
    server.add("/many.html", "text/html", manyLinksPage());
    c->links().assign({"old", "/P5"});
    c->ctrlPressed();  // the add mode
    const long yields = host.yields;
    get("/many.html");
    ASSERT_EQ(c->State(), kStateReady);
    std::vector<std::string> expected{"old", "/P5"};
    for (int i = 0; i < 10000; ++i)
        if (i != 5) expected.push_back("/p" + std::to_string(i));
    EXPECT_EQ(c->links().rows(), expected);
    EXPECT_GT(host.yields - yields, 3);
    c->TvCommand(Cmd::ListUndo);
    EXPECT_EQ(c->links().rows(), (std::vector<std::string>{"old", "/P5"}));
    c->TvCommand(Cmd::ListRedo);
    EXPECT_EQ(c->links().rows(), expected);
}

}  // namespace
}  // namespace tv
