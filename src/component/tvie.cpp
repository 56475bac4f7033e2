// The class Exec and the helpers its methods share.
#include "component/tvie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/paths.h"
#include "core/strutil.h"
#include "net/handoffcookies.h"

namespace tv {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The search goes on behind the inserted text, so a replacement that contains from, such as CR to
// CR LF, is not replaced again. from must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string startErrorText(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Path not found";
        case 5:
            return "Access denied";
        case 8:
            return "Out of memory";
        default:
            return "A not more specific Error lead not to execute.";
    }
}

}  // namespace

std::string TvieDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text, and lo turns -1 when hi did, so one check
            // covers every bad case. "%41" gives 4 * 16 + 1 = 65, the letter "A".
            int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
            if (lo < 0) throw TvieError("a \"%\" without two hexadecimal digits in " + text);
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// With /opt/my%20app/tvie-host behind the prefix the result is "/opt/my app/". An address of seven
// characters or fewer, or one with no slash left, gives an empty folder.
std::string TvieProgramFolder(const std::string& scriptHref) {
    // "file://" and the absolute path, whose "/" is the separator here.
    std::string path = scriptHref.size() > 7 ? scriptHref.substr(7) : std::string();
    path = TvieDecode(replaceAll(path, "%20", " "));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "+" and "%" must be escaped because TvieDecode would read them as a blank and as the start of a
// code: "a+b" becomes "a%2Bb". Escaping goes byte by byte, so a UTF-8 letter outside ASCII gives
// several codes.
std::string TvieFileAddress(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("/._~-", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

// Writes content under the first of prefix + "00" ... prefix + "99" in
// folder that is free or names an empty file; `what` names the files in the
// error of all hundred taken.
std::string claimNumberedFile(const std::string& folder, const char* prefix,
                              const std::string& content, const char* what) {
    std::string temp = folder + "." + prefix + "-XXXXXX";
    // mkstemp makes the file 0600: what it holds is the user's alone.
    int fd = mkstemp(temp.data());
    if (fd < 0) throw TvieError("cannot write into " + folder + ": " + std::strerror(errno));
    bool written = true;
    for (size_t done = 0; done < content.size() && written;) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += static_cast<size_t>(n);
    }
    int err = written ? 0 : errno;
    if (close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        throw TvieError("cannot write into " + folder + ": " + std::strerror(err));
    }
    for (int n = 0; n < 100; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", prefix, n);
        const std::string path = folder + name;
        if (link(temp.c_str(), path.c_str()) == 0) {
            unlink(temp.c_str());
            return name;
        }
        if (errno != EEXIST) break;
        // An empty leftover is free: the content replaces it in one step.
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
            rename(temp.c_str(), path.c_str()) == 0) {
            return name;
        }
    }
    err = errno;
    unlink(temp.c_str());
    if (err == EEXIST)
        throw TvieError(std::string("all ") + what + " " + prefix + "00 to " + prefix + "99 in " +
                        folder + " are taken");
    throw TvieError("cannot write into " + folder + ": " + std::strerror(err));
}

bool hasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

std::string WriteHandOffFile(const std::string& folder, const std::string& data) {
    return claimNumberedFile(folder, "tarvik.l", data + "\r\n", "hand-off files");
}

std::string WriteHandOffCookies(const std::string& folder, const std::string& param,
                                const std::vector<std::string>& lines) {
    // The first line names the command line; a line end in it would end it early.
    if (hasControl(param))
        throw TvieError("the page's address holds a control character; its cookies stay behind");
    const std::string text = HandOffCookiesText(param, lines);
    if (text.size() > kHandOffCookiesMax)
        throw TvieError("the page's cookies are longer than tarvik takes");
    return claimNumberedFile(folder, kHandOffCookiesPrefix, text, "hand-off cookies files");
}

std::string HandOffFolder(const std::string& programFolder) {
    ProgramFolderInputs in = programFolderInputs();
    in.exePath = programFolder + kTvieProgram;
    in.installed = isInstalled(in.exePath);
    return chooseProgramFolder(in);
}

std::string TvieInfoText(const std::string& text) {
    // CR LF goes first, otherwise its LF would count as a second break. The text a LF b CR LF
    // becomes a CR b CR, and then a CR LF b CR LF.
    std::string cr = replaceAll(replaceAll(text, "\r\n", "\r"), "\n", "\r");
    return replaceAll(cr, "\r", "\r\n");
}

// Exec2 sets DebugMode to 0 before it starts anything, so a failed start shows a box only for
// direct calls with DebugMode set.
void Exec::reportStart(int code, const std::string& sCmd) {
    if (code < 32 && DebugMode != 0) {
        desktop_.messageBox("your web browser", startErrorText(code) + "\r\n" + sCmd);
    }
}

int Exec::start(const std::string& target, const std::string& param) {
    if (cookies_.empty()) return desktop_.shellOpen(target, param);
    const std::string name = WriteHandOffCookies(cookiesFolder_, param, cookies_);
    const int code = desktop_.shellOpenWithCookies(target, param, name);
    // No program took them: they do not stay on the disk.
    if (code < 32) unlink((cookiesFolder_ + name).c_str());
    return code;
}

void Exec::Exec_(const std::string& sCmd, const std::string& sParam) {
    reportStart(start(sCmd, sParam), sCmd);
}

void Exec::ExecExtLNL(const std::string& sPath, const std::string& sCmd, const std::string& sUrl,
                      const std::string& sData) {
    std::string folder = sPath;
    AddTrailingSlash(folder);
    const std::string handOff = HandOffFolder(folder);
    const std::string name = WriteHandOffFile(handOff, sData);
    if (name.empty()) return;
    int code = 0;
    try {
        code = start(folder + sCmd, "/u:" + sUrl + "/s:" + name);
    } catch (const TvieError&) {
        // Without its cookies the hand-off is not started, nor left behind.
        unlink((handOff + name).c_str());
        throw;
    }
    reportStart(code, sCmd);
}

void Exec::Info(const std::string& sText) {
    desktop_.showInfo(kTvieInfoCaption, std::string(" Version ") + TARVIK_VERSION,
                      TvieInfoText(sText));
}

void Exec::Exec2(const TvieMenuWindow& external, const TvieSelf& self, const std::string& range) {
    const std::string scriptHref = self.locationHref();
    const int x = external.clientX();
    const int y = external.clientY();
    std::string html = external.selectionHtml();
    const std::string pageUrl = external.locationHref();
    const std::string folder = TvieProgramFolder(scriptHref);
    DebugMode = 0;
    // The cookies go with this call's one start, into the folder the program
    // reads its hand-off from.
    cookies_ = external.cookieLines();
    cookiesFolder_ = cookies_.empty() ? std::string() : HandOffFolder(folder);
    struct Forget {
        Exec& e;
        ~Forget() { e.cookies_.clear(); }
    } forget{*this};
    if (range == "select") {
        if (html.empty()) {
            try {
                html = external.outerHtmlAt(x, y);
            } catch (const TvieError& e) {
                desktop_.messageBox(
                    "", std::string("Please notify the developer about this error:") + "\r\n" +
                            e.what() + "\r\n" + "in TVIEmenu.Exec/range=source;emptysourcehandler");
                html.clear();
            }
        }
        ExecExtLNL(folder, kTvieProgram, pageUrl, html);
    } else {
        Exec_(folder + kTvieProgram, pageUrl);
    }
}

}  // namespace tv
