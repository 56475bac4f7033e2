// The manual pages tarvik(1) and tarvik-grab(1), and tarvik-grab's bash and
// zsh completions. tarvik-grab's parts come from its option table
// (grab/options.h), the one the reader and --help run from, so no option is
// described twice; tarvik-manpages writes them all at build time. Nothing
// here is linked into a shipped program.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tv::grab {

// One example of a page: what it does, and the command as the README gives it.
struct ManExample {
    std::string_view what;
    std::string_view command;
};

std::span<const ManExample> grabExamples();
std::span<const ManExample> tarvikExamples();

// The pages, in man(7) roff; `date` goes in the page's footer.
std::string grabManPage(std::string_view version, std::string_view date);
std::string tarvikManPage(std::string_view version, std::string_view date);

// share/bash-completion/completions/tarvik-grab and
// share/zsh/vendor-completions/_tarvik-grab.
std::string bashCompletion();
std::string zshCompletion();

// `text` as roff text: backslashes and minus signs escaped, a line that would
// read as a request guarded. Lines stay lines; roff fills them.
std::string roffText(std::string_view text);

// The short description zsh shows beside an option: the start of its help,
// without what is in brackets, to its first clause, on one line.
std::string shortHelp(std::string_view help);

}  // namespace tv::grab
