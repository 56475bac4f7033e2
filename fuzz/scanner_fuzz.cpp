// Fuzzes the link scanner and its two text preparations over arbitrary bytes:
// every value found lies in the scanned text (or in its &amp;-decoded form),
// a scan of all modes is the scans of the single modes in mode order, the
// status bar always ends at rest, and the line-break preparation leaves only
// CR LF pairs and is idempotent. The one-pass preparation in place gives what
// the two preparations and the blanking of line breaks give, read whole or in
// pieces, and the scan over it (in place, or cut in pieces on threads) finds
// what the scan of the copy finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/foldedtext.h"
#include "core/host.h"
#include "core/strutil.h"
#include "fuzz_support.h"
#include "tools/statusbar.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace {

// The line ends of a text by the rule of the preparation: a CR LF pair, a
// lone CR or a lone LF each count once; the other bytes in order.
struct LineShape {
    std::size_t lineEnds = 0;
    std::string rest;
};

LineShape shapeOf(std::string_view t) {
    LineShape s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            ++s.lineEnds;
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else if (t[i] == '\n') {
            ++s.lineEnds;
        } else {
            s.rest += t[i];
        }
    }
    return s;
}

void checkLineBreaks(std::string_view raw) {
    const std::string n = tv::NormalizeLineBreaks(std::string(raw));
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] == '\r') FUZZ_CHECK(i + 1 < n.size() && n[i + 1] == '\n');
        if (n[i] == '\n') FUZZ_CHECK(i > 0 && n[i - 1] == '\r');
    }
    const LineShape before = shapeOf(raw), after = shapeOf(n);
    FUZZ_CHECK(after.lineEnds == before.lineEnds);
    FUZZ_CHECK(after.rest == before.rest);
    FUZZ_CHECK(tv::NormalizeLineBreaks(n) == n);
}

void checkScanText(std::string_view raw) {
    const std::string m = tv::NormalizeScanText(std::string(raw));
    FUZZ_CHECK(m.size() <= raw.size());
    FUZZ_CHECK(m.find('\t') == std::string::npos);
    FUZZ_CHECK(m.find("hxxp://") == std::string::npos);
    FUZZ_CHECK(m.find("hxxps://") == std::string::npos);
}

void checkBarAtRest(const tv::StatusBarModel& bar) {
    FUZZ_CHECK(bar.Caption() == "Scanning done.");
    FUZZ_CHECK(bar.Mode() == 0);
    FUZZ_CHECK(bar.step() == 0);
    FUZZ_CHECK(bar.Percent() == 0);
}

void checkScan(std::string_view text) {
    tv::HeadlessHost host;
    tv::StatusBarModel mainBar;
    tv::LinkScanner scanner(host, mainBar);

    // The scanner reads line breaks as spaces; values come from that text.
    std::string spaced(text);
    for (char& c : spaced)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string decoded = tv::DecodeAmpEntity(spaced);

    std::vector<std::string> all;
    const bool any = scanner.ScanLinks(text, all, tv::ParseAll);
    FUZZ_CHECK(any == !all.empty());
    checkBarAtRest(mainBar);
    for (const std::string& r : all) {
        FUZZ_CHECK(!r.empty());
        FUZZ_CHECK(spaced.find(r) != std::string::npos || decoded.find(r) != std::string::npos);
    }

    // Grouped by mode, in mode order: the single-mode scans, one after the
    // other, give the same sequence. Each runs on its own bar, which must end
    // at rest whatever the plain-text scan did to the main bar.
    std::vector<std::string> byMode;
    for (int mode : {tv::ParseLinks, tv::ParseImages, tv::ParseWildSrc, tv::ParsePlainText}) {
        tv::StatusBarModel bar("before");
        std::vector<std::string> found;
        const bool hit = scanner.ScanLinks(text, found, mode, &bar);
        FUZZ_CHECK(hit == !found.empty());
        checkBarAtRest(bar);
        byMode.insert(byMode.end(), found.begin(), found.end());
    }
    FUZZ_CHECK(byMode == all);

    tv::StatusBarModel none;
    std::vector<std::string> nothing;
    FUZZ_CHECK(!scanner.ScanLinks(text, nothing, 0, &none));
    FUZZ_CHECK(nothing.empty());
    checkBarAtRest(none);
}

