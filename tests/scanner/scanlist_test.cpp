// The crawl's address lists: order and levels at both ends, membership
// without regard to case also for an address queued twice, and what an
// observer hears.
#include "scanner/scanlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

class Recorder : public ScanListObserver {
  public:
    void entriesInserted(std::size_t first, std::size_t count) override {
        events.push_back("+" + std::to_string(first) + "," + std::to_string(count));
    }
    void entriesRemoved(std::size_t first, std::size_t count) override {
        events.push_back("-" + std::to_string(first) + "," + std::to_string(count));
    }
    void entriesReset() override { events.push_back("reset"); }
    std::vector<std::string> events;
};

std::vector<std::string> addresses(const ScanList& l) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < l.size(); ++i)
        out.push_back(l.at(i).address + "@" + std::to_string(l.at(i).level));
    return out;
}

TEST(ScanList, BothEndsInOrderWithTheirLevels) {
    ScanList l;
    Recorder r;
    l.setObserver(&r);
    l.append("http://h/p1.html", 1);
    l.prepend("http://h/f.zip", 2);
    l.append("http://h/p2.html", 1);
    l.prepend("http://h/g.zip", 3);
    EXPECT_EQ(addresses(l), (std::vector<std::string>{"http://h/g.zip@3", "http://h/f.zip@2",
                                                      "http://h/p1.html@1", "http://h/p2.html@1"}));
    ScanList::Entry e = l.takeFront();
    EXPECT_EQ(e.address, "http://h/g.zip");
    EXPECT_EQ(e.level, 3);
    l.setAllLevels(0);
    EXPECT_EQ(l.front().level, 0);
    EXPECT_EQ(l.at(2).level, 0);
    l.clear();
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"+0,1", "+0,1", "+2,1", "+0,1", "-0,1", "reset"}));
}

TEST(ScanList, MembershipIgnoresCaseAndCountsTwins) {
    ScanList l;
    l.append("http://H/Index.HTML");
    EXPECT_TRUE(l.contains("http://h/index.html"));
    EXPECT_TRUE(l.contains("HTTP://H/INDEX.HTML"));
    EXPECT_FALSE(l.contains("http://h/index.htm"));
    EXPECT_FALSE(l.contains("http://h/index.html "));
    // Bytes above 127 compare as they are.
    l.append("http://h/\xc3\x84.html");
    EXPECT_TRUE(l.contains("http://h/\xc3\x84.html"));
    EXPECT_FALSE(l.contains("http://h/\xc3\xa4.html"));

    // The take-over may queue an address twice: it stays a member until the
    // last of its spellings has left.
    l.append("http://h/INDEX.html");
    l.takeFront();
    EXPECT_TRUE(l.contains("http://h/index.html"));
    l.takeFront();
    EXPECT_TRUE(l.contains("http://h/index.html"));
    l.takeFront();
    EXPECT_FALSE(l.contains("http://h/index.html"));
    EXPECT_TRUE(l.empty());
}

}  // namespace
}  // namespace tv
