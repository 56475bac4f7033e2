// The pad file ("default.fdk"): the whole document of groups and filters as
// tag-structured text. WriteFilterDeck makes the text, ReadFilterDeck
// rebuilds the pad from it; the filters write and read their own data lines
// (FilterGen::DataRead, DataWrite).
#pragma once

#include <string>
#include <string_view>

namespace tv {

class FilterPad;
class GlistModel;

// The file text of the document, without the final CR LF: a root tag with
// the selection, then groups around their children and filters with their
// data lines, indented by tabs, lines ended by CR LF.
std::string WriteFilterDeck(const GlistModel& list);

// Replaces the pad's entries and selection with the document in `text`. A
// text without any tag leaves the pad as it is; one whose first tag is not
// "filterdeck" empties it. A group whose end tag is missing shows "Error: No
// closing Tag found." (when a nested group start follows), filters without an
// end tag or without a type are skipped, and a filter that cannot be made
// shows the pad's failure message; reading goes on after each of them.
void ReadFilterDeck(std::string_view text, FilterPad& pad);

}  // namespace tv
