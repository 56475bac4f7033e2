// The naming modes and the gate that keeps names inside the download folder.
#include "download/naming.h"

#include <vector>

#include "url/tarvik_url.h"

namespace tv {

namespace {
// The longest name part a Linux file system takes (NAME_MAX).
constexpr std::size_t kNamePartMax = 255;
}  // namespace

std::string SafeDownloadName(std::string_view name) {
    std::vector<std::string> parts;
    bool lastDropped = false;
    std::string part;
    auto flush = [&] {
        lastDropped = part.empty() || part == "." || part == "..";
        if (!lastDropped) {
            // A hidden name is tarvik's own (part files) or the user's, never
            // a server's.
            if (part.front() == '.') part.front() = '_';
            // A signed link's query easily passes the limit; the name keeps
            // its beginning, cut before a UTF-8 sequence rather than in it.
            if (part.size() > kNamePartMax) {
                std::size_t cut = kNamePartMax;
                while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
                part.resize(cut);
            }
            parts.push_back(part);
        }
        part.clear();
    };
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\') {
            flush();
        } else {
            part += (c < 0x20 || c == 0x7f) ? '_' : ch;
        }
    }
    flush();
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    if (!out.empty() && lastDropped) out += '/';
    return out;
}

std::string doSuck_BuildFilename(std::string_view address, int mode, const NamingLog& log) {
    std::string prefix, userinfo, host, port, path, folder, file;
    bool valid = UrlSplit(address, prefix, userinfo, host, port, path);
    if (valid) SplitLastSlash(path, folder, file);

    // Folders are written with backslashes here, as addresses may carry them
    // too; SafeDownloadName turns both kinds into "/".
    std::string name;
    switch (mode) {
        case kNamingLong:
            if (valid) {
                name = std::string(address.substr(prefix.size()));
            } else {
                if (log) log("Warning: Can't build Filename of URL: " + std::string(address));
                name = std::string(address);
            }
            break;
        case kNamingShort:
            name = file;
            break;
        case kNamingServerDir:
            name = host + "\\" + file;
            break;
        case kNamingRebuild: {
            name = host + path;
            for (char& c : name)
                if (c == '/') c = '\\';
            std::size_t k = name.rfind('\\');
            if ((k == std::string::npos ? name : name.substr(k + 1)).empty()) {
                if (name.empty() || name.back() != '\\') name += '\\';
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

}  // namespace tv
