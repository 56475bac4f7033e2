// modFs: the small file-system helpers of the download around the naming:
// trailing separators, the file part of a path, existence tests, creating the
// folders on the way to a file, the test whether a path can take a file, and
// the temporary file a download is written into before it gets its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tv {

class Host;

// Appends "/" unless the text already ends in one; "" gives "/".
std::string EnsureTrailingBackslash(std::string_view text);
// The text after the last "/", or the whole text.
std::string FileNameOfPath(std::string_view path);
// True when a file or folder of that name exists, and also when asking fails
// for another reason than its absence (no permission, a name too long).
bool DirExists(const std::string& name);
// The path names a regular file longer than 0 bytes; any error is "no".
bool FileExistsNonEmpty(const std::string& path);
// Size of a regular file, -1 when there is none; `folder`, when given, is set
// to whether a folder stands at the path.
std::int64_t FileSizeOf(const std::string& path, bool* folder = nullptr);
// Creates every missing folder on the way to the file `path` (never the root
// and never the file). A failure is shown through the host as a message box
// titled `title`, and the next folder is tried.
void CreateDirectoryPath(const std::string& path, Host* host, const std::string& title);
// True when the path can take a file: false for a path ending in "/" (the
// download folder itself, a folder name), for one the file system cannot
// hold (a NUL byte, a part or a whole too long), and for one whose folder is
// missing or is no folder (its creation failed).
bool IsNotFolder(const std::string& path);
// The part of IsNotFolder that asks no file system: the path ends in a name
// that Linux can hold.
bool PathNamesFile(const std::string& path);
// The folder part of IsNotFolder for the folder of a path (the text before
// its last "/"), as it would answer once CreateDirectoryPath had run, without
// creating anything: a missing folder counts when the nearest folder above it
// that exists is a folder we may create folders in.
bool FolderWouldHoldFile(const std::string& folder);

// FolderWouldHoldFile over many folders: each folder, and each one above it,
// is looked at once. It also tells a folder that is there from one that
// CreateDirectoryPath would make, which holds no file yet.
class FolderLook {
  public:
    enum class Answer { There, WouldBeMade, Blocked };
    Answer look(const std::string& folder);

  private:
    enum class Seen { Writable, ReadOnly, Unknown, Made, Blocked };
    Seen seen(const std::string& folder);
    std::unordered_map<std::string, Seen> seen_;
};

// Hashes a std::string key and a std::string_view alike, so that a map of
// names is looked up by a part of a path without a copy of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// FileSizeOf and the lstat test over many paths in few folders: each folder
// is read once into its names and what each is, and only a name that is
// there and whose size counts is asked about (a file, or a link, which the
// stat follows). A folder that cannot be read is asked path by path, as is
// a name whose type the listing leaves open. Names match byte for byte, as
// the file system compares them.
class FolderNames {
  public:
    // As FileSizeOf(path, folder).
    std::int64_t sizeOf(const std::string& path, bool* folder = nullptr);
    // As lstat(path) == 0: something of that name is there, a link or not.
    bool there(const std::string& path);

  private:
    enum class Kind : unsigned char { File, Folder, Link, Other, Unknown };
    struct Names {
        bool read = false;  // false: the folder could not be listed
        std::unordered_map<std::string, Kind, TextHash, std::equal_to<>> kinds;
    };
    const Names& names(const std::string& folder);
    // The folder's names and the leaf of `path`; null when the path has no leaf.
    const Names* split(const std::string& path, std::string_view& leaf);
    std::unordered_map<std::string, Names> folders_;
    std::string lastFolder_;       // the folder split found last
    const Names* last_ = nullptr;  // its names (the map's nodes stay put)
};

// Creates the file a download streams into: a hidden name beside `path`
// (same folder, so the final rename never crosses file systems), made new
// and exclusively (never an existing file or a symbolic link; a name that is
// taken is passed over for another). Returns its descriptor, open for
// writing, and its name in `temp`; -1 with errno set when the folder cannot
// take it. A fresh file is never truncated, which would make some file
// systems (ext4) flush it at close, costly for large downloads.
int CreateTempBeside(const std::string& path, std::string& temp);
// Whether the folder of `path` lets us put a file in place of the one there.
bool CanReplaceFile(const std::string& path);

// Makes the folders of `path` that lie below `root` (the download folder,
// ending in "/"), creating the missing ones; `root` itself is made as
// CreateDirectoryPath makes it. Each folder below `root` is entered without
// following a link, so a link planted in the download folder never leads a
// file out of it. False when a folder on the way is a link or no folder, or
// cannot be made (that failure shown as CreateDirectoryPath shows it). A
// path outside `root` goes to CreateDirectoryPath and is true.
bool CreateFoldersInside(const std::string& root, const std::string& path, Host* host,
                         const std::string& title);
// CreateFoldersInside and IsNotFolder for the many targets of one run: the
// folder of the last target that got through is remembered by its device and
// inode, and the next target in the same folder only looks at it once to see
// that it is still that very folder. A link put in its place (or in place of
// a folder above it) since names another folder, or none, and the walk runs
// again, refusing it.
class FoldersInside {
  public:
    bool make(const std::string& root, const std::string& path, Host* host,
              const std::string& title);

  private:
    std::string root_, folder_;  // folder_ "": nothing remembered
    std::uint64_t device_ = 0, inode_ = 0;
};
// What CreateFoldersInside refuses, without making anything: a folder of
// `path` below `root` that is a symbolic link. The look ends at the first
// folder that is missing.
bool LinkOnTheWay(const std::string& root, const std::string& path);

