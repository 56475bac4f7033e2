// The version check of the About page: ask the program's web server for the
// latest version (over https; over plain http only when https cannot
// connect, and then for the verdict alone), follow its moves to another
// place (at most five, so two servers naming each other cannot keep the
// check going), compare, and write the verdict with the server's free text. Runs only when the user
// presses the button; nothing here starts on its own.
#pragma once

#include <string>
#include <string_view>

namespace tv {

class Host;
class SettingsStore;
struct Settings;

// The running program's version.
struct ProgramVersion {
    int major = 0, minor = 0, revision = 0;
    std::string text() const;
    // The version this program was built as (TARVIK_VERSION).
    static ProgramVersion current();
};

// The version comparison's verdicts.
enum class VersionVerdict : int {
    NotComparable = 0,
    UpToDate = 1,
    NewerAvailable = 2,
    PreRelease = 3,
};

// v against the running version: exactly three parts separated by ".",
// each part digits only (anything else cannot be compared).
VersionVerdict VersionCompare(std::string_view v, const ProgramVersion& running);

// The reply's content between "%versionstrings%" CR LF and "%eof%". Its
// lines end at CR or CR LF, as the settings file's do, and its values lose
// their control characters.
struct VersionReply {
    bool valid = false;  // both markers found and all four keys given
    std::string version, webserver, weburlver, webhomepage;
    std::string freeText;
};
VersionReply ParseVersionReply(std::string_view text);

// What DoXtraCheckVer_Parse found.
enum class VersionParse : int { Invalid = 0, Verdict = 1, Moved = 2 };

// Parses a reply: Invalid; Moved after setting webserver and weburlver to the
// reply's place; or Verdict after writing verTxt, taking the reply's homepage
// and writing the settings file. A reply that is not trusted (it came over
// plain http) gives its verdict only: it never moves the check, never
// changes the homepage and never writes the settings file.
VersionParse DoXtraCheckVer_Parse(std::string_view text, SettingsStore& settings,
                                  const ProgramVersion& running, std::string& verTxt,
                                  bool trusted = true);

// True for an http or https address: all that the About page's Homepage
// button opens, whatever a reply or the settings file put there.
bool IsWebAddress(std::string_view address);

// The texts of a failed check.
extern const char* const kVersionNoConnection;
extern const char* const kVersionNotParsed;

class VersionCheck {
  public:
    static constexpr int kAttempts = 3;
    static constexpr int kMaxMoves = 5;

    VersionCheck(SettingsStore& settings, Host* host,
                 ProgramVersion running = ProgramVersion::current())
        : settings_(settings), host_(host), running_(running) {}

    // A connection that stays silent this long fails the attempt, so a
    // server that never answers ends the check.
    int timeoutMs = 30000;
    // The certificates https is checked against; empty: the system's.
    std::string caFile;

    // Runs the check and returns the text for verTxt.
    std::string Check();
    // Requests made and moves followed by the last Check.
    int requests() const { return requests_; }
    int moves() const { return moves_; }

  private:
    SettingsStore& settings_;
    Host* host_;
    ProgramVersion running_;
    int requests_ = 0;
    int moves_ = 0;
};

}  // namespace tv
