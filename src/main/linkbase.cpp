// Rule B over a list and the main window's central data (LinkDocument).
#include "main/linkbase.h"

#include <algorithm>

#include "core/host.h"
#include "core/strutil.h"
#include "url/tarvik_url.h"

namespace tv {

void List_ApplyBase(LinkList& list, std::string_view base) {
    LinkList::Batch batch(list);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!IsValidUrl(list.row(i))) list.setRow(i, BaseMerge(base, list.row(i)));
}

void LinkDocument::BuildBase() {
    if (pageAddress_.empty()) return;
    std::string b = UrlBase(pageAddress_);
    if (b == base_) return;
    base_ = std::move(b);
    if (onBaseChanged) onBaseChanged();
}

void LinkDocument::Task_Buildbase(int mode) {
    if (mode == kBuildBaseEverytime || (mode == kBuildBaseIfEmpty && trimSpaces(base_).empty()))
        BuildBase();
}

void LinkDocument::List_ApplyBase(std::string_view base) {
    tv::List_ApplyBase(links_, base);
    ready();
}

void LinkDocument::ApplyBase() {
    if (base_.empty()) BuildBase();
    if (!base_.empty()) {
        std::string b = base_;  // the list operation must not see the BASE change under it
        List_ApplyBase(b);
    }
}

std::string LinkDocument::BaseSafe(std::string_view entry) const {
    return tv::BaseSafe(entry, base_, pageAddress_);
}

std::string LinkDocument::JoinBase(std::string_view entry) const {
    return tv::JoinBase(base_, entry);
}

std::string LinkDocument::BrowseAddress(std::string_view entry) const {
    return tv::BrowseAddress(entry, base_, pageAddress_);
}

void LinkDocument::List_RemoveEntry(int i) {
    tv::List_RemoveEntry(links_, i);
    ready();
}

void LinkDocument::dragDown(int row) {
    // Every press starts afresh: the release of an earlier one may never have
    // reached the list (a pop-up menu takes it), and its anchor would make
    // this drag move that old row.
    dragAnchor_ = std::max(row + 1, 0);
}

void LinkDocument::dragMove(int row) {
    if (dragAnchor_ <= 0) return;
    int r = std::max(row, 0);
    ListRowMove(links_, dragAnchor_ - 1, r);
    // A native list box selects the row under the held button, which is where
    // the dragged text now is.
    links_.select(r);
    dragAnchor_ = r + 1;
}

void LinkDocument::dragUp() {
    if (dragAnchor_ > 0) dragAnchor_ = 0;
}

}  // namespace tv
