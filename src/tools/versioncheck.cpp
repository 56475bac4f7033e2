// The version check: the reply parser, the comparison and the requests.
#include "tools/versioncheck.h"

#include <charconv>
#include <vector>

#include "core/host.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "net/tvnetget.h"

namespace tv {

// Asks a web server for the latest version and turns the reply into a message. Check() sends the
// requests, DoXtraCheckVer_Parse() judges a reply, and ParseVersionReply() and VersionCompare() do
// the text work beneath it. The server's place lives in the shared settings: a reply naming
// another place changes it there, and Check() builds its next address from the changed values. A
// verdict ends the loop and writes the settings.
const char* const kVersionNoConnection = "Could not connect to Server";
const char* const kVersionNotParsed =
    "The requested Information could not be parsed. Please try again later. If the Problem "
    "still exists then check Tarvik homepage for new version.";

namespace {

constexpr std::string_view kStart = "%versionstrings%\r\n";
constexpr std::string_view kEndKeys = "%versionstrings end%";
constexpr std::string_view kEof = "%eof%";

// A version part: 1 to 9 digits, so it always fits.
bool partNumber(std::string_view s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // The result needs no test: the text is known to be digits, and the largest value, 999999999,
    // fits an int.
    std::from_chars(s.data(), s.data() + s.size(), out);
    return true;
}

// Reads leading digits and ignores what follows, so "12b" gives 12; without a leading digit the
// result stays 0.
int parseVersionPart(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

std::string ProgramVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

ProgramVersion ProgramVersion::current() {
    std::string_view v = TARVIK_VERSION;
    ProgramVersion p;
    int* parts[] = {&p.major, &p.minor, &p.revision};
    // When the text runs out of dots, v becomes empty and the remaining parts are 0: "2.5" would
    // give 2, 5, 0. A fourth part would be ignored.
    for (int* part : parts) {
        std::size_t dot = v.find('.');
        *part = parseVersionPart(v.substr(0, dot));
        v = dot == std::string_view::npos ? std::string_view{} : v.substr(dot + 1);
    }
    return p;
}

VersionVerdict VersionCompare(std::string_view v, const ProgramVersion& running) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = v.find('.', start);
        // Without another dot the count is npos, which takes the rest. "1.2." thus yields three
        // parts, the last one empty, and partNumber() turns it down.
        parts.push_back(v.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() != 3) return VersionVerdict::NotComparable;
    int n[3];
    for (int i = 0; i < 3; ++i)
        if (!partNumber(parts[i], n[i])) return VersionVerdict::NotComparable;
    const int mine[3] = {running.major, running.minor, running.revision};
    // The first differing part decides, compared as numbers: 2.10.0 is newer than 2.9.5 because 10
    // exceeds 9.
    for (int i = 0; i < 3; ++i) {
        if (n[i] > mine[i]) return VersionVerdict::NewerAvailable;
        if (n[i] < mine[i]) return VersionVerdict::PreRelease;
    }
    return VersionVerdict::UpToDate;
}

VersionReply ParseVersionReply(std::string_view text) {
    VersionReply r;
    std::size_t start = text.find(kStart);
    if (start == std::string_view::npos) return r;
    std::string_view rest = text.substr(start + kStart.size());
    std::size_t eof = rest.find(kEof);
    if (eof == std::string_view::npos) return r;
    std::string_view body = rest.substr(0, eof);

    // Lines end as the settings file's do, at CR or CR LF: the values go
    // into that file, and a lone CR inside one would end its line there and
    // write further keys.
    bool has[4] = {};
    std::size_t pos = 0;  // just after the last line read
    while (true) {
        std::size_t end = body.find('\r', pos);
        if (end == std::string_view::npos) break;
        std::string_view line = trimSpaces(body.substr(pos, end - pos));
        pos = end + 1;
        if (pos < body.size() && body[pos] == '\n') ++pos;
        if (line.substr(0, 2) == "//") continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            if (line == kEndKeys) break;
            continue;
        }
        std::string_view key = line.substr(0, eq);
        std::string value = withoutControlChars(line.substr(eq + 1));
        std::string* fields[] = {&r.version, &r.webserver, &r.weburlver, &r.webhomepage};
        const char* names[] = {"version", "webserver", "weburlver", "webhomepage"};
        for (int i = 0; i < 4; ++i) {
            if (key == names[i]) {
                *fields[i] = std::move(value);
                has[i] = true;
                break;
            }
        }
    }
    r.freeText = std::string(body.substr(pos));
    r.valid = has[0] && has[1] && has[2] && has[3];
    return r;
}

VersionParse DoXtraCheckVer_Parse(std::string_view text, SettingsStore& settings,
                                  const ProgramVersion& running, std::string& verTxt,
                                  bool trusted) {
    VersionReply r = ParseVersionReply(text);
    if (!r.valid) return VersionParse::Invalid;
    verTxt.clear();
    Settings& s = settings.values;
    if (trusted && (r.weburlver != s.weburlver || r.webserver != s.webserver)) {
        s.webserver = r.webserver;
        s.weburlver = r.weburlver;
        return VersionParse::Moved;
    }
    const std::string mine = running.text();
    VersionVerdict verdict =
        r.version == mine ? VersionVerdict::UpToDate : VersionCompare(r.version, running);
    switch (verdict) {
        case VersionVerdict::NotComparable:
            verTxt = "Cannot verify Version number (yours:" + mine + ", available:" + r.version +
                     "). Sorry.";
            break;
        case VersionVerdict::UpToDate:
            verTxt = "Your version (" + mine + ") is up-to-date !";
            break;
        case VersionVerdict::NewerAvailable:
            verTxt =
                "A new version (" + r.version + ") is available. Your Version is " + mine + ".";
            break;
        case VersionVerdict::PreRelease:
            verTxt = "You got pre-release " + mine + ". Latest version for Download is " +
                     r.version + ".";
            break;
    }
    verTxt += "\r\n\r\n";
    verTxt += r.freeText;
    if (!trusted) return VersionParse::Verdict;
    if (r.webhomepage != s.webhomepage) s.webhomepage = r.webhomepage;
    settings.Settings_Write();
    return VersionParse::Verdict;
}

namespace {

// What one round of attempts at one address brought.
struct Fetched {
    bool found = false;       // a reply with the start marker
    bool lastFailed = false;  // the last open or read failed
    bool answered = false;    // some attempt got a response at all
    bool secure = false;      // the reply came over https to its end
};

}  // namespace

std::string VersionCheck::Check() {
    requests_ = 0;
    moves_ = 0;
    TvNetGet net(host_);
    net.setPageMax(settings_.values.netpagemax);
    BusyGuard busy(host_);
    const std::string fromServer = settings_.values.webserver;
    const std::string fromPath = settings_.values.weburlver;

    // Up to kAttempts requests at one address.
    auto fetch = [&](const std::string& address) {
        Fetched f;
        for (int attempt = 0; attempt < kAttempts && !f.found; ++attempt) {
            if (attempt > 0 && host_) host_->yield();
            if (!caFile.empty()) net.setCaFile(caFile);
            net.NetInit();
            net.setTimeout(timeoutMs);
            ++requests_;
            f.lastFailed = true;
            if (!net.NetUrlOpen(address, "accept: */html\r\n")) continue;
            f.answered = true;
            if (!net.NetUrlRead(false, -1)) continue;
            f.lastFailed = false;
            f.found = net.DataText.find(kStart) != std::string::npos;
            f.secure = istartsWith(net.NetUrlHeaderRequestName(), "https://");
        }
        net.NetUrlClose();
        return f;
    };

    while (true) {
        const std::string place = settings_.values.webserver + settings_.values.weburlver;
        // https first; plain http only when https cannot connect at all, and
        // then its reply is believed for the verdict alone: anyone on the way
        // could have written it, so it never moves the check, changes the
        // homepage or reaches the settings file.
        Fetched f = fetch("https://" + place);
        if (!f.answered) f = fetch("http://" + place);
        if (!f.found) return f.lastFailed ? kVersionNoConnection : kVersionNotParsed;

        std::string verTxt;
        switch (DoXtraCheckVer_Parse(net.DataText, settings_, running_, verTxt, f.secure)) {
            case VersionParse::Verdict:
                return verTxt;
            case VersionParse::Invalid:
                return kVersionNotParsed;
            case VersionParse::Moved:
                if (moves_ == kMaxMoves) {
                    // Servers that keep naming new places never get a verdict;
                    // the place the user had stays.
                    settings_.values.webserver = fromServer;
                    settings_.values.weburlver = fromPath;
                    return kVersionNotParsed;
                }
                ++moves_;
                break;
        }
    }
}

bool IsWebAddress(std::string_view address) {
    return istartsWith(address, "http://") || istartsWith(address, "https://");
}

}  // namespace tv
