// Splitting the command line into its hand-off or plain form.
#include "core/cmdline.h"

#include "core/strutil.h"

namespace tv {

namespace {

bool isHandoffName(const std::string& n) {
    static constexpr std::string_view kPrefix = "tarvik.l";
    return n.size() == kPrefix.size() + 2 && n.compare(0, kPrefix.size(), kPrefix) == 0 &&
           n[8] >= '0' && n[8] <= '9' && n[9] >= '0' && n[9] <= '9';
}

}  // namespace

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
    std::size_t space = t.find(' ');
    start.address = std::string(space == std::string_view::npos ? t : t.substr(0, space));
    return start;
}

int OptionsEnd(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--") return i;
    return argc;
}

}  // namespace tv
