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

}  // namespace
}  // namespace tv