// --- resumable downloads
// A download that may be continued later writes into a hidden name derived
// from its target, so the next attempt finds it. What the bytes held are is
// recorded where no download can write, in the private state folder: the
// address, the target, the validators of the response they came from, its
// total length, and which file holds them (device, inode, size and
// modification time as tarvik left it). A part file that differs in any of
// these is none that tarvik made, or was changed since: it is never
// continued, and never removed either.
struct ResumeRecord {
    std::string address;
    std::string target;
    std::string etag;          // as the server sent it, quotes and all
    std::string lastModified;  // the header's text
    std::int64_t total = -1;   // the whole file's length
    std::int64_t held = 0;     // bytes in the part file when last written
    std::uint64_t device = 0, inode = 0;
    std::int64_t modifiedNs = 0;  // the part file's modification time
};
// ".NAME.tvpart" beside `path`. A name built from an address never begins
// with ".", so no download lands there.
std::string ResumePartName(const std::string& path);
// The record of the target `path` in the state folder `stateFolder`: a name
// made from a hash of the path (the record holds the path itself).
std::string ResumeRecordName(const std::string& stateFolder, const std::string& path);
// `folder` when it is fit to keep records in, made 0700 (with the folders
// above it) when missing: a folder, not a link, owned by the user and
// writable by no one else. "" otherwise.
std::string PrivateStateFolder(const std::string& folder);
// The validator an If-Range may carry: a strong ETag, else Last-Modified;
// "" when there is neither (a weak ETag never matches a range).
std::string StrongestValidator(const ResumeRecord& r);
// A record's text, and back. Parse is false for anything that is not a
// whole record.
std::string ResumeRecordText(const ResumeRecord& r);
bool ParseResumeRecord(std::string_view text, ResumeRecord& r);
// False when the record is missing, unreadable, no regular file or not ours;
// never blocks (a FIFO is refused) and never follows a link.
bool ReadResumeRecord(const std::string& recordName, ResumeRecord& r);
// Written to a new file and renamed over the record, never through a link.
bool WriteResumeRecord(const std::string& recordName, const ResumeRecord& r);
// Takes the part file's device, inode, size (as held) and modification time
// from its open descriptor into the record. False when fstat fails.
bool BindResumePart(int fd, ResumeRecord& r);
// Whether the part file at `partName` is the one the record binds: a regular
// file, not a link, of the record's device and inode, with its size and
// time, or grown since with a later time (what a kill mid-read leaves).
// True sets held and the time in `r` to the file's.
bool ResumePartBound(const std::string& partName, ResumeRecord& r);
// Size of the part file when it is a regular file (a link is not); -1 else.
std::int64_t ResumePartSize(const std::string& partName);
// The part file of `path`. bound null: a new one made exclusively (an
// existing file of that name is left alone and fails with EEXIST);
// otherwise the existing one, only when it is still what `bound` records
// (its held size exactly), opened at its end without blocking and never
// through a link. -1 with
// errno set on failure.
int OpenResumePart(const std::string& path, const ResumeRecord* bound);
// Removes the record of `path` in the state folder and the part file it
// names, the part only when the record still binds it.
void RemoveResumeState(const std::string& stateFolder, const std::string& path);
// The records in the state folder as a run's start found them, so that an
// address without one is not looked for on disk; not `complete` (a folder
// too big to list whole): every one is looked for.
struct RecordIndex {
    bool complete = false;
    std::unordered_set<std::string> names;  // the records' full paths
    bool mayHold(const std::string& recordName) const {
        return !complete || names.count(recordName) > 0;
    }
    void add(const std::string& recordName) { names.insert(recordName); }
};
// The clean-up at the start of a run, over the records in the state folder
// only: records older than maxAgeSeconds, unreadable ones, and records whose
// target's folder is gone are removed with the part files they bind. Returns
// how many records went; `index`, when given, gets the records that stay.
int CleanResumeRecords(const std::string& stateFolder, std::int64_t now, std::int64_t maxAgeSeconds,
                       RecordIndex* index = nullptr);
// --- what a killed download leaves beside its target
// A download without resume writes under a hidden name beside its target,
// "." + leaf + "." + process number + "-" + tag + ".part", where the file
// system cannot keep it nameless, and in the instant before its rename in
// any case. A run notes each target it writes beside in a journal of its
// own in the state folder, before the first byte, so that the names a
// killed run left can be told from everyone else's hidden files.
class WriterJournal {
  public:
    WriterJournal() = default;
    ~WriterJournal() { close(); }
    WriterJournal(const WriterJournal&) = delete;
    WriterJournal& operator=(const WriterJournal&) = delete;
    // A new journal in the (private) state folder; "" keeps none.
    void open(const std::string& stateFolder);
    void note(const std::string& target);
    // The resumable part file of `target` (ResumePartName): the sweep
    // removes it when no record binds it. False when the line could not be
    // written (no journal is kept: true).
    bool noteResumable(const std::string& target);
    // The run is over: its journal goes.
    void close();

  private:
    int fd_ = -1;
    std::string name_;
};
// Reads the journals in the state folder whose process is gone and removes
// exactly the hidden names that process made beside the targets it noted,
// and the resumable part files it noted that no record binds; then the
// journal. Nothing else is touched. Returns how many names went.
int SweepKilledWriters(const std::string& stateFolder);

}  // namespace tv
