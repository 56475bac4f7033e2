// Get: the page fetch, the scan into the list, the source view and the
// clipboard monitor.
#include "main/mainget.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/strutil.h"
#include "main/seenlinks.h"
#include "net/pagefetch.h"
#include "url/linklist.h"
#include "url/scanner.h"
#include "url/tarvik_url.h"

namespace tv {

namespace {

// The first `max` bytes of a text, shortened so no UTF-8 sequence is cut.
std::string_view utf8Prefix(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    // text[n] is the first byte left out, and it exists because the text is longer than max. While
    // it is a continuation byte the cut moves back: for bytes 61 C3 A9 and max 2, A9 moves n to 1,
    // C3 stops it, and only 61 remains.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// The found values go into the list this many at a time, each slice in bulk
// (the index lookups fetched ahead), the window repainting between slices.
constexpr std::size_t kTakeSlice = 4096;

}  // namespace

void MainGet::setAddMode(GetAddMode mode) {
    addMode_ = mode;
    if (c_.view_) c_.view_->getCaptionChanged();
}

void MainGet::cGo_Click() {
    if (!c_.allowed()) return;
    HistoryList& address = c_.addressBox();
    if (address.text().empty()) {
        c_.message("Error: You have to Enter an URL !  (prot://server.dom/path/file.ext e.g.)");
        if (c_.view_) c_.view_->focusAddress();
        return;
    }
    // Written back to the box because Task_GetPage reads the address from there, not from an
    // argument.
    setAddress(CompletePageAddress(address.text()));
    c_.setState(kStateBusy);
    Task_GetPage(addMode_, true, true);
    if (c_.State() == kStateReady && c_.settings().Auto_Leech != 0) c_.startDownload();
}

void MainGet::Task_GetPage(int add, bool interactive, bool acceptNonHtml) {
    const std::string u = c_.addressBox().text();
    if (u.empty() || !IsValidUrl(u)) return;
    Host& host = c_.host();
    const Settings& s = c_.settings();
    c_.setState(kStateBusy);
    c_.Interface_Status("Get Info... : " + u);
    AcceptTypeFn accept = [&](const std::string& type, const std::string& size) {
        if (!interactive) return acceptNonHtml;
        MsgResult answer = host.message(
            {"This file does not seem to be HTML!\r\n\r\nDo you want to continue ?\r\n\r\n"
             "File info:\r\nMimetype:" +
                 type + "\r\nSize:" + size,
             "", MsgButtons::YesNo, MsgIcon::None});
        return answer == MsgResult::Yes;
    };
    c_.net().setPageMax(s.netpagemax);
    PageFetchResult page = FetchPageWith(c_.net(), u, s.user_agent, s.nettimeout, accept);
    switch (page.outcome) {
        case PageFetchOutcome::Declined:
            c_.Interface_StatusReady();
            c_.setState(kStateReady);
            return;
        case PageFetchOutcome::OpenFailed:
        case PageFetchOutcome::ReadFailed:
            c_.setState(kStateIdle);
            if (interactive) c_.message(page.error);
            return;
        case PageFetchOutcome::Ok:
            break;
    }
    c_.Task_History_Do();
    std::optional<OnlyNewCount> onlyNew;
    std::optional<ScannedPage> scan(std::in_place);
    const bool any = scanText(page.body, *scan);
    // The values are views into the prepared text: the page itself is done.
    page.body = std::string();
    if (any) {
        // Only a Get that found links changes what the page is known to hold.
        if (s.onlynew) {
            std::vector<std::string> found(scan->finds.values.begin(), scan->finds.values.end());
            scan.reset();
            onlyNew = SeenLinks_TakeNew(c_.seenLinksFile(), u, found);
            takeFound(found, add != kGetReplace);
        } else {
            takeFound(scan->finds.values, add != kGetReplace);
        }
        scan.reset();
        c_.listFilledFrom(u, add != kGetReplace);
    }
    c_.Interface_StatusReady();
    if (!c_.links().empty()) {
        c_.SetResetList();
        c_.doc().Task_Buildbase(s.Auto_BuildBase);
        if (s.Refiner_AutoShow) c_.TvCommand(Cmd::FilterShow);
        if (s.Refiner_AutoApply) c_.TvCommand(Cmd::FilterApply);
        c_.setState(kStateReady);
    } else {
        c_.setState(kStateIdle);
        // Links that are all old are no error: the status says so.
        if (interactive && !(onlyNew && onlyNew->found > 0))
            c_.message("Error: no links/references on page were found.");
    }
    if (onlyNew) c_.statusBar().SetBoth(OnlyNewStatus(*onlyNew), 0);
}

void MainGet::doTextScan(const std::string& text, bool add) {
    ScannedPage scan;
    if (scanText(text, scan)) takeFound(scan.finds.values, add);
    c_.Interface_StatusReady();
}

bool MainGet::scanText(std::string_view text, ScannedPage& scan) {
    Host& host = c_.host();
    StatusBarModel& status = c_.statusBar();
    status.SetBoth("Parsing page...", 0);
    SourceView_Fill(NormalizedStart(text, kSourceViewChars + 1));
    // One copy of the page, prepared for the scan in place a slice at a
    // time while the slice is still in the cache.
    constexpr std::size_t kSlice = 1 << 20;
    char* room = scan.text.room(text.size());
    for (std::size_t at = 0; at < text.size(); at += kSlice) {
        const std::size_t n = std::min(kSlice, text.size() - at);
        std::memcpy(room + at, text.data() + at, n);
        scan.text.commit(n);
        scan.text.prepareSoFar();
        host.yield();
    }
    scan.text.prepare();
    host.yield();
    BusyGuard busy(&host);
    // The list hashes what it takes itself.
    scan.finds.keyed = false;
    LinkScanner scanner(host, status);
    return scanner.ScanPrepared(scan.text.text(), scan.finds, c_.settings().parseModes());
}

template <typename Text>
void MainGet::takeFound(std::vector<Text>& found, bool add) {
    Host& host = c_.host();
    LinkList& list = c_.links();
    MainView* view = c_.view_;
    if (view) view->listShown(false);
    {
        LinkList::Batch batch(list);
        if (!add) list.clear();
        list.reserve(list.size() + found.size());
        std::vector<std::string> slice;
        slice.reserve(std::min(kTakeSlice, found.size()));
        for (std::size_t at = 0; at < found.size(); at += kTakeSlice) {
            const std::size_t end = std::min(found.size(), at + kTakeSlice);
            for (std::size_t i = at; i < end; ++i) {
                const std::string_view t = trimSpaces(found[i]);
                if (t.empty()) continue;
                if constexpr (std::is_same_v<Text, std::string>) {
                    if (t.size() == found[i].size()) {
                        slice.push_back(std::move(found[i]));
                        continue;
                    }
                }
                slice.emplace_back(t);
            }
            // Trimmed and none empty: what List_AddUniqueAll hands the list.
            list.takeUniqueAll(slice);
            slice.clear();
            host.yield();
        }
    }
    if (view) view->listShown(true);
}

void MainGet::doTextParse(const std::string& text) {
    c_.setState(kStateBusy);
    c_.Interface_Status("parsing page...");
    // The add flag is false, so links that are found replace the rows; the reset copy has to
    // follow to match the new list.
    doTextScan(text, false);
    c_.SetResetList();
    c_.setState(kStateReady);
}

void MainGet::SourceView_Fill(std::string_view text) {
    try {
        source_.assign(utf8Prefix(text, kSourceViewChars));
    } catch (const std::bad_alloc& e) {
        c_.message(std::string("Error: ") + e.what(), "Source could not filled (#7)");
        return;
    }
    if (c_.view_) c_.view_->sourceChanged();
}

void MainGet::toggleView() {
    sourceVisible_ = !sourceVisible_;
    if (c_.view_) c_.view_->sourceViewToggled();
}

void MainGet::clearSource() {
    source_.clear();
    if (c_.view_) c_.view_->sourceChanged();
}

void MainGet::setAddress(const std::string& text) {
    // Marks the box as in use for addresses set by code too, which stops the monitor's ticks until
    // setAddressInUse clears the flag.
    addressInUse_ = true;
    c_.addressBox().setText(text);
}

void MainGet::addressPicked(const std::string& text) {
    setAddress(text);
    Host& host = c_.host();
    // Remembers what the clipboard holds at the moment of the pick; otherwise a later tick could
    // replace the picked address with that older text.
    if (c_.settings().Auto_CBmonitor && host.clipboardHasText()) remembered_ = host.clipboardText();
}

void MainGet::ClipboardUrl_Pick(bool atStart) {
    Host& host = c_.host();
    if (!host.clipboardHasText()) return;
    std::string text = host.clipboardText();
    // Compares the raw clipboard text, as addressPicked stored it, before line breaks are
    // normalised. Texts of up to two bytes are ignored.
    if (text == remembered_ || text.size() <= 2) return;
    std::string line = Text_FirstLine(NormalizeLineBreaks(std::move(text)));
    // Only the first line is considered. One that equals the box is dropped, so an unchanged
    // clipboard does not start the same Get again.
    if (!IsValidUrl(line) || line == c_.addressBox().text()) return;
    setAddress(line);
    if (!atStart && c_.settings().Auto_CBmonitor_GetChange) cGo_Click();
}

void MainGet::clipboardMonitorTick() {
    // A tick does nothing while a run or fetch refuses commands, while the option is off or while
    // the box is in use.
    if (!c_.allowed() || !c_.settings().Auto_CBmonitor || addressInUse_) return;
    if (c_.preferences && c_.preferences->isOpen()) return;
    ClipboardUrl_Pick(false);
}

}  // namespace tv
