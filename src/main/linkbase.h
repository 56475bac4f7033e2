// Rule B over the link list, and LinkDocument, the main window's central data
// without any widget. The address rules themselves live in url/baserules.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "url/baserules.h"
#include "url/linklist.h"

namespace tv {

// The Auto_BuildBase setting; the BuildBase button's colour follows it.
enum AutoBuildBase : int {
    kBuildBaseNever = 0,
    kBuildBaseIfEmpty = 1,
    kBuildBaseEverytime = 2,
};

// Rule B over a list: every entry that is not a full address becomes
// BaseMerge(base, entry).
void List_ApplyBase(LinkList& list, std::string_view base);

// Owns the main window's central data apart from its widgets: the link list,
// the BASE text, the page address text and the drag anchor of a row being
// dragged. The reset copy of the list is the filter pad's.
// The window controller binds the boxes to base() and pageAddress() and
// shows the ready status through onReady.
class Host;

class LinkDocument {
  public:
    LinkList& links() { return links_; }
    const LinkList& links() const { return links_; }

    const std::string& base() const { return base_; }
    void setBase(std::string base) { base_ = std::move(base); }
    const std::string& pageAddress() const { return pageAddress_; }
    void setPageAddress(std::string address) { pageAddress_ = std::move(address); }

    // Shows the ready status (the controller's Interface_StatusReady).
    std::function<void()> onReady;
    // The BASE was changed from inside (BuildBase); the controller updates its box.
    std::function<void()> onBaseChanged;

    // The BASE becomes the folder of the page address; an empty page address
    // leaves it as it is.
    void BuildBase();
    // The Auto-BuildBase rule: 0 never, 1 when the trimmed BASE is empty,
    // 2 always; any other mode does nothing.
    void Task_Buildbase(int mode);
    // Rule B over the link list, then the ready status.
    void List_ApplyBase(std::string_view base);
    // Apply Base as the command does it: Build Base first when the BASE is
    // empty, then List_ApplyBase when the BASE is not empty.
    void ApplyBase();
    // Rule A with this document's BASE and page address.
    std::string BaseSafe(std::string_view entry) const;
    // Rule C and rule E with this document's BASE (and page address).
    std::string JoinBase(std::string_view entry) const;
    std::string BrowseAddress(std::string_view entry) const;

    // Removes row i, keeps a selection, shows the ready status.
    void List_RemoveEntry(int i);

    // Dragging a row: `row` is ListRowCalc's answer for the mouse position.
    // The anchor is 0 while nothing is dragged, else the dragged row + 1;
    // every press sets it anew.
    void dragDown(int row);
    void dragMove(int row);
    void dragUp();
    int dragAnchor() const { return dragAnchor_; }

  private:
    void ready() {
        if (onReady) onReady();
    }

    LinkList links_;
    std::string base_;
    std::string pageAddress_;
    int dragAnchor_ = 0;
};

}  // namespace tv
