// The header helpers of the net engine: pure string work on HTTP heads.
#include "net/httpheaders.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/strutil.h"
#include "url/tarvik_url.h"

namespace tv {

// The result is a view into the caller's text, so it is valid only as long as that text is; a
// value of nothing but blanks comes back empty.
std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

std::string headerValueIn(std::string_view headers, std::string_view rawName) {
    std::string name = toLower(trimSpaces(rawName));
    if (name.empty()) return {};
    std::size_t pos = 0;
    while (pos <= headers.size()) {
        std::size_t end = headers.find("\r\n", pos);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(pos, end - pos);
        // The length test must come first, since it keeps the index inside the line. The colon has
        // to follow the name at once, so "Content" does not match a "Content-Type:" line.
        if (line.size() > name.size() && line[name.size()] == ':' &&
            iequals(line.substr(0, name.size()), name)) {
            std::string_view v = line.substr(name.size() + 1);
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            return std::string(v);
        }
        if (end == headers.size()) break;
        pos = end + 2;
    }
    return {};
}

std::int64_t clampedSize(long long v) {
    return v < 0 ? 0 : static_cast<std::int64_t>(v);
}

std::int64_t parseSize(std::string_view text) {
    text = trimBlanks(text);
    // Eighteen digits reach at most 999999999999999999, which a signed 64-bit number holds, so the
    // sum below cannot overflow. Leading zeros count towards the limit too.
    if (text.empty() || text.size() > 18) return 0;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return clampedSize(v);
}

std::optional<std::int64_t> ContentLengthOf(std::string_view headers) {
    constexpr std::string_view kName = "content-length:";
    std::int64_t length = -1;
    for (std::size_t pos = 0; pos < headers.size();) {
        std::size_t end = std::min(headers.find("\r\n", pos), headers.size());
        std::string_view line = headers.substr(pos, end - pos);
        pos = end + 2;
        if (line.size() < kName.size() || !iequals(line.substr(0, kName.size()), kName)) continue;
        std::string_view v = trimBlanks(line.substr(kName.size()));
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != v.npos)
            return std::nullopt;
        std::int64_t n = parseSize(v);
        if (length >= 0 && n != length) return std::nullopt;
        length = n;
    }
    return length;
}

std::string mediaType(std::string_view contentType) {
    return std::string(trimBlanks(contentType.substr(0, contentType.find(';'))));
}

int statusLineCode(std::string_view line) {
    std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return 0;
    // For "HTTP/1.1 404 Not Found" the space is at 8 and the three characters from 9 are "404".
    // The copy gives atoi the closing NUL that a view lacks.
    return std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
}

std::vector<std::string> requestHeaderLines(std::string_view headers) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t end = headers.find("\r\n", pos);
        if (end == std::string_view::npos) end = headers.size();
        // The split is at CR LF pairs only, so a lone CR or LF is still in the piece: "A: 1\nB: 2"
        // goes out as the single line "A: 1B: 2".
        std::string line = HeaderSafe(headers.substr(pos, end - pos));
        if (!line.empty()) lines.push_back(std::move(line));
        // After a last line without CR LF this lies past the end; the loop condition stops before
        // substr could throw.
        pos = end + 2;
    }
    return lines;
}

std::string nulSeparatedLines(std::string_view block) {
    std::string out;
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t end = block.find("\r\n", pos);
        if (end == std::string_view::npos) end = block.size();
        if (end > pos) {
            // The NUL goes in before each line but the first, so the result neither starts nor
            // ends with a separator.
            if (!out.empty()) out += '\0';
            out.append(block.substr(pos, end - pos));
        }
        pos = end + 2;
    }
    return out;
}

std::string HeaderSafe(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string RequestNameFromHeaders(std::string_view requestHeaders, std::string_view scheme) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (true) {
        std::size_t nul = requestHeaders.find('\0', pos);
        // At least one piece is stored even for empty input, which lines.front() below relies on.
        lines.push_back(requestHeaders.substr(
            pos, nul == std::string_view::npos ? std::string_view::npos : nul - pos));
        if (nul == std::string_view::npos) break;
        pos = nul + 1;
    }
    std::string host;
    for (std::string_view l : lines) {
        if (l.size() >= 6 && iequals(l.substr(0, 6), "host: ")) {
            host = std::string(l.substr(6));
            break;
        }
    }
    std::string_view first = lines.front();
    if (first.substr(0, 4) != "GET ") return host;
    std::string_view rest = first.substr(4);
    // The last match is taken, so an address that itself contains " HTTP/" is not cut short.
    std::size_t http = rest.rfind(" HTTP/");
    if (IsValidUrl(rest)) return std::string(rest.substr(0, http));
    if (http == std::string_view::npos) return host + std::string(rest);
    std::string prefix = scheme.empty() ? std::string("http") : toLower(scheme);
    return prefix + "://" + host + std::string(rest.substr(0, http));
}

}  // namespace tv
