// Writing the export page.
#include "listio/htmlexport.h"

#include <cmath>

#include "core/host.h"
#include "url/baserules.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {
// Plain runs go in whole; most texts hold nothing to escape at all.
void appendEscaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                continue;
        }
        out.append(text.substr(from, i - from)).append(entity);
        from = i + 1;
    }
    out.append(text.substr(from));
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string ExportHtml_Page(const std::vector<std::string>& rows, const ExportHtmlOptions& options,
                            std::string_view base, std::string_view pageAddress,
                            const std::function<void(int)>& percent, Host* host) {
    // Rule D's B, worked out once: with a full B the rule never looks at the
    // page address again.
    const std::string b = IsValidUrl(base) ? std::string(base) : UrlBase(pageAddress);
    if (IsValidUrl(b)) {
        base = b;
        pageAddress = {};
    }
    std::string out;
    std::size_t guess = 128 + 2 * options.title.size() + options.description.size();
    for (const std::string& row : rows) guess += 2 * row.size() + b.size() + 48;
    out.reserve(guess);
    out += "<html>\r\n<head><title>";
    appendEscaped(out, options.title);
    out += "</title></head>\r\n<body>\r\n";
    if (options.headline) {
        out += "<h1>";
        appendEscaped(out, options.title);
        out += "</h1>\r\n";
    }
    if (options.useDescription) out += "<p>" + options.description + "</p>\r\n";
    const std::string_view target = options.newWindow ? " target=\"_blank\"" : "";
    const double n = static_cast<double>(rows.size());
    int shown = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Told only when it changes: the bar shows the same either way, and a
        // million redraws of one percent would cost more than the page.
        const int p = static_cast<int>(std::nearbyint(static_cast<double>(i + 1) / n * 100.0));
        if (percent && p != shown) percent(p);
        shown = p;
        out += "<a href=\"";
        appendEscaped(out, ExportAddress(rows[i], base, pageAddress));
        out += '"';
        out += target;
        out += '>';
        appendEscaped(out, rows[i]);
        out += "</a><br />\r\n";
        if (host) host->yield();
    }
    out += "</body>\r\n</html>\r\n";
    return out;
}

}  // namespace tv
