// The line ends a text file comes in with: CR LF (what the program writes),
// LF (what every other Linux program writes) and a lone CR. A reader's test
// runs the same lines through it in each form.
#pragma once

#include <string>
#include <string_view>

namespace tv::test {

struct LineEndForm {
    const char* name;
    std::string_view end;
};

inline constexpr LineEndForm kLineEndForms[] = {
    {"CR LF", "\r\n"},
    {"LF", "\n"},
    {"lone CR", "\r"},
};

// `text`, written with LF line ends, with each LF made `end`.
inline std::string withLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += end;
        else
            out += ch;
    }
    return out;
}

}  // namespace tv::test
