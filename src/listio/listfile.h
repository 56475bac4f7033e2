// List files (".tls"): the link list as plain text, one row per line. A line
// ends at CR LF, LF or a lone CR (a list another program wrote reads one row
// a line), and every line is a row as it stands: empty lines too, nothing
// trimmed, duplicates kept. Written with CR LF after every row, through a
// temporary file beside the target, so a failed save leaves the old file as
// it was.
#pragma once

#include <string>
#include <string_view>

namespace tv {

class Host;
class LinkList;

// ListFile_Load: appends every line of the file to the list, under the busy
// pointer, yielding after every line. False when the file cannot be read
// (errno says why); the list is unchanged then.
bool ListFile_Load(const std::string& path, LinkList& list, Host* host);
// The same for text already read (standard input).
void ListFile_LoadText(std::string_view text, LinkList& list, Host* host);

// The file's bytes: every row followed by CR LF, yielding after every row.
std::string ListFile_Text(const LinkList& list, Host* host);
// Writes the list file without asking or telling anyone; false on failure,
// with errno telling why, and the file at `path` untouched.
bool ListFile_Write(const std::string& path, const LinkList& list, Host* host);
// ListFile_Save: ListFile_Write under the busy pointer; a failure is shown in
// an error box titled "Saving List". The list is never changed.
bool ListFile_Save(const std::string& path, const LinkList& list, Host& host);

// The text of the box a failed save shows, for a list file or any other file
// the program writes for the user.
std::string SaveErrorText(const std::string& path, const std::string& error);

}  // namespace tv
