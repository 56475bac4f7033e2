// The program's command line: the browser hand-off form
// "/u:" address "/s:" hand-off file name, and the plain form whose first word
// is an address to Get, or a list file or a pad file to open (how a file
// manager starts the program on one).
#pragma once

#include <string>

namespace tv {

inline constexpr const char* kPasteListOption = "--paste-list";

struct CommandLineStart {
    // ListFile, PadFile: the plain form's first word named an existing local
    // ".tls" or ".fdk" file; localFile holds its path, address the word.
    // PasteList: the line is kPasteListOption alone (the desktop entry's
    // "Paste List" action): the clipboard's list goes into the list.
    enum class Form { Plain, Handoff, ListFile, PadFile, PasteList };
    Form form = Form::Plain;
    std::string address;      // plain: the first word; hand-off: everything before "/s:"
    std::string localFile;    // list or pad file: the file's path
    std::string handoffFile;  // hand-off: "tarvik.l" and two digits, a name in the program folder
    // Hand-off form outside the format: the message to show; address and
    // handoffFile are empty then and the program starts with nothing to do.
    std::string error;
};

// Splits the whole command line as the platform passes it (without the
// program's own name). The start-up acts on it only when it is not empty
// before trimming; a line of spaces is the plain form with an empty address. Only a name "tarvik.l"
// + two digits is accepted as a hand-off file, so the command line can never make the program read
// or delete a file outside its folder.
CommandLineStart CommandLine_Split(const std::string& commandLine);

// The local file a plain first word names as a list file (".tls") or a pad
// file (".fdk"), empty for anything else. Only a path, or a file: address
// without a host (or "localhost"), of an existing regular file whose name
// ends so counts; a word with any other scheme is never a path, so a page's
// address can never open a local file.
std::string LocalStartFile(const std::string& word, const char* extension);

// The answer to a command line that asks only for it, printed before the
// toolkit starts ("--version": "tarvik " + the version + a line end); empty
// when the program is to start.
std::string EarlyAnswer(int argc, const char* const* argv);

// The index of the first "--" among argv[1] to argv[argc - 1]; argc when there
// is none. The words after it are the program's own (an address the browser
// passed): the toolkit is never shown them, so none reads as its option.
int OptionsEnd(int argc, const char* const* argv);

}  // namespace tv
