// One try at one address, in its named steps: the target's name, the
// request (continuing bytes held from an earlier try when the server agrees),
// the name the reply gives, the acceptance checks, and the body written into
// a part file that takes the target's name only when complete. Everything of
// a try lives in its own objects, so that tries can run side by side; the run
// lends them its engine, settings, status bar and owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/textfile.h"
#include "download/modfs.h"

namespace tv {

class DownloadRun;
class Host;
class ProgressSink;
class TvNetGet;
struct FileProgress;
struct Settings;

// Where a try runs: the engine it asks, the host it yields to, the status it
// tells, what its log lines begin with (the row's number when several run at
// once), and who hears how far its body got. One at a time, the run's own;
// side by side, each lane has its own.
struct AttemptLane {
    TvNetGet& net;
    Host& host;
    ProgressSink& status;
    std::string logPrefix;
    std::function<void(const FileProgress&)> progress;
};

// The file a body goes into until it is complete: a resumable part file with
// its record in the state folder (a validator and a length to check a later
// range against), or any other download's file without a name where the file
// system allows it. A new resumable one has no name either, where the file
// system allows it, until the body outlasts its first read or the try ends
// short: a body that comes whole is linked straight to its target. commit()
// gives it the target's name; on every other path the destructor removes it,
// except that the bytes of a resumable one are kept for the next try, its
// record saying how far they got.
class PartFile {
  public:
    // `live` lists the part files under way, for a process exit that cannot
    // wait for their tries to end.
    explicit PartFile(std::vector<PartFile*>& live);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Continues the bytes `held` names, opened at their end.
    bool openContinued(const std::string& path, const std::string& state, const ResumeRecord& held);
    // A new resumable part file, without a name until recordNow() or the end
    // of a short try gives it its name, noted in the run's journal first, and
    // writes its record (`fresh`). Where the file system has no nameless
    // files it is named from the start, noted before its first byte. False
    // leaves nothing: a file of that name that is not ours stays, and the
    // download goes to a hidden file as without resume.
    bool openResumable(const std::string& path, const std::string& state, const ResumeRecord& fresh,
                       WriterJournal& journal);
    // Names a new resumable part file and writes its record, once, binding
    // the file as it stands; true when it is there. Where its name is taken
    // the file goes on without one, as a download without resume.
    bool recordNow();
    // A file without a name (or a hidden one) beside the target; the journal
    // notes the target before a name can exist.
    bool openHidden(const std::string& path, WriterJournal& journal);

    int fd() const { return fd_; }
    bool resumable() const { return kind_ == Kind::Resumable; }
    // Takes how the file stands once the read is over, for its record; its
    // size, -1 when fstat fails.
    std::int64_t readEnded();
    // Closes the file; false with errno (a network file system reports a
    // failed write as late as this).
    bool close();
    // Renames the complete file over the target. With `keepBoth` it takes
    // the first name of the target and its "name (n).ext" copies that nothing
    // has (ClaimKeepBothName), by a rename that never replaces, so neither a
    // file that appeared meanwhile nor another run's file is written over;
    // path() is then the name it took.
    bool commit(bool keepBoth = false);
    const std::string& path() const { return path_; }
    // The bytes are worth nothing (a disk too full, a body too long): the
    // file goes, also a resumable one.
    void keepNothing() { keep_ = false; }
    // For an exit that ends the process during the read: a hidden file is
    // removed, the record of a resumable one follows it to where it stopped.
    void leaveForExit();

  private:
    enum class Kind { None, Resumable, Hidden };
    // The file's bytes are in hidden_, which has no name yet.
    bool nameless() const { return hidden_.nameless(); }
    bool takePartName();

    std::vector<PartFile*>& live_;
    Kind kind_ = Kind::None;
    int fd_ = -1;
    bool committed_ = false;
    bool keep_ = true;
    bool left_ = false;      // leaveForExit ran
    bool recorded_ = false;  // the record in the state folder is there
    std::string path_, state_;
    std::string temp_;        // the part file's name, "" for one without a name
    std::string recordName_;  // a resumable one's record
    ResumeRecord record_;     // ... as written before the first byte
    ResumeRecord kept_;       // ... as the file stands once the read is over
    bool bound_ = false;      // kept_ holds the file's facts
    WriterJournal* journal_ = nullptr;
    BesideFile hidden_;
};

// How a try ended: downloaded or skipped (ok), skipped by a check or an
// existing file, or failed; a busy answer worth one more try gives the
// seconds asked for and the line the address gets when the try never comes.
struct AttemptEnd {
    bool ok = false;
    bool skipped = false;
    int retryDelay = -1;
    std::string retryLine;
};

class DownloadAttempt {
  public:
    // mayRetry: a busy answer with a Retry-After may defer the address
    // rather than fail it. step/steps: the row under way and the rows of the
    // run, for the progress.
    DownloadAttempt(DownloadRun& run, AttemptLane& lane, const std::string& address, bool mayRetry,
                    int step, int steps);
    AttemptEnd run();

  private:
    bool nameTarget();
    void findHeldBytes();
    bool openRequest();
    bool statusAccepted();
    bool nameFromReply();
    bool nameAfter(const std::string& source);
    bool passChecks();
    bool openWhole();
    bool continuesHeld() const;
    void receive();
    bool openPart(PartFile& part);
    void finishRead(PartFile& part, bool ok, int limit);

    void log(const std::string& line);
    bool fail(const std::string& line);
    bool skip(const std::string& line);
    bool fileSystemError();
    bool openFailed();

    DownloadRun& run_;
    AttemptLane& lane_;
    TvNetGet& net_;
    ProgressSink& status_;
    const Settings& settings_;
    const std::string address_;
    const bool mayRetry_;
    const int step_, steps_;

    std::string path_;        // the target, renamed by the reply and the file-exists question
    std::string firstPath_;   // the name the held bytes belong to
    std::string header_;      // the request's lines (the Referer)
    std::string state_;       // the resume records' folder, "" without resume
    ResumeRecord held_;       // bytes an earlier try left
    bool heldFound_ = false;  // ... as a record in the state folder
    bool asked_ = false;      // the rest of them was asked for
    bool resuming_ = false;   // ... and is coming
    std::int64_t announced_ = 0;
    bool keepBoth_ = false;  // Keep Both: the file takes a free name when complete
    AttemptEnd end_;
};

}  // namespace tv
