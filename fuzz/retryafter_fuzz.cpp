// Fuzzes the Retry-After reader with what a server may send: a value is
// either a count of seconds (then exactly its digits), a date (then one
// second later it asks for one second less, never below 0) or nothing, and
// the retry rule never asks for more than its limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/httpheaders.h"
#include "net/retryafter.h"

namespace {

// 2026-06-15 12:00:00 UTC: away from a year's end, so the century of a
// two-digit year is the same one second later.
constexpr std::int64_t kNow = 1781524800;

bool allDigits(std::string_view v) {
    return !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value = tv::fuzz::asText(data, size);
    const std::optional<std::int64_t> seconds = tv::RetryAfterSeconds(value, kNow);
    const std::string_view trimmed = tv::trimBlanks(value);
    if (seconds) {
        FUZZ_CHECK(*seconds >= 0);
        if (allDigits(trimmed)) {
            const std::size_t first = trimmed.find_first_not_of('0');
            const std::string_view digits =
                first == std::string_view::npos ? std::string_view("0") : trimmed.substr(first);
            FUZZ_CHECK(std::to_string(*seconds) == digits);
        } else {
            const std::optional<std::int64_t> later = tv::RetryAfterSeconds(value, kNow + 1);
            FUZZ_CHECK(later.has_value());
            FUZZ_CHECK(*later == (*seconds > 0 ? *seconds - 1 : 0));
        }
    }
    for (int status : {429, 503, 500}) {
        for (int max : {0, 1, 120, 2147483647}) {
            const int delay = tv::PoliteRetryDelay(status, value, max, kNow);
            FUZZ_CHECK(delay >= -1 && delay <= max);
            if (delay >= 0) FUZZ_CHECK(seconds && *seconds == delay && status != 500);
        }
    }
    return 0;
}
