// The text of HTTP heads as the engine reads and writes them: finding a value
// by name in a block of CR LF lines, the blanks and sizes of values, the
// status line's code, the extra request lines a caller hands in, and the
// name of the address a request went to. Pure string functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Blanks (spaces and tabs) off both ends, as the platform's header queries
// give a value.
std::string_view trimBlanks(std::string_view v);

// The value of the first line "name:" in a block of CR LF ended lines, without
// regard to case and without the spaces after the colon; "" when there is none
// (or the name is blank).
std::string headerValueIn(std::string_view headers, std::string_view name);

// A negative size is none.
std::int64_t clampedSize(long long v);

// A Content-Length value: digits only, blanks around them allowed; 0 for
// anything else (and for more digits than a 64-bit size can be sure of).
std::int64_t parseSize(std::string_view text);

// The Content-Length of a response head (CR LF lines): -1 when it has none;
// the length when each of its Content-Length lines holds the same plain
// decimal number (digits only, blanks around them, at most 18 digits);
// nullopt when one holds anything else or two differ. curl reads "0x9c2b" as 0
// and "3951 5" as 3951 and ends the body there, so such a head is broken.
std::optional<std::int64_t> ContentLengthOf(std::string_view headers);

// "text/html" of "text/html; charset=x", blanks off.
std::string mediaType(std::string_view contentType);

// The code of a status line ("HTTP/1.1 404 Not Found" gives 404); 0 when
// there is nothing after the version.
int statusLineCode(std::string_view line);

// The extra request lines of a caller, CR LF ended, each without a lone CR or
// LF that could start a line of its own; empty lines are left out.
std::vector<std::string> requestHeaderLines(std::string_view headers);

// The non-empty lines of a CR LF block, NUL separated (as the request head is
// reported).
std::string nulSeparatedLines(std::string_view block);

// Removes CR and LF from a text that goes into a request header (agent,
// Referer), so no setting or text box can add header lines.
std::string HeaderSafe(std::string_view value);

// The address a request went to, from its request headers as sent (lines
// separated by NUL) and the scheme it really used ("http", "https", ...).
std::string RequestNameFromHeaders(std::string_view requestHeaders, std::string_view scheme);

}  // namespace tv
