// List files (".tls"): the link list as plain text, one row per line. A line
// ends at a CR or a CR LF pair, a lone LF stays inside its line, and every
// line is a row as it stands: empty lines too, nothing trimmed, duplicates
// kept. Saving and the list file commands come with the main window's side.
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

}  // namespace tv
