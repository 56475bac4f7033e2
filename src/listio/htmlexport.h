// The HTML export: the link list as a small page with a title, an optional
// headline and description, and one link per row to the row's full address
// (rule D). The title and every row's text and address are escaped, so a row
// holding "<" or a quote cannot break the page; the description is the
// user's own HTML and goes in unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Host;

// What the export dialog asks; its boxes keep these for the next export of
// the run, only the title is set anew each time.
struct ExportHtmlOptions {
    std::string title;
    bool headline = true;        // "&Headline Title on page"
    bool newWindow = false;      // "&Open Links in new Window"
    bool useDescription = true;  // "Use &Description:"
    std::string description;     // HTML as the user wrote it, lines ended by CR LF
};

// &, <, > and " as character references; every other byte as it is.
std::string HtmlEscape(std::string_view text);

// The page's bytes, every line ended by CR LF; each row links to its rule D
// address under the BASE and the page address. `percent` hears the share of
// rows done before each row, whenever it changes; the host yields after each
// row.
std::string ExportHtml_Page(const std::vector<std::string>& rows, const ExportHtmlOptions& options,
                            std::string_view base, std::string_view pageAddress,
                            const std::function<void(int)>& percent = {}, Host* host = nullptr);

}  // namespace tv
