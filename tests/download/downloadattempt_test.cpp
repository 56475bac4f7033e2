// The part file of a try: commit gives the target its bytes, every other end
// leaves nothing of a plain download and keeps a resumable one's bytes with
// their record, unless they are worth nothing.
#include "download/downloadattempt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/tempdir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

void put(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

ResumeRecord freshRecord(const std::string& target) {
    ResumeRecord r;
    r.address = "http://127.0.0.1/x.bin";
    r.target = target;
    r.etag = "\"v1\"";
    r.total = 10;
    return r;
}

class PartFileTest : public ::testing::Test {
  protected:
    test::TempDir dir, state;
    std::vector<PartFile*> live;
    WriterJournal journal;
    std::string target = dir / "x.bin";
    void SetUp() override { journal.open(state.path()); }
};

TEST_F(PartFileTest, AHiddenFileTakesTheTargetsNameOnlyOnCommit) {
    {
        PartFile part(live);
        ASSERT_TRUE(part.openHidden(target, journal));
        EXPECT_EQ(live.size(), 1u);
        put(part.fd(), "0123456789");
        EXPECT_EQ(part.readEnded(), 10);
        EXPECT_FALSE(fs::exists(target));
        ASSERT_TRUE(part.close());
        ASSERT_TRUE(part.commit());
    }
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(test::readBytes(target), "0123456789");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST_F(PartFileTest, AHiddenFileWithoutCommitLeavesNothing) {
    test::writeBytes(target, "old");
    {
        PartFile part(live);
        ASSERT_TRUE(part.openHidden(target, journal));
        put(part.fd(), "new bytes");
        part.readEnded();
    }
    EXPECT_EQ(test::readBytes(target), "old");  // the old file stays whole
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A resumable part file keeps its bytes for the next try, and its record says
// how many; worthless bytes go with their record.
TEST_F(PartFileTest, AResumablePartKeepsItsBytesUnlessWorthNothing) {
    for (bool worthless : {false, true}) {
        SCOPED_TRACE(worthless);
        {
            PartFile part(live);
            ASSERT_TRUE(part.openResumable(target, state.path(), freshRecord(target), journal));
            EXPECT_TRUE(part.resumable());
            put(part.fd(), "01234");
            EXPECT_EQ(part.readEnded(), 5);
            ASSERT_TRUE(part.close());
            if (worthless) part.keepNothing();
        }
        ResumeRecord held;
        const bool kept = ReadResumeRecord(ResumeRecordName(state.path(), target), held);
        EXPECT_EQ(kept, !worthless);
        EXPECT_EQ(fs::exists(ResumePartName(target)), !worthless);
        if (kept) {
            EXPECT_EQ(held.held, 5);
        }
        EXPECT_FALSE(fs::exists(target));
        RemoveResumeState(state.path(), target);
    }
}

TEST_F(PartFileTest, ACommittedResumablePartLeavesNoRecord) {
    {
        PartFile part(live);
        ASSERT_TRUE(part.openResumable(target, state.path(), freshRecord(target), journal));
        put(part.fd(), "0123456789");
        part.readEnded();
        ASSERT_TRUE(part.close());
        ASSERT_TRUE(part.commit());
    }
    ResumeRecord held;
    EXPECT_FALSE(ReadResumeRecord(ResumeRecordName(state.path(), target), held));
    EXPECT_FALSE(fs::exists(ResumePartName(target)));
    EXPECT_EQ(test::readBytes(target), "0123456789");
}

// A new resumable part file has neither a name nor a record until the body
// outlasts its first read (recordNow) or the try ends short, and a body that
// comes whole never has either; the journal names the part before its name
// exists. Without a journal, or where a file not ours has the part's name, it
// goes on without one and still takes the target's name when complete.
TEST_F(PartFileTest, ANewResumablePartIsNamedAndRecordedOnlyWhenItOutlastsItsFirstRead) {
    const std::string record = ResumeRecordName(state.path(), target);
    const std::string partName = ResumePartName(target);
    ResumeRecord held;
    {
        PartFile part(live);
        ASSERT_TRUE(part.openResumable(target, state.path(), freshRecord(target), journal));
        put(part.fd(), "012");
        EXPECT_FALSE(fs::exists(record));
        EXPECT_EQ(entries(dir.path()), 0u);
        ASSERT_TRUE(part.recordNow());
        ASSERT_TRUE(ReadResumeRecord(record, held));
        EXPECT_EQ(held.held, 3);
        EXPECT_TRUE(ResumePartBound(partName, held));
        part.readEnded();
        ASSERT_TRUE(part.close());
    }
    EXPECT_TRUE(ReadResumeRecord(record, held));
    RemoveResumeState(state.path(), target);
    WriterJournal none;
    for (bool planted : {false, true}) {
        SCOPED_TRACE(planted);
        if (planted) test::writeBytes(partName, "not ours");
        PartFile part(live);
        ASSERT_TRUE(part.openResumable(target, state.path(), freshRecord(target),
                                       planted ? journal : none));
        put(part.fd(), "0123456789");
        EXPECT_FALSE(part.recordNow());
        EXPECT_FALSE(fs::exists(record));
        part.readEnded();
        ASSERT_TRUE(part.close());
        ASSERT_TRUE(part.commit());
        EXPECT_EQ(test::readBytes(target), "0123456789");
        EXPECT_EQ(fs::exists(partName), planted);
        if (planted) EXPECT_EQ(test::readBytes(partName), "not ours");
        fs::remove(target);
    }
}

// A resumable part that never got its record goes with the try that made it
// when the try fails with nothing to keep.
TEST_F(PartFileTest, AnUnrecordedResumablePartGoesWhenWorthNothing) {
    {
        PartFile part(live);
        ASSERT_TRUE(part.openResumable(target, state.path(), freshRecord(target), journal));
        put(part.fd(), "01");
        part.readEnded();
        part.close();
        part.keepNothing();
    }
    EXPECT_FALSE(fs::exists(ResumePartName(target)));
    EXPECT_EQ(entries(dir.path()), 0u);
}

}  // namespace
}  // namespace tv
