// MainDrop: what a drop onto the link list adds. A drag from another program
// offers its data in several formats at once; ReadDrop picks the one that
// says the most (a list of addresses before a piece of HTML, that before
// plain text) and splits it. MainDrop puts the result into the list: the
// addresses as rows by the list's duplicate rule, the HTML through the
// clipboard import's scan. A drop changes the list, so it is refused in the
// States that refuse the list commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class MainController;

inline constexpr const char* kMimeUriList = "text/uri-list";
inline constexpr const char* kMimeHtml = "text/html";
inline constexpr const char* kMimeText = "text/plain";

// The bytes of the formats a drop offers, each unset when it is not offered.
struct DropFormats {
    std::optional<std::string> uriList;  // as sent
    std::optional<std::string> html;     // UTF-8
    std::optional<std::string> text;     // UTF-8
};

struct DropContent {
    enum class Kind { None, Addresses, Html };
    Kind kind = Kind::None;
    std::vector<std::string> addresses;  // Addresses: one per line, in order
    std::string html;                    // Html: the piece as dropped
};

// The lines of a text, whatever ends them (CR LF, LF, a lone CR); empty
// lines and lines of spaces are left out.
std::vector<std::string> DropLines(std::string_view text);
// The addresses of a text/uri-list: its lines but for the comments ("#").
std::vector<std::string> UriListAddresses(std::string_view list);
// What a drop means: the uri-list's addresses, else the HTML, else the plain
// text's lines; a format that holds nothing gives way to the next.
DropContent ReadDrop(const DropFormats& formats);

class MainDrop {
  public:
    explicit MainDrop(MainController& controller) : c_(controller) {}

    // Whether the list takes a drop now.
    bool allowed() const;
    // Adds what the drop holds; false when it was refused or held nothing.
    bool drop(const DropFormats& formats);

  private:
    MainController& c_;
};

}  // namespace tv
