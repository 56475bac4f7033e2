// Polite retries: what a Retry-After value asks for, whether an answer earns
// its one more try, and the wait before it. A server that says "busy, come
// back in N seconds" (429, 503) is given that time once instead of the
// address being written off at the first refusal. The parser is pure string
// work; the wait goes through the host, so the window stays alive and the
// tests can move its clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tv {

class Host;

// The seconds from `now` (Unix time) that a Retry-After value asks to wait:
// delta-seconds (digits only, blanks around them allowed) or an HTTP-date in
// any of its three forms (IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT", the
// obsolete RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT" and asctime "Sun Nov  6
// 08:49:37 1994"), a date in the past giving 0. Nullopt for anything else: a
// sign, a fraction, junk, a number too large for 63 bits, an impossible date.
std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now);

// The seconds to wait before the one more try at an answer with this status
// code and Retry-After value: only a 429 or 503 whose value asks for at most
// maxSeconds earns it (maxSeconds 0 or less: never). -1 for no retry.
int PoliteRetryDelay(int status, std::string_view retryAfter, int maxSeconds, std::int64_t now);

// Waits `seconds` on the host's clock, yielding and idling in short slices.
// `stop` is asked at every look (it may itself wait out a pause); true ends
// the wait at once. `tick` is told the whole seconds left at every look, to
// count down on a status bar. True when the time ran out, false when stopped.
bool PoliteWait(Host& host, int seconds, const std::function<bool()>& stop,
                const std::function<void(int)>& tick);

}  // namespace tv
