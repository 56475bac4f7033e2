// The link scanner: turns a page's source text (or any text) into link texts
// by plain text search for tag prefixes and attribute names, or for plain
// http://, https:// and ftp:// texts; and the two text preparations that
// callers apply before they scan.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;
class ProgressSink;

// The parse mode set: a bit set of the four kinds of search.
enum ParseMode : int {
    ParseLinks = 1,      // anchors, link elements, frames, maps, forms
    ParseImages = 2,     // images and backgrounds
    ParseWildSrc = 4,    // every " src=" and " value=" anywhere
    ParsePlainText = 8,  // every plain http://, https:// and ftp:// text
    ParseAll = 15,
};

// Every line end (CR LF, lone CR, lone LF) becomes CR LF.
std::string NormalizeLineBreaks(std::string text);
// Tabs become spaces, double spaces single ones, spaces around "=" go, and
// "hxxp://" / "hxxps://" become "http://" / "https://". Each rule is one
// left-to-right pass over the result of the previous one.
std::string NormalizeScanText(std::string text);

// Runs the sub-scans of the chosen modes and drives a status bar while it does.
// Owns no state between calls; it holds the host it yields through and the
// main window's status bar, on which the plain-text scan always reports.
class LinkScanner {
  public:
    LinkScanner(Host& host, ProgressSink& mainBar) : host_(host), mainBar_(mainBar) {}

    // Appends every value that the modes in `modes` find, grouped by mode, then
    // by sub-scan, then by text position. `bar` defaults to the main bar.
    // True when anything was appended.
    bool ScanLinks(std::string_view text, std::vector<std::string>& results, int modes,
                   ProgressSink* bar = nullptr);
    // One tag/attribute sub-scan; an empty tag takes the attribute anywhere.
    bool ScanTagAttribute(std::string_view text, std::string_view tag, std::string_view attribute,
                          std::vector<std::string>& results);
    // One plain-text sub-scan for `needle`.
    bool ScanPlainText(std::string_view text, std::string_view needle,
                       std::vector<std::string>& results);

  private:
    Host& host_;
    ProgressSink& mainBar_;
};

}  // namespace tv
