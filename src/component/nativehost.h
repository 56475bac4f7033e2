// The native-messaging side of the component: the framing the browsers use
// (a 4-byte length in the machine's byte order, then that many bytes of
// JSON), the reader of the extension's hand-off message, and the loop of
// tvie-host that answers each message. Every length is checked against a
// cap before anything is allocated, and every reply stays under the
// browsers' 1 MiB limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/tvie.h"

namespace tv {

// Messages from the extension above this are refused (the browsers' own
// limit in that direction is 64 MiB).
inline constexpr uint32_t kMaxHostMessage = 64u << 20;
// A reply the browser accepts: below 1 MiB.
inline constexpr size_t kMaxHostReply = (1u << 20) - 1;

// Splits a byte stream into messages. Feed it bytes as they come; next()
// hands out one whole message at a time.
class FrameReader {
  public:
    enum class Status { NeedMore, Message, TooLong };
    explicit FrameReader(uint32_t cap = kMaxHostMessage) : cap_(cap) {}
    void feed(const char* data, size_t size) { buffer_.append(data, size); }
    // Message: `out` holds the next message. TooLong: the declared length is
    // above the cap; the stream cannot be followed any further.
    Status next(std::string& out);
    // Bytes fed but not yet handed out.
    size_t pending() const { return buffer_.size() - pos_; }

  private:
    uint32_t cap_;
    std::string buffer_;
    size_t pos_ = 0;
};

// The 4-byte length in front of the message.
std::string EncodeFrame(const std::string& message);

// What the extension sends (all but range and href may be missing):
// {"range": "select"|"page", "href": page address, "clientX": n, "clientY": n,
//  "selectionHtml": "...", "elementHtml": "..."|null, "elementError": "...",
//  "cookies": [{"domain", "hostOnly", "path", "secure", "httpOnly",
//               "expirationDate", "name", "value"}, ...]}
// The cookies are the browser's own objects for the page's address, there
// only when the user let the extension read them.
struct HandOffMessage {
    std::string range;
    std::string href;
    int clientX = 0;
    int clientY = 0;
    std::string selectionHtml;
    // Missing or null: no element was recorded under the pointer.
    std::optional<std::string> elementHtml;
    std::string elementError;
    // The cookies as Netscape lines, each of the format's exact shape (a
    // cookie that cannot be written so, a tab in its value, is left out).
    std::vector<std::string> cookieLines;
};

// The longest list of cookies a message may carry.
inline constexpr std::size_t kMaxMessageCookies = 3000;

// How deep the message's arrays and objects may nest (it is one flat object).
inline constexpr int kMaxMessageDepth = 8;

// Whether an address begins with a scheme and its ":".
bool BeginsWithScheme(std::string_view address);

// Reads the message; throws TvieError naming what is wrong with it: not
// JSON, nested deeper than kMaxMessageDepth, a field of the wrong type, or
// an href that does not begin with its scheme, more than kMaxMessageCookies
// cookies.
HandOffMessage ParseHandOffMessage(const std::string& json);

// The menu window as the message describes it.
class MessageMenuWindow : public TvieMenuWindow {
  public:
    explicit MessageMenuWindow(HandOffMessage m) : m_(std::move(m)) {}
    std::string locationHref() const override { return m_.href; }
    int clientX() const override { return m_.clientX; }
    int clientY() const override { return m_.clientY; }
    std::string selectionHtml() const override { return m_.selectionHtml; }
    std::string outerHtmlAt(int x, int y) const override;
    std::vector<std::string> cookieLines() const override { return m_.cookieLines; }

  private:
    HandOffMessage m_;
};

class FixedSelf : public TvieSelf {
  public:
    explicit FixedSelf(std::string href) : href_(std::move(href)) {}
    std::string locationHref() const override { return href_; }

  private:
    std::string href_;
};

// Acts on one message through Exec2 and returns the reply: {"ok":true}, or
// {"ok":false,"error":"..."}, never longer than kMaxHostReply.
std::string HandleHostMessage(const std::string& json, TvieDesktop& desktop,
                              const std::string& scriptHref);

// The host's loop: reads framed messages from inFd until the end of the
// stream and writes one framed reply for each to outFd. Returns the exit
// status: 0 at the end of the stream, 1 after a length above the cap (which
// is answered first) or a broken stream.
int RunNativeHost(int inFd, int outFd, TvieDesktop& desktop, const std::string& scriptHref);

// The desktop of the host process: programs start detached (their own
// session, standard streams on /dev/null) with an argument vector,
// documents open through xdg-open, boxes go to standard error (which the
// browser keeps in its log).
class PosixDesktop : public TvieDesktop {
  public:
    int shellOpen(const std::string& target, const std::string& param) override;
    int shellOpenWithCookies(const std::string& target, const std::string& param,
                             const std::string& cookiesName) override;
    void messageBox(const std::string& title, const std::string& text) override;
    void showInfo(const std::string& caption, const std::string& label,
                  const std::string& text) override;
};

}  // namespace tv
