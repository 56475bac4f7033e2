// Framing, the message reader and the host loop.
#include "component/nativehost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/program.h"
#include "net/handoffcookies.h"
#include "net/loginfiles.h"

namespace tv {

// pos_ marks the first byte not handed out yet. NeedMore changes nothing, so the caller feeds more
// and asks again. On a little-endian machine the bytes 2 0 0 0 { } give length 2, out "{}" and
// pos_ 6, which then empties the buffer.
FrameReader::Status FrameReader::next(std::string& out) {
    if (pending() < 4) return Status::NeedMore;
    uint32_t length = 0;
    std::memcpy(&length, buffer_.data() + pos_, 4);
    // Checked before the body has arrived, so a huge declared length is refused at once instead of
    // being collected in buffer_.
    if (length > cap_) return Status::TooLong;
    if (pending() - 4 < length) return Status::NeedMore;
    out.assign(buffer_, pos_ + 4, length);
    pos_ += 4 + static_cast<size_t>(length);
    // Drop what was handed out once it is the larger part of the buffer.
    if (pos_ > buffer_.size() / 2) {
        // Only the smaller part is moved down here, so many small messages in one buffer do not
        // each cost a full shift.
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    return Status::Message;
}

std::string EncodeFrame(const std::string& message) {
    const auto length = static_cast<uint32_t>(message.size());
    std::string out(4, '\0');
    std::memcpy(out.data(), &length, 4);
    return out + message;
}

namespace {

using nlohmann::json;

// A missing key and null count the same: an error when required, else an empty text. A value of
// another type throws even for an optional key.
std::string stringField(const json& j, const char* key, bool required) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required) throw TvieError(std::string("the message has no \"") + key + "\"");
        return {};
    }
    if (!it->is_string()) throw TvieError(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

int coordinate(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return 0;
    if (!it->is_number()) throw TvieError(std::string("\"") + key + "\" is not a number");
    double v = it->get<double>();
    // The limits fit a 32-bit int, so the cast below is defined; it cuts the fraction, 12.9 to 12.
    if (!(v > -1e9 && v < 1e9)) throw TvieError(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(v);
}

bool boolField(const json& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end() || it->is_null()) return false;
    if (!it->is_boolean())
        throw TvieError(std::string("a cookie's \"") + key + "\" is not true or false");
    return it->get<bool>();
}

// One of the browser's cookie objects as a Netscape line: a session cookie
// (no expiry) expires at 0, as curl reads it.
std::string cookieLine(const json& c) {
    if (!c.is_object()) throw TvieError("a cookie is not a JSON object");
    std::string expiry = "0";
    auto it = c.find("expirationDate");
    if (it != c.end() && !it->is_null()) {
        if (!it->is_number()) throw TvieError("a cookie's \"expirationDate\" is not a number");
        const double v = it->get<double>();
        if (v >= 1 && v < 1e15) expiry = std::to_string(static_cast<long long>(v));
    }
    std::string path = stringField(c, "path", false);
    if (path.empty()) path = "/";
    return (boolField(c, "httpOnly") ? "#HttpOnly_" : "") + stringField(c, "domain", true) + '\t' +
           (boolField(c, "hostOnly") ? "FALSE" : "TRUE") + '\t' + path + '\t' +
           (boolField(c, "secure") ? "TRUE" : "FALSE") + '\t' + expiry + '\t' +
           stringField(c, "name", true) + '\t' + stringField(c, "value", false);
}

// The message's cookies, only those whose line has the format's exact shape.
// Each is checked alone: a line end inside a value would otherwise read as a
// cookie of another site.
std::vector<std::string> cookieLines(const json& j) {
    auto it = j.find("cookies");
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_array()) throw TvieError("\"cookies\" is not a list");
    if (it->size() > kMaxMessageCookies) throw TvieError("the message holds too many cookies");
    std::vector<std::string> lines;
    for (const json& c : *it) {
        std::string line = cookieLine(c);
        CookieFileLines parsed = ParseCookieFile(line);
        if (parsed.skipped == 0 && parsed.lines.size() == 1 && parsed.lines[0] == line)
            lines.push_back(std::move(line));
    }
    return lines;
}

std::string replyJson(bool ok, const std::string& error) {
    json reply = {{"ok", ok}};
    if (!ok) reply["error"] = error;
    // Invalid UTF-8 in an echoed text is replaced, never thrown about.
    std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() <= kMaxHostReply) return text;
    // The cut is at 131071 bytes. JSON escaping makes at most six bytes of one, so the text grows
    // to 786426 at worst, well under the limit of 1048575, and the recursion ends after one step.
    // A character split by the cut is replaced in the dump.
    std::string cut = error.substr(0, kMaxHostReply / 8);
    return replyJson(ok, cut + "...");
}

