// Tests of reading list files: the line ends, every line a row as it stands,
// appending to a list, and a file that cannot be read.
#include "listio/listfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

TEST(ListFile, EveryLineIsARowAsItStands) {
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r\n", {"a\nb"}},  // a lone LF stays in the line
        {"a\rb\r", {"a", "b"}},
        {"x\r\r\n", {"x", ""}},
        {"\r\n", {""}},
        {"", {}},
        {" a \r\n a \r\nA", {" a ", " a ", "A"}},  // no trimming, duplicates kept
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::writeBytes(dir / "l.tls", c.text);
        LinkList list;
        test::ScriptedHost host;
        EXPECT_TRUE(ListFile_Load(dir / "l.tls", list, &host));
        EXPECT_EQ(list.rows(), c.rows) << c.text;
        EXPECT_EQ(host.yields, static_cast<long>(c.rows.size()));
        EXPECT_EQ(host.busyDepth, 0);
        EXPECT_GE(host.maxBusyDepth, 1);
    }
}

TEST(ListFile, AppendsToTheList) {
    LinkList list;
    list.append("a");
    ListFile_LoadText("A\r\nb", list, nullptr);
    EXPECT_EQ(list.rows(), (Rows{"a", "A", "b"}));
    EXPECT_TRUE(list.contains("B"));
}

TEST(ListFile, AFileThatCannotBeReadLeavesTheList) {
    LinkList list;
    list.append("a");
    EXPECT_FALSE(ListFile_Load("/nonexistent/list.tls", list, nullptr));
    EXPECT_EQ(list.rows(), Rows{"a"});
}

}  // namespace
}  // namespace tv
