// The file-system helpers of the download: a folder read once answers as
// the stats of each path would.
#include "download/modfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/tempdir.h"

namespace tv {
namespace {

TEST(FolderNames, AnswersAsAStatPerPath) {
    test::TempDir dir;
    const std::string d = dir.path();
    test::writeBytes(d + "file", "12345");
    test::writeBytes(d + "empty", "");
    ASSERT_EQ(::mkdir((d + "sub").c_str(), 0755), 0);
    test::writeBytes(d + "sub/inner", "abc");
    ASSERT_EQ(::symlink("file", (d + "link-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (d + "link-dir").c_str()), 0);
    ASSERT_EQ(::symlink("gone", (d + "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((d + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((d + "locked").c_str(), 0755), 0);
    test::writeBytes(d + "locked/inside", "xy");
    ASSERT_EQ(::mkdir((d + "locked/folder").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((d + "locked").c_str(), 0), 0);  // root reads it all the same
    ASSERT_EQ(::mkdir((d + "listonly").c_str(), 0755), 0);
    test::writeBytes(d + "listonly/inside", "xyz");
    ASSERT_EQ(::chmod((d + "listonly").c_str(), 0444), 0);  // listed, not entered

    const char* const cases[] = {
        "file",           "empty",           "FILE",       "sub",           "sub/inner",
        "sub/missing",    "link-file",       "link-dir",   "dangling",      "fifo",
        "missing",        "file/x",          "nofolder/x", "locked/inside", "locked/folder",
        "locked/missing", "listonly/inside", "sub/.",      "sub/..",        "sub/",
        "link-dir/inner", "file\xff",        "",
    };
    FolderNames names;  // one for every case, as the preview keeps it
    for (const char* c : cases) {
        const std::string path = c[0] ? d + c : std::string();
        SCOPED_TRACE(path);
        bool statFolder = true, readFolder = false;
        const std::int64_t statSize = FileSizeOf(path, &statFolder);
        EXPECT_EQ(names.sizeOf(path, &readFolder), statSize);
        EXPECT_EQ(readFolder, statFolder);
        struct stat st {};
        EXPECT_EQ(names.there(path), ::lstat(path.c_str(), &st) == 0);
    }
    ::chmod((d + "locked").c_str(), 0755);
    ::chmod((d + "listonly").c_str(), 0755);
}

// A folder a run made once is only looked at for the next target in it, yet
// a link put in its place later in the run, or in place of a folder above
// it, is refused as on the first walk; a folder removed meanwhile is made
// again.
TEST(FoldersInside, AFolderMadeOnceIsStillRefusedWhenALinkTakesItsPlace) {
    struct Case {
        const char* what;
        const char* moved;  // the folder put away, a link put in its place
    };
    const Case cases[] = {{"the folder", "a/b"}, {"a folder above it", "a"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TempDir dir, outside;
        const std::string root = dir.path(), away = outside / "away";
        FoldersInside folders;
        ASSERT_TRUE(folders.make(root, root + "a/b/1.bin", nullptr, "t"));
        ASSERT_TRUE(folders.make(root, root + "a/b/2.bin", nullptr, "t"));
        ASSERT_EQ(::rename((root + k.moved).c_str(), away.c_str()), 0);
        ASSERT_EQ(::mkdir((outside / "b").c_str(), 0755), 0);
        ASSERT_EQ(::symlink(outside.path().c_str(), (root + k.moved).c_str()), 0);
        EXPECT_FALSE(folders.make(root, root + "a/b/3.bin", nullptr, "t"));
        EXPECT_TRUE(LinkOnTheWay(root, root + "a/b/3.bin"));
    }
    test::TempDir dir;
    const std::string root = dir.path();
    FoldersInside folders;
    ASSERT_TRUE(folders.make(root, root + "a/1.bin", nullptr, "t"));
    ASSERT_EQ(::rmdir((root + "a").c_str()), 0);
    EXPECT_TRUE(folders.make(root, root + "a/2.bin", nullptr, "t"));
    struct stat st {};
    EXPECT_EQ(::stat((root + "a").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace tv