bool writeAll(int fd, const std::string& data) {
    for (size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Whether an address begins with its scheme ("http:", "file:", ...): only
// then can it never read as an option of the program it is handed to.
bool BeginsWithScheme(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
    for (char c : address.substr(1, colon - 1))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

HandOffMessage ParseHandOffMessage(const std::string& text) {
    // The message is one flat object; deep nesting is refused as it is read,
    // before a tree of millions of arrays is built.
    auto shallow = [](int depth, json::parse_event_t, json&) {
        if (depth > kMaxMessageDepth) throw TvieError("the message is nested too deeply");
        return true;
    };
    json j = json::parse(text, shallow, false);
    if (j.is_discarded()) throw TvieError("the message is not JSON");
    if (!j.is_object()) throw TvieError("the message is not a JSON object");
    HandOffMessage m;
    m.range = stringField(j, "range", true);
    m.href = stringField(j, "href", true);
    m.clientX = coordinate(j, "clientX");
    m.clientY = coordinate(j, "clientY");
    m.selectionHtml = stringField(j, "selectionHtml", false);
    auto it = j.find("elementHtml");
    if (it != j.end() && !it->is_null()) m.elementHtml = stringField(j, "elementHtml", true);
    m.elementError = stringField(j, "elementError", false);
    m.cookieLines = cookieLines(j);
    if (!BeginsWithScheme(m.href)) throw TvieError("\"href\" is not an address with its scheme");
    return m;
}

std::string MessageMenuWindow::outerHtmlAt(int, int) const {
    if (m_.elementHtml) return *m_.elementHtml;
    throw TvieError(m_.elementError.empty() ? "0:no element under the pointer" : m_.elementError);
}

std::string HandleHostMessage(const std::string& json, TvieDesktop& desktop,
                              const std::string& scriptHref) {
    // Any std::exception becomes an error reply, so one bad message does not end the loop in
    // RunNativeHost.
    try {
        HandOffMessage m = ParseHandOffMessage(json);
        // Copied because m is moved into the window before Exec2 needs the range.
        const std::string range = m.range;
        MessageMenuWindow window(std::move(m));
        Exec exec(desktop);
        exec.Exec2(window, FixedSelf(scriptHref), range);
        return replyJson(true, {});
    } catch (const std::exception& e) {
        return replyJson(false, e.what());
    }
}

int RunNativeHost(int inFd, int outFd, TvieDesktop& desktop, const std::string& scriptHref) {
    FrameReader reader;
    char chunk[65536];
    std::string message;
    for (;;) {
        FrameReader::Status status;
        // One read can bring several messages. All whole ones are answered before the next read,
        // which could otherwise block while a message waits.
        while ((status = reader.next(message)) == FrameReader::Status::Message) {
            if (!writeAll(outFd, EncodeFrame(HandleHostMessage(message, desktop, scriptHref))))
                return 1;
        }
        if (status == FrameReader::Status::TooLong) {
            writeAll(outFd, EncodeFrame(replyJson(false, "the message is longer than allowed")));
            return 1;
        }
        ssize_t n = read(inFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 1;
        // Leftover bytes mean the stream ended inside a message.
        if (n == 0) return reader.pending() == 0 ? 0 : 1;
        reader.feed(chunk, static_cast<size_t>(n));
    }
}

int PosixDesktop::shellOpen(const std::string& target, const std::string& param) {
    // The parameter holds a page's address: after "--" it can never read as
    // one of the program's options (nor Qt's, which tarvik hides after it).
    std::vector<std::string> args;
    if (!param.empty()) args = {"--", param};
    if (target.find('/') != std::string::npos) {
        struct stat st {};
        if (stat(target.c_str(), &st) != 0) return errno == ENOENT ? 2 : 3;
        if (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0) {
            return StartDetachedProgram(target, args, {}) > 0 ? 42 : 0;
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 5;
    }
    // A document, a folder or an address: the desktop's own program opens it.
    std::vector<std::string> open{target};
    return StartDetachedProgram("xdg-open", open, {}) > 0 ? 42 : 2;
}

int PosixDesktop::shellOpenWithCookies(const std::string& target, const std::string& param,
                                       const std::string& cookiesName) {
    // The started program inherits the environment; the host's own stays as
    // it was for the next message.
    ::setenv(kHandOffCookiesVariable, cookiesName.c_str(), 1);
    const int code = shellOpen(target, param);
    ::unsetenv(kHandOffCookiesVariable);
    return code;
}

void PosixDesktop::messageBox(const std::string& title, const std::string& text) {
    // The host's standard output carries the framed replies, so text for people must not go there.
    std::cerr << "tvie-host: " << (title.empty() ? "" : title + ": ") << text << '\n';
}

void PosixDesktop::showInfo(const std::string& caption, const std::string& label,
                            const std::string& text) {
    std::cerr << caption << '\n' << label << '\n' << text << '\n';
}

}  // namespace tv
