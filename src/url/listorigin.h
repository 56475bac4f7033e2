// Where the link list came from, and the two rules that follow from it for
// what a page may make tarvik open or send: a file: address is opened only
// for a list the user made (pasted, typed, opened from a list file, or got
// from a local page), never for one a remote page filled; and the Referer a
// page address becomes. Pure string functions, so the download run, the
// scanner and Re-Route ask the same rule without knowing their owner.
#pragma once

#include <string>
#include <string_view>

namespace tv {

enum class ListOrigin {
    Local,   // pasted, typed, opened from a list file, or got from a file: page
    Remote,  // a Get or a hand-off of a page that is not a local file
};

// The origin of rows got from `page`: Local only for a file: page.
ListOrigin OriginOfPage(std::string_view page);
// Rows from two origins in one list: Remote as soon as either is.
ListOrigin CombineOrigins(ListOrigin a, ListOrigin b);

// Whether a row's full address may be opened for a list of this origin: any
// address that is not a local file, and a local file only for a Local list.
bool MayOpenAddress(ListOrigin origin, std::string_view address);
// The log line of a file: row that a Remote list may not open.
std::string LocalFileRefusedLine(std::string_view address);

// The Referer a page address becomes: an http, https or ftp address without
// its user information and fragment; "" for anything else (a file: page
// tells no server about the local disk).
std::string RefererFor(std::string_view page);

}  // namespace tv
