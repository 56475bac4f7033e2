// tarvik-grab: the link grabber without a window, for scripts and for
// measuring. Reads a page from a file or standard input, scans it with the
// same core as the program, and prints the link list one row per line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/paths.h"
#include "core/settings.h"
#include "main/linkbase.h"
#include "main/linklist.h"
#include "tools/statusbar.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace {

const char kUsage[] =
    "usage: tarvik-grab [--links] [--images] [--wild-src] [--plain] [--settings FILE]\n"
    "                   [--base ADDRESS] [--full] INPUT\n"
    "\n"
    "Prints the links found in INPUT (a file, or - for standard input), one per line.\n"
    "  --links       anchors, link elements, frames, image maps and forms\n"
    "  --images      images and backgrounds\n"
    "  --wild-src    every src= and value=\n"
    "  --plain       every http://, https:// and ftp:// text\n"
    "                (no mode flag: the scan settings of FILE, of tarvik.ini, or links only)\n"
    "  --settings FILE  settings file to take the scan modes from\n"
    "  --base ADDRESS   the page address\n"
    "  --full        print full addresses, resolved against the page address\n"
    "Exit status: 0 links printed, 1 none found, 2 error.\n";

struct Options {
    int modes = 0;
    std::string settingsFile;
    std::string base;
    bool full = false;
    std::string input;
};

int fail(const std::string& message) {
    std::cerr << "tarvik-grab: " << message << "\n";
    return 2;
}

std::optional<std::string> readAll(std::FILE* f) {
    std::string data;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    if (std::ferror(f)) return std::nullopt;
    return data;
}

std::optional<std::string> readInput(const std::string& input, std::string& error) {
    if (input == "-") {
        auto data = readAll(stdin);
        if (!data) error = "cannot read standard input";
        return data;
    }
    std::FILE* f = std::fopen(input.c_str(), "rb");
    if (!f) {
        error = "cannot read " + input + ": " + std::strerror(errno);
        return std::nullopt;
    }
    auto data = readAll(f);
    std::fclose(f);
    if (!data) error = "cannot read " + input;
    return data;
}

int scanModesFromSettings(const Options& opt) {
    // The record starts with the defaults; the named file, or else the
    // program's own settings file, is read over them.
    tv::SettingsStore store;
    if (opt.settingsFile.empty())
        store.Settings_Defaults(tv::chooseProgramFolder(tv::programFolderInputs()), "tarvik");
    else
        store.Settings_Read(opt.settingsFile);
    return store.values.parseModes();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--links") {
            opt.modes |= 1;
        } else if (a == "--images") {
            opt.modes |= 2;
        } else if (a == "--wild-src") {
            opt.modes |= 4;
        } else if (a == "--plain") {
            opt.modes |= 8;
        } else if (a == "--full") {
            opt.full = true;
        } else if (a == "--settings" || a == "--base") {
            auto v = value(a.c_str());
            if (!v) return fail(a + " needs a value");
            (a == "--settings" ? opt.settingsFile : opt.base) = *v;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return fail("unknown option " + a + " (see --help)");
        } else if (!opt.input.empty()) {
            return fail("only one INPUT may be given (see --help)");
        } else {
            opt.input = a;
        }
    }
    if (opt.input.empty()) return fail("no INPUT given (see --help)");

    tv::UrlSchemesInit();
    if (opt.modes == 0) opt.modes = scanModesFromSettings(opt);

    std::string error;
    auto page = readInput(opt.input, error);
    if (!page) return fail(error);

    tv::HeadlessHost host;
    tv::StatusBarModel bar;
    tv::LinkScanner scanner(host, bar);
    std::string text = tv::NormalizeScanText(tv::NormalizeLineBreaks(std::move(*page)));
    std::vector<std::string> found;
    scanner.ScanLinks(text, found, opt.modes);
    text = std::string();

    tv::LinkList list;
    for (const std::string& f : found) tv::List_AddUnique(f, list);
    found = {};

    std::string base = tv::UrlBase(opt.base);  // the BASE that BuildBase makes of the page
    std::string out;
    out.reserve(1 << 20);
    for (const std::string& row : list.rows()) {
        out += opt.full ? tv::BaseSafe(row, base, opt.base) : row;
        out += '\n';
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return fail("cannot write the output");
    return list.empty() ? 1 : 0;
}
