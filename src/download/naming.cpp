// The naming modes and the gate that keeps names inside the download folder.
#include "download/naming.h"

#include <cerrno>

#include "core/strutil.h"

#include "url/tarvik_url.h"

namespace tv {

namespace {
// The longest name part a Linux file system takes (NAME_MAX).
constexpr std::size_t kNamePartMax = 255;
}  // namespace

std::string SafeDownloadName(std::string_view name) {
    // Each part is written straight after the ones before it; a dropped
    // part leaves nothing.
    std::string out;
    out.reserve(name.size());
    bool lastDropped = false;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = start;
        while (end < name.size() && name[end] != '/' && name[end] != '\\') ++end;
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        lastDropped = part.empty() || part == "." || part == "..";
        if (lastDropped) continue;
        if (!out.empty()) out += '/';
        const std::size_t first = out.size();
        out += part;
        for (std::size_t k = first; k < out.size(); ++k)
            if (const auto c = static_cast<unsigned char>(out[k]); c < 0x20 || c == 0x7f)
                out[k] = '_';
        // A hidden name is tarvik's own (part files) or the user's, never
        // a server's.
        if (out[first] == '.') out[first] = '_';
        // A signed link's query easily passes the limit; the name keeps
        // its beginning, cut before a UTF-8 sequence rather than in it.
        if (part.size() > kNamePartMax) {
            std::size_t cut = kNamePartMax;
            while (cut > 0 && (static_cast<unsigned char>(out[first + cut]) & 0xC0) == 0x80) --cut;
            out.resize(first + cut);
        }
    }
    if (!out.empty() && lastDropped) out += '/';
    return out;
}

std::string doSuck_BuildFilename(std::string_view address, int mode, const NamingLog& log) {
    const UrlParts url = UrlSplitView(address);
    std::string_view file = url.path;  // the path after its last "/"
    if (const std::size_t k = file.rfind('/'); k != std::string_view::npos)
        file.remove_prefix(k + 1);

    // Folders are written with backslashes here, as addresses may carry them
    // too; SafeDownloadName turns both kinds into "/".
    std::string name;
    switch (mode) {
        case kNamingLong:
            if (url.valid) {
                name = address.substr(url.prefix.size());
            } else {
                if (log) log("Warning: Can't build Filename of URL: " + std::string(address));
                name = address;
            }
            break;
        case kNamingShort:
            name = file;
            break;
        case kNamingServerDir:
            name.reserve(url.host.size() + 1 + file.size());
            name += url.host;
            name += '\\';
            name += file;
            break;
        case kNamingRebuild: {
            name.reserve(url.host.size() + url.path.size() + 11);
            name += url.host;
            name += url.path;
            for (char& c : name)
                if (c == '/') c = '\\';
            // An address ending in a folder names that folder's index.
            if (name.empty() || name.back() == '\\') {
                if (name.empty()) name += '\\';
                name += "index.html";
            }
            break;
        }
        default:
            break;
    }
    for (char& c : name) {
        switch (c) {
            case '/':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    return SafeDownloadName(name);
}

namespace {

// Where the extension of a leaf begins: its last dot, or the dot of ".tar"
// just before it; the leaf's size when it has none.
std::size_t extensionStart(const std::string& leaf) {
    const std::size_t dot = leaf.rfind('.');
    if (dot == std::string::npos || dot == 0) return leaf.size();
    if (dot > 4 && iequals(std::string_view(leaf).substr(dot - 4, 4), ".tar")) return dot - 4;
    return dot;
}

}  // namespace

std::string KeepBothName(const std::string& path, int n) {
    const std::size_t slash = path.rfind('/');
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    std::string leaf = path.substr(from);
    if (!leaf.empty() && leaf.front() == '.') leaf.front() = '_';
    const std::size_t ext = extensionStart(leaf);
    std::string stem = leaf.substr(0, ext);
    const std::string tail = " (" + std::to_string(n) + ")" + leaf.substr(ext);
    if (stem.size() + tail.size() > kNamePartMax) {
        std::size_t cut = tail.size() < kNamePartMax ? kNamePartMax - tail.size() : 0;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return path.substr(0, from) + stem + tail;
}

std::string ClaimKeepBothName(const std::string& path,
                              const std::function<int(const std::string&)>& take) {
    for (int n = 0; n <= kKeepBothMax; ++n) {
        std::string name = n == 0 ? path : KeepBothName(path, n);
        const int answer = take(name);
        if (answer == 0) return name;
        if (answer != EEXIST) {
            errno = answer;
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

}  // namespace tv
