// Retry-After in both of its forms, the rule for the one more try, and the
// wait before it.
#include "net/retryafter.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "core/host.h"
#include "core/strutil.h"
#include "net/httpheaders.h"

namespace tv {

namespace {

// The longest single idle of a wait: Stop answers within it.
constexpr int kWaitSliceMs = 100;

// Only membership counts for the day names: parseHttpDate uses them to tell the date forms apart
// and does not compare the weekday with the date.
constexpr std::string_view kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::string_view kLongDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
// Order matters here: Cursor::month turns the index into the month number, Jan giving 1 and Dec
// 12.
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The index of the word, or -1; an empty word matches no name, so a missing day or month fails
// here too.
template <std::size_t N>
int indexIn(const std::string_view (&names)[N], std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (iequals(names[i], word)) return static_cast<int>(i);
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the grammar of the dates one token at a time; every miss is final.
class Cursor {
  public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool done() const { return i_ == s_.size(); }
    bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    // Moves on only when the character matches, so a caller can test for an optional one, as the
    // asctime branch does with its second blank.
    bool lit(char c) {
        if (!peek(c)) return false;
        ++i_;
        return true;
    }
    bool lit(std::string_view text) {
        // The subtraction cannot wrap, since i_ does not go past the end of s_.
        if (s_.size() - i_ < text.size() || !iequals(s_.substr(i_, text.size()), text))
            return false;
        i_ += text.size();
        return true;
    }
    // Exactly n digits.
    bool number(int n, int& out) {
        out = 0;
        for (int k = 0; k < n; ++k) {
            // A miss leaves the digits before it consumed: "6 " read with n = 2 eats the 6 and
            // fails. That does no harm because parseHttpDate gives up after a failed number.
            if (i_ >= s_.size() || !isDigit(s_[i_])) return false;
            out = out * 10 + (s_[i_++] - '0');
        }
        return true;
    }
    std::string_view word() {
        std::size_t start = i_;
        while (i_ < s_.size() && isLetter(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }
    bool month(int& out) {
        out = indexIn(kMonths, word()) + 1;
        return out > 0;
    }
    // "hh:mm:ss"
    bool time(int& h, int& m, int& sec) {
        // Second 60 is let through for leap seconds; 23:59:60 adds up to 86400 and so becomes
        // midnight of the next day.
        return number(2, h) && lit(':') && number(2, m) && lit(':') && number(2, sec) && h <= 23 &&
               m <= 59 && sec <= 60;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to land in the right
    // 400-year era of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The day within the March-based year, from 0: for 6 November, (153 * 8 + 2) / 5 = 245, plus
    // 5, is 250.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1994-11-06 the era is 4 and doe
    // 144155, so 584388 + 144155 - 719468 = 9075.
    return era * 146097 + doe - 719468;
}

// The year of a day since 1970-01-01.
std::int64_t yearOfDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take the leap days out before dividing by 365, so the last day of a leap
    // year is not counted into the next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // following calendar year.
    return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

bool validDay(int year, int month, int day) {
    // The month indexes this table and must be 1 to 12; Cursor::month has made sure of that before
    // parseHttpDate asks.
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = kLength[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= length;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds down rather than toward zero, so a second before 1970 falls on day -1, not day 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Unix time of an HTTP-date; nullopt when it is none of the three forms.
std::optional<std::int64_t> parseHttpDate(std::string_view text, std::int64_t now) {
    Cursor c(text);
    const std::string_view dayName = c.word();
    int day = 0, month = 0, year = 0, h = 0, m = 0, s = 0;
    if (c.lit(',')) {
        if (!c.lit(' ')) return std::nullopt;
        if (indexIn(kShortDays, dayName) >= 0) {
            // IMF-fixdate
            if (!(c.number(2, day) && c.lit(' ') && c.month(month) && c.lit(' ') &&
                  c.number(4, year) && c.lit(' ') && c.time(h, m, s) && c.lit(" GMT")))
                return std::nullopt;
        } else if (indexIn(kLongDays, dayName) >= 0) {
            // RFC 850: a two-digit year more than 50 years ahead is in the
            // last century.
            int yy = 0;
            if (!(c.number(2, day) && c.lit('-') && c.month(month) && c.lit('-') &&
                  c.number(2, yy) && c.lit(' ') && c.time(h, m, s) && c.lit(" GMT")))
                return std::nullopt;
            const std::int64_t thisYear = yearOfDays(floorDiv(now, 86400));
            year = 2000 + yy;
            if (year > thisYear + 50) year -= 100;
        } else {
            return std::nullopt;
        }
    } else if (indexIn(kShortDays, dayName) >= 0) {
        // asctime: the day is blank-padded to two places.
        if (!(c.lit(' ') && c.month(month) && c.lit(' '))) return std::nullopt;
        if (c.lit(' ')) {
            if (!c.number(1, day)) return std::nullopt;
        } else if (!c.number(2, day)) {
            return std::nullopt;
        }
        if (!(c.lit(' ') && c.time(h, m, s) && c.lit(' ') && c.number(4, year)))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!c.done() || !validDay(year, month, day)) return std::nullopt;
    return daysFromCivil(year, month, day) * 86400 + h * 3600L + m * 60L + s;
}

}  // namespace

std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now) {
    value = trimBlanks(value);
    if (value.empty()) return std::nullopt;
    // A leading digit settles on delta-seconds, since every date form begins with a day name; "-5"
    // goes to the date parser and fails there on its empty day name.
    if (isDigit(value.front())) {
        std::int64_t n = 0;
        for (char ch : value) {
            if (!isDigit(ch)) return std::nullopt;
            const int d = ch - '0';
            // Tested before multiplying, because signed overflow is undefined: n * 10 + d fits
            // exactly when n is at most (max - d) / 10.
            if (n > (std::numeric_limits<std::int64_t>::max() - d) / 10) return std::nullopt;
            n = n * 10 + d;
        }
        return n;
    }
    std::optional<std::int64_t> at = parseHttpDate(value, now);
    if (!at) return std::nullopt;
    return *at > now ? *at - now : 0;
}

int PoliteRetryDelay(int status, std::string_view retryAfter, int maxSeconds, std::int64_t now) {
    if ((status != 429 && status != 503) || maxSeconds <= 0) return -1;
    std::optional<std::int64_t> seconds = RetryAfterSeconds(retryAfter, now);
    // This bound also makes the cast below lossless. With maxSeconds 30, "30" gives 30 and "31"
    // gives -1, while "0" gives 0, a retry at once.
    if (!seconds || *seconds > maxSeconds) return -1;
    return static_cast<int>(*seconds);
}

bool PoliteWait(Host& host, int seconds, const std::function<bool()>& stop,
                const std::function<void(int)>& tick) {
    using std::chrono::milliseconds;
    // The end is fixed once, so time spent in stop, tick or yield counts toward the wait instead
    // of stretching it.
    const Host::Clock::time_point end = host.now() + std::chrono::seconds(std::max(0, seconds));
    for (;;) {
        // Asked before the clock is read: even a wait of 0 seconds can be stopped, and a pause
        // inside stop is already reflected in the time left.
        if (stop && stop()) return false;
        // Rounded up, so a last fraction of a millisecond still counts as 1 and the wait does not
        // end early.
        const auto left = std::chrono::ceil<milliseconds>(end - host.now()).count();
        if (left <= 0) return true;
        // Whole seconds rounded up: 2001 ms shows 3, and the last 1000 ms show 1, so the countdown
        // does not reach 0 while still waiting.
        if (tick) tick(static_cast<int>((left + 999) / 1000));
        host.yield();
        host.idle(static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
    }
}

}  // namespace tv
