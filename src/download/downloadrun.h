// The download folder: naming, the hidden temporary files, the file-exists
// question and, here, the run; frmOverwrite sits in ui/.
//
// The download run without a window: doSuck walks the link list and
// DownloadOne fetches one address into the download folder with the status,
// size, type and file-exists checks, logging every skip and failure. The run
// talks to whoever owns it (the main window's controller, the command-line
// front end, a test) through DownloadEnv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "download/downloadprogress.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "download/overwrite.h"
#include "net/ratelimit.h"
#include "url/listorigin.h"

namespace tv {

class Host;
class PartFile;
class TvNetGet;
class ProgressSink;
struct AttemptLane;
struct Settings;

// One file of a run with several at once, as the Downloads panel lists it.
struct TransferRow {
    int row = 0;  // counted from 1
    std::string address;
    std::string path;       // where it goes, as far as known
    FileProgress progress;  // its bytes, size and speed
};

// What the run needs from its owner. The State values are the main window's
// (3 downloading, 4 pause requested, 5 paused, 6 stop requested, 7 stopping,
// 0 idle).
class DownloadEnv {
  public:
    virtual ~DownloadEnv() = default;

    virtual int State() const = 0;
    virtual void setState(int state) = 0;

    // The link list, the BASE box and the address box.
    virtual std::size_t entryCount() const = 0;
    virtual std::string entry(std::size_t i) const = 0;
    virtual void selectEntry(std::size_t /*i*/) {}
    virtual std::string base() const = 0;
    virtual std::string pageAddress() const = 0;
    // Where the rows came from: a list a remote page filled opens no file: row.
    virtual ListOrigin listOrigin() const { return ListOrigin::Local; }

    // One log line; `show` brings the log into view.
    virtual void addMessage(const std::string& text, bool show) = 0;

    // Settings_Write of the settings store (the run starts by saving them).
    virtual void Settings_Write() {}
    // Closes the filter pad window if it is open (Refiner_AutoHide).
    virtual void hideFilterPad() {}
    // Shows the "Overwrite ?" dialog modally; returns the pressed button.
    virtual int showOverwrite(OverwriteDialog& /*dialog*/) { return kOverwriteSkip; }
    // Auto_Close: closes the main window, without the quit confirmation when
    // withoutConfirmation is set.
    virtual void closeMainWindow(bool /*withoutConfirmation*/) {}
    // The run is over; its final status caption (the error count in it).
    virtual void runEnded(const std::string& /*caption*/) {}
    // A run with several downloads at once begins (true) or ends (false):
    // the window shows its Downloads panel meanwhile.
    virtual void showTransfers(bool /*shown*/) {}
    // Title of the run's message boxes.
    virtual std::string messageTitle() const { return "tarvik - the handy tool"; }
    // The private folder where the records of unfinished downloads live
    // (processStateFolder() for the program, a test's own folder in tests);
    // "" keeps no download for a later attempt.
    virtual std::string stateFolder() const { return {}; }
};

// True when `text` begins, ignoring case, with one element of `list` split at
// `delimiter`; an element longer than the text never matches, an empty
// element matches every text, an empty list matches none.
bool PrefixListMatch(std::string_view text, std::string_view list, std::string_view delimiter);

// What the run decides about a row before it asks any server; the preview
// calls the same functions, so what it shows is what the run does.
// The full address of a row: the BASE in front of a relative row (rule C).
std::string RunAddress(std::string_view base, std::string_view row);
// The log line of a full address that is no address; "" for a valid one.
std::string InvalidAddressLine(const std::string& full);
// The log line of a row the run refuses before asking anything: no address,
// or a local file in a list of remote origin; "" for a row it opens.
std::string RefusedRowLine(const std::string& full, ListOrigin origin);
// The path an address is first downloaded to: the download folder followed by
// the naming mode's name of its canonical form (of the address as written
// when it has none). A server's file name or a redirect may rename it later.
std::string DownloadTargetPath(const std::string& address, const std::string& savedir, int mode,
                               const NamingLog& log = {});
// The log line of a path that cannot take the address's file.
std::string FileSystemErrorLine(const std::string& path, const std::string& address);
// The log line of an existing file that "overwrite when smaller" keeps and
// counts as an error: it is larger, or the answer gave no length to compare.
std::string ExistsNotSmallerLine(const std::string& path, std::int64_t oldSize,
                                 std::int64_t announced, const std::string& address);
// The log line of a body whose size the size check refuses.
std::string WrongSizeLine(std::int64_t size, const std::string& address);

// What the acceptance checks of a download are set to: the settings'
// text, size and MIME type keys.
struct AcceptRules {
    bool skipHtml = false;                  // netdownloadignoretext
    bool sizeForce = false;                 // netsizeforce
    bool sizeNull = false;                  // netsizenull: a body without a length passes
    std::int64_t sizeMin = 0, sizeMax = 0;  // netsizemin, netsizemax (0: no upper limit)
    bool mimeForce = false;                 // netmimetypeforce
    std::string mimeTypes;                  // netsizemimetype
    static AcceptRules of(const Settings& s);
    // The most bytes a body without a length may bring once it has passed
    // the size check as one (the upper limit still holds for what arrives);
    // -1: no limit.
    int bodyLimit(std::int64_t announced) const;
};

// What the checks know of one download: the reply's content type, the whole
// file's size (0 when the reply gives none, -1 unknown) and the size of the
// file at the target path (-1 or 0: none to ask about).
struct DownloadFacts {
    std::string type;
    std::int64_t announced = -1;
    std::int64_t localSize = -1;
};
enum class DownloadCheck { Accept, Skip, Exists };
struct CheckVerdict {
    DownloadCheck check = DownloadCheck::Accept;
    std::string line;  // Skip: the line the run logs
};
// The acceptance checks in the run's order: text/html when skipped, the
// size, the MIME types, then a file already at the path (whose fate the
// file-exists policy decides). Pure, so the preview's verdicts are the
// run's own.
CheckVerdict CheckDownload(const AcceptRules& rules, const DownloadFacts& facts,
                           const std::string& address);

// The log line of an address skipped because its file exists.
std::string ExistsSkippedLine(const std::string& address);
// The run's last status caption: finished or stopped, the errors and, when
// there were any, the skipped addresses.
std::string RunEndCaption(bool stopped, int errors, int skipped);

// Owns one download run's state: the per-run file-exists policy, the error
// count and whether the run was stopped. The engine, the settings record and
// the status bar belong to the owner and are used by reference.
class DownloadRun {
  public:
    DownloadRun(Host& host, TvNetGet& net, Settings& settings, ProgressSink& status,
                DownloadEnv& env);