void checkPrepared(std::string_view raw) {
    std::string expected = tv::NormalizeScanText(tv::NormalizeLineBreaks(std::string(raw)));
    std::vector<std::string> copied;
    tv::HeadlessHost host;
    tv::StatusBarModel bar;
    tv::LinkScanner scanner(host, bar);
    scanner.ScanLinks(expected, copied, tv::ParseAll);
    for (char& c : expected)
        if (c == '\r' || c == '\n') c = ' ';

    tv::ScanTextBuffer whole;
    whole.assign(raw);
    whole.prepare();
    FUZZ_CHECK(whole.text() == expected);

    // In pieces of the sizes the first bytes name, prepared as they come.
    tv::ScanTextBuffer pieces;
    for (std::size_t at = 0, k = 0; at < raw.size(); ++k) {
        const std::size_t n = std::min<std::size_t>(
            raw.size() - at, 1 + static_cast<unsigned char>(raw[k % raw.size()]));
        std::memcpy(pieces.room(n), raw.data() + at, n);
        pieces.commit(n);
        pieces.prepareSoFar();
        at += n;
    }
    pieces.prepare();
    FUZZ_CHECK(pieces.text() == expected);

    tv::ScanFinds finds;
    FUZZ_CHECK(scanner.ScanPrepared(whole.text(), finds, tv::ParseAll) == !copied.empty());
    FUZZ_CHECK(finds.values.size() == copied.size() && finds.keys.size() == copied.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        FUZZ_CHECK(finds.values[i] == copied[i]);
        FUZZ_CHECK(finds.keys[i] ==
                   static_cast<std::uint32_t>(tv::FoldedHash(tv::trimSpaces(copied[i]))));
    }
    const unsigned threads = raw.empty() ? 1 : 1 + static_cast<unsigned char>(raw[0]) % 4;
    tv::ScanPieces parallel;
    tv::ScanPreparedParallel(whole.text(), parallel, tv::ParseAll, threads, 1 + raw.size() / 5);
    std::size_t i = 0;
    parallel.forEach([&](std::string_view v, std::uint32_t key) {
        FUZZ_CHECK(i < finds.values.size() && v == finds.values[i] && key == finds.keys[i]);
        ++i;
    });
    FUZZ_CHECK(i == finds.values.size());

    // The start of the preparation from the beginning of the text alone.
    const std::string prepared = tv::NormalizeScanText(tv::NormalizeLineBreaks(std::string(raw)));
    const std::size_t n = raw.empty() ? 0 : static_cast<unsigned char>(raw.back());
    const std::string start = tv::NormalizedStart(raw, n);
    FUZZ_CHECK(start.size() >= std::min(n, prepared.size()));
    FUZZ_CHECK(std::string_view(prepared).substr(0, start.size()) == start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw = tv::fuzz::asText(data, size);
    checkLineBreaks(raw);
    checkScanText(raw);
    // The raw text as the site scanner passes it, and the prepared text as
    // the main window does.
    checkScan(raw);
    checkScan(tv::NormalizeScanText(tv::NormalizeLineBreaks(std::string(raw))));
    checkPrepared(raw);

    // The sub-scans straight on the input buffer, so that a read past the end
    // of the text lands outside the allocation.
    tv::HeadlessHost host;
    tv::StatusBarModel bar;
    tv::LinkScanner scanner(host, bar);
    std::vector<std::string> sink;
    scanner.ScanTagAttribute(raw, "a", "href", sink);
    scanner.ScanTagAttribute(raw, "", "value", sink);
    scanner.ScanPlainText(raw, "https://", sink);
    return 0;
}
