// The list file and import/export commands.
#include "listio/listio.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/host.h"
#include "core/progress.h"
#include "core/state.h"
#include "core/textfile.h"
#include "listio/itmap.h"
#include "listio/listfile.h"
#include "url/linklist.h"
#include "url/scanner.h"

namespace tv {

namespace {
// The box for a file that was chosen but cannot be read: the same words as
// the site-map import's, and nothing changes.
void readFailed(Host& host, const std::string& path, int error) {
    host.message({"Failed to open " + path + ":\r\n" + std::strerror(error), ""});
}
// Empties the list for everyone at once, then frees its old rows a slice at a
// time between yields: a million rows take longer to free than a frame.
void clearYielding(LinkList& list, Host& host) {
    // The swap trades the two vectors' buffers without touching a string, so the rows leave in
    // constant time and `old` alone owns them. Whatever runs during the yields below already meets
    // an empty list.
    std::vector<std::string> old;
    list.rewrite([&old](std::vector<std::string>& rows) { old.swap(rows); });
    list.clear();
    while (!old.empty()) {
        // Rows are cut from the back, so erasing moves none of those that stay: 10000 rows go to
        // 5904, 1808 and 0, with a yield after each cut. The size test matters because the
        // subtraction is unsigned and would wrap below 4096.
        const std::size_t keep = old.size() > 4096 ? old.size() - 4096 : 0;
        old.erase(old.begin() + static_cast<std::ptrdiff_t>(keep), old.end());
        host.yield();
    }
}
}  // namespace

std::string HtmlFileFilter(std::string_view textTypes) {
    std::string f = "HTML files|*.html;*.htm|HTML (and like) files|*";
    // The "*" that ends the text above belongs to the first type, and each comma brings the one
    // for the next. Empty text types leave a bare "*", and spaces are kept: ".php, .asp" gives
    // "*.php;* .asp".
    for (char ch : textTypes) {
        if (ch == ',')
            f += ";*";
        else
            f += ch;
    }
    f += "|all files|*.*";
    return f;
}

void ListIo::OpenListfile() {
    openList(false);
}

void ListIo::AppendListfile() {
    openList(true);
}

void ListIo::openList(bool append) {
    FileDialogRequest req;
    req.title = append ? "Append Listfile" : "Open Listfile";
    req.filter = kListFileFilter;
    req.initialFolder = env_.programFolder();
    std::optional<std::string> path = host_.openFileDialog(req);
    if (!path || path->empty()) return;
    loadList(*path, append);
}

void ListIo::OpenListfileAt(const std::string& path) {
    loadList(path, false);
}

void ListIo::loadList(const std::string& path, bool append) {
    std::optional<std::string> bytes;
    {
        BusyGuard busy(&host_);
        bytes = readFileBytes(path, &host_);
    }
    if (!bytes) {
        readFailed(host_, path, errno);
        return;
    }
    LinkList& list = env_.links();
    if (!append) {
        clearYielding(list, host_);
        env_.listReplacedByUser();
    }
    env_.setLinksVisible(false);
    ListFile_LoadText(*bytes, list, &host_);
    bytes.reset();
    env_.setLinksVisible(true);
    env_.SetResetList();
    env_.Interface_StatusReady();
}

void ListIo::SaveListfile() {
    FileDialogRequest req;
    req.title = "Save Listfile";
    req.filter = kListFileFilter;
    req.initialFolder = env_.programFolder();
    req.defaultExtension = kListFileExtension;
    std::optional<std::string> path = host_.saveFileDialog(req);
    if (!path || path->empty()) return;
    // The result can be dropped because ListFile_Save shows a failure itself.
    ListFile_Save(*path, env_.links(), host_);
}

void ListIo::ExportHtmlFile() {
    FileDialogRequest req;
    req.title = "Export HTML File";
    req.filter = HtmlFileFilter(env_.textTypes());
    req.defaultExtension = kExportHtmlExtension;
    std::optional<std::string> path = host_.saveFileDialog(req);
    if (!path || path->empty()) return;
    Task_ExportHtml(*path);
}

bool ListIo::Task_ExportHtml(const std::string& path) {
    // Each export proposes the current page address, so a title typed for the last one is not
    // kept, while the other options are. The dialog writes into exportOptions_ itself, so changes
    // made before a Cancel stay too.
    exportOptions_.title = env_.pageAddress();
    if (!env_.showExportHtml(exportOptions_)) return false;
    bool ok;
    int error = 0;
    {
        BusyGuard busy(&host_);
        env_.Interface_Status("Exporting HTML (" + path + ")");
        const std::string page = ExportHtml_Page(
            env_.links().rows(), exportOptions_, env_.base(), env_.pageAddress(),
            [this](int percent) { env_.Interface_Statusbar_Resize(percent); }, &host_);
        ok = writeFileAtomic(path, page, &host_);
        // Copied at once, because the status call and the end of the busy scope may run library
        // calls that overwrite errno. The value counts only when `ok` is false.
        error = errno;
        env_.Interface_StatusReady();
    }
    if (!ok) {
        host_.message({SaveErrorText(path, std::strerror(error)), "HTML Export", MsgButtons::Ok,
                       MsgIcon::Critical});
    }
    return ok;
}

void ListIo::ImportHtmlFile() {
    FileDialogRequest req;
    req.title = "Import HTML File";
    req.filter = HtmlFileFilter(env_.textTypes());
    std::optional<std::string> path = host_.openFileDialog(req);
    if (!path || path->empty()) return;
    // Read before the State changes, so that a file that went away since it
    // was chosen leaves everything as it was.
    std::optional<std::string> text = File_ReadText(*path, &host_);
    if (!text) {
        readFailed(host_, *path, errno);
        return;
    }
    // Both early returns lie above this line, so no path leaves the State at busy.
    env_.setState(kStateBusy);
    env_.doTextScan(*text, false);
    text.reset();
    env_.SetResetList();
    // Needed even after SetResetList, which leaves the State alone when the list is empty.
    env_.setState(kStateReady);
}

void ListIo::Task_ImportClipboard() {
    if (!host_.clipboardHasText()) return;
    ImportHtmlText(host_.clipboardText(), false, "parsing clipboard...");
}

void ListIo::ImportHtmlText(std::string text, bool add, const std::string& caption) {
    env_.setState(kStateBusy);
    env_.Interface_Status(caption);
    // Whatever line ends the other program wrote, each one ends a line here.
    text = NormalizeScanText(NormalizeLineBreaks(std::move(text)));
    // The source view gets the same normalised text that the scanner reads next.
    env_.SourceView_Fill(text);
    std::vector<std::string> found;
    bool any;
    {
        BusyGuard busy(&host_);
        LinkScanner scan(host_, env_.statusBar());
        any = scan.ScanLinks(text, found, ParseAll);
    }
    text = std::string();
    // A scan that reports no links skips this block, so the old rows stay even when `add` is
    // false.
    if (any) {
        LinkList& list = env_.links();
        env_.setLinksVisible(false);
        {
            // The inner scope ends the batch before the list is shown again, so clearing and
            // adding reach the observer as one notification while the view is still hidden.
            LinkList::Batch batch(list);
            if (!add) list.clear();
            List_AddUniqueAll(std::move(found), list);
        }
        env_.setLinksVisible(true);
    }
    found = {};
    env_.Interface_Status("Ready");
    env_.SetResetList();
    env_.setState(kStateReady);
}

void ListIo::ImportMapFile() {
    FileDialogRequest req;
    req.title = "Import Intellitemper Map File";
    req.filter = kItMapFilter;
    std::optional<std::string> path = host_.openFileDialog(req);
    if (!path || path->empty()) return;
    env_.setState(kStateBusy);
    {
        BusyGuard busy(&host_);
        env_.setLinksVisible(false);
        // The rows go straight into the main list while it is hidden. The steps after the call are
        // the same whatever came of it, so the list is shown again and the State ends at ready.
        ItMap_Import(*path, env_.links(), host_,
                     [this](const std::string& caption) { env_.Interface_Status(caption); });
        env_.setLinksVisible(true);
    }
    env_.SetResetList();
    env_.setState(kStateReady);
}

}  // namespace tv
