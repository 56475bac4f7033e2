// Splitting the command line into its hand-off or plain form.
#include "core/cmdline.h"

#include <sys/stat.h>

#include "core/strutil.h"

namespace tv {

namespace {

bool isHandoffName(const std::string& n) {
    static constexpr std::string_view kPrefix = "tarvik.l";
    return n.size() == kPrefix.size() + 2 && n.compare(0, kPrefix.size(), kPrefix) == 0 &&
           n[8] >= '0' && n[8] <= '9' && n[9] >= '0' && n[9] <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = asciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of a file: address on this machine; empty when it names another
// host or is badly escaped.
std::string filePath(std::string_view rest) {
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !iequals(host, "localhost")) return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int hi = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(rest[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0)) return {};
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return path;
}

// "scheme:" at the start, as an address has it.
bool hasScheme(std::string_view word) {
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = asciiLower(word[i]);
        const bool letter = c >= 'a' && c <= 'z';
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

}  // namespace

std::string LocalStartFile(const std::string& word, const char* extension) {
    std::string path;
    if (istartsWith(word, "file:")) {
        path = filePath(std::string_view(word).substr(5));
    } else if (!hasScheme(word)) {
        path = word;
    }
    const std::string_view ext(extension);
    if (path.size() <= ext.size() ||
        !iequals(std::string_view(path).substr(path.size() - ext.size()), ext))
        return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

std::string EarlyAnswer(int argc, const char* const* argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version")
        return std::string("tarvik ") + TARVIK_VERSION + "\n";
    return {};
}

CommandLineStart CommandLine_Split(const std::string& commandLine) {
    CommandLineStart start;
    std::string_view t = trimSpaces(commandLine);
    if (t.substr(0, 3) == "/u:") {
        start.form = CommandLineStart::Form::Handoff;
        std::string_view r = t.substr(3);
        // The search starts at the rest's 4th character: an occurrence inside
        // the address's first three characters does not end it.
        std::size_t p = r.find("/s:tarvik.l", 3);
        if (p == std::string_view::npos) {
            start.error = "Invalid command line: " + std::string(t);
            return start;
        }
        std::string name(r.substr(p + 3));
        if (!isHandoffName(name)) {
            start.error = "Invalid hand-off file name: " + name;
            return start;
        }
        start.address = std::string(r.substr(0, p));
        start.handoffFile = std::move(name);
        return start;
    }
    if (t == kPasteListOption) {
        start.form = CommandLineStart::Form::PasteList;
        return start;
    }
    std::size_t space = t.find(' ');
    start.address = std::string(space == std::string_view::npos ? t : t.substr(0, space));
    if (std::string list = LocalStartFile(start.address, ".tls"); !list.empty()) {
        start.form = CommandLineStart::Form::ListFile;
        start.localFile = std::move(list);
    } else if (std::string pad = LocalStartFile(start.address, ".fdk"); !pad.empty()) {
        start.form = CommandLineStart::Form::PadFile;
        start.localFile = std::move(pad);
    }
    return start;
}

int OptionsEnd(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--") return i;
    return argc;
}

}  // namespace tv