    // The whole list, entry 0 first; with netparallel above 1 that many at
    // once (netperserver at most to one host), each row started in list
    // order as soon as a place and its host allow.
    void doSuck();
    // One full address; true when downloaded or skipped, false when it failed.
    // A 429 or 503 with a Retry-After of at most netretrymax seconds is
    // waited out (Pause and Stop acting) and asked once more.
    bool DownloadOne(const std::string& address);
    // The naming of the settings' mode, logging its warning.
    std::string doSuck_BuildFilename(std::string_view address, int mode);

    // Removes the temporary file of the download in progress, if any. For an
    // exit that ends the process while the read is still running below it.
    void removeTemporaryFile();

    // The run's speed limit (netspeedmax when it starts), shared by
    // everything the run reads; a change acts on the read under way.
    void setSpeedLimit(std::int64_t bytesPerSec);
    const RateLimit& speedLimit() const { return speed_; }

    // The files under way in a run with several at once, by row.
    const std::vector<TransferRow>& transfers() const { return transfers_; }

    int errorCount() const { return errors_; }
    // Addresses skipped by a check or because their file exists.
    int skippedCount() const { return skipped_; }
    bool stopped() const { return stopped_; }
    int runPolicy() const { return runPolicy_; }
    // The final status caption of the last run.
    const std::string& finalCaption() const { return finalCaption_; }

  private:
    // A try reaches the engine, the settings, the status bar, the owner, the
    // file-exists policy and the journal through the run.
    friend class DownloadAttempt;
    enum class Exists { Go, Skip, Fail, KeepBoth };
    struct Seat;
    class AtOnce;
    // The rows one after the other, or several at once (downloadlanes.cpp).
    void suckInTurn(std::size_t count);
    void suckAtOnce(std::size_t count, int parallel, int perServer);
    // Sleeps while the run is paused; false when it is to end (stopped, or
    // no longer downloading).
    bool waitWhilePaused();
    bool DownloadOne(const std::string& address, AttemptLane& lane, int step);
    bool waitToRetry(const std::string& address, int seconds, Host& host, ProgressSink& status);
    Exists applyExistsPolicy(std::string& path, std::int64_t announced, Host& host);
    void log(const std::string& text);
    bool makeFolders(const std::string& path, Host& host);
    std::string resumeFolder() const;

    Host& host_;
    TvNetGet& net_;
    Settings& settings_;
    ProgressSink& status_;
    DownloadEnv& env_;

    int runPolicy_ = 0;
    int errors_ = 0;
    int skipped_ = 0;
    int file_ = 0;   // the row under way, counted from 1
    int files_ = 0;  // rows of the run; 0 outside doSuck
    bool stopped_ = false;
    std::string finalCaption_;
    RateLimit speed_;
    WriterJournal journal_;    // the targets this run writes beside
    std::string stateFolder_;  // the private state folder, looked at once per run
    // The part files of the tries under way (their own objects), for an exit
    // that ends the process during a read.
    std::vector<PartFile*> live_;
    std::vector<TransferRow> transfers_;
    bool asking_ = false;  // a file-exists question is open: the next waits
};

}  // namespace tv
