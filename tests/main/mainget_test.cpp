// What a Get of a big page costs the window in memory: the page is read into
// one buffer and prepared for the scan in one more, and passes through no
// other buffer of its size (each such copy cost as long as the scan, most of
// it in the kernel clearing fresh pages). The buffers of the program's own
// strings and vectors are counted by replacing operator new for this test
// binary; the sanitizer builds keep their own allocator and skip the count.
#include "main/mainget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "core/settings.h"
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

TEST(MainGetTest, ABigPageIsCopiedOnlyIntoTheScansOwnBuffer) {
    if (!TV_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    UrlSchemesInit();
    const std::string page = bigPage();
    test::PageServer server;
    server.add("/big.html", "text/html", page);
    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik");
    store.values.nettimeout = 5000;
    store.values.Refiner_AutoShow = false;
    MainController c(host, store);
    c.load();
    c.setAddress(server.url("/big.html"));

    bigFrom = page.size() / 4;
    bigCount = 0;
    counting = true;
    c.cGo_Click();
    counting = false;
    EXPECT_EQ(c.State(), kStateReady);
    std::size_t links = 0;
    for (std::size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1))
        ++links;
    EXPECT_EQ(c.links().size(), links);
    // The buffer the body is read into; the scan's own is not a string.
    EXPECT_EQ(bigCount, 1u);
    // The source view shows the start of what was scanned, line ends kept.
    EXPECT_EQ(
        c.sourceText(),
        NormalizeScanText(NormalizeLineBreaks(page.substr(0, 40000))).substr(0, kSourceViewChars));
}

}  // namespace
}  // namespace tv
