// The list commands and the List menu's rules, on the controller's link
// document.
#include "main/mainlist.h"

#include "url/linklist.h"
#include "url/listundo.h"

namespace tv {

// Carries out the list commands on the controller's link document and works out which menu items
// may be used. Menu clicks go to the controller's TvCommand; the one here runs the list commands
// and returns false for others. Compound commands call it again for their parts, so each part
// makes its own checks, and copying, clearing or pasting the whole list goes through
// listOperation. The mouse handlers turn a pixel position into a row and leave the drag state in
// the document. The selection can be negative, so it is tested before it is cast to an index.
std::string MainList::selectedRow() const {
    const LinkList& list = c_.doc().links();
    int sel = list.selected();
    if (sel < 0 || static_cast<std::size_t>(sel) >= list.size()) return {};
    return list.row(static_cast<std::size_t>(sel));
}

// Takes a member pointer so that copying, clearing and pasting a list share one frame. The guard
// lives until the method returns, so it outlasts both the operation and the ready status.
void MainList::listOperation(void (MainList::*op)()) {
    BusyGuard busy(&c_.host());
    c_.Interface_Status("list operation...");
    (this->*op)();
    c_.Interface_StatusReady();
}

void MainList::copyList() {
    c_.host().setClipboardText(List_ToClipboardText(c_.links()));
}

void MainList::clearList() {
    c_.links().clear();
    c_.listMadeLocal();
}

void MainList::pasteList() {
    // The view may be null; the paste then runs without hiding and showing the list.
    MainView* view = c_.view_;
    if (view) view->listShown(false);
    {
        // The inner braces end the batch before listShown(true), so the view is shown again after
        // the batch has been closed.
        LinkList::Batch batch(c_.links());
        List_FromClipboardText(c_.links(), c_.host().clipboardText(), true);
    }
    if (view) view->listShown(true);
}

bool MainList::TvCommand(Cmd command) {
    Host& host = c_.host();
    LinkDocument& doc = c_.doc();
    LinkList& list = c_.links();
    const bool hasRow = list.selected() >= 0;
    switch (command) {
        case Cmd::CopyEntry:
            // Several selected rows go one a line; one goes as it stands.
            host.setClipboardText(list.selectedCount() > 1 ? List_SelectedText(list)
                                                           : selectedRow());
            c_.ready();
            break;
        case Cmd::CopyBaseEntry:
            host.setClipboardText(
                list.selectedCount() > 1
                    ? List_SelectedText(list,
                                        [&doc](const std::string& r) { return doc.JoinBase(r); })
                    : doc.JoinBase(selectedRow()));
            c_.ready();
            break;
        case Cmd::PasteEntry:
            if (!c_.allowed() || !host.clipboardHasText()) break;
            List_AddUnique(host.clipboardText(), list);
            if (!list.empty()) list.select(static_cast<int>(list.size()) - 1);
            c_.ready();
            break;
        case Cmd::CutEntry:
            if (!c_.allowed() || !hasRow) break;
            TvCommand(Cmd::CopyEntry);
            TvCommand(Cmd::DeleteEntry);
            break;
        case Cmd::DeleteEntry:
            if (!c_.allowed() || !hasRow) break;
            if (list.selectedCount() > 1) {
                List_RemoveSelected(list);
                c_.ready();
            } else {
                doc.List_RemoveEntry(list.selected());
            }
            break;
        case Cmd::CopyList:
            listOperation(&MainList::copyList);
            break;
        case Cmd::PasteList:
            if (!c_.allowed()) break;
            listOperation(&MainList::pasteList);
            break;
        case Cmd::ClearPaste:
            if (!c_.allowed()) break;
            TvCommand(Cmd::ListClear);
            TvCommand(Cmd::Paste);
            break;
        case Cmd::CutList:
            if (!c_.allowed()) break;
            listOperation(&MainList::copyList);
            TvCommand(Cmd::ListClear);
            break;
        case Cmd::ListClear:
            if (!c_.allowed()) break;
            listOperation(&MainList::clearList);
            break;
        case Cmd::Paste:
            if (!host.clipboardHasText()) break;
            TvCommand(HasLineEnd(host.clipboardText()) ? Cmd::PasteList : Cmd::PasteEntry);
            break;
        case Cmd::ListSort: {
            BusyGuard busy(&host);
            List_Sort(list, false);
            break;
        }
        case Cmd::ListUndo:
        case Cmd::ListRedo: {
            if (!c_.allowed()) break;
            BusyGuard busy(&host);
            if (command == Cmd::ListUndo ? c_.undo_->undo() : c_.undo_->redo()) c_.ready();
            break;
        }
        case Cmd::ReUse:
            c_.setAddress(doc.BrowseAddress(selectedRow()));
            c_.TvCommand(Cmd::Get);
            break;
        case Cmd::ApplyBase:
            doc.ApplyBase();
            break;
        case Cmd::BuildBase:
            doc.BuildBase();
            break;
        default:
            return false;
    }
    return true;
}

void MainList::zmLIcp_Click(int index) {
    // The index is cast without a range check; a value that matches no item ends in the default
    // branch and its message.
    switch (static_cast<ListMenuItem>(index)) {
        case ListMenuItem::CopyList:
            c_.TvCommand(Cmd::CopyList);
            break;
        case ListMenuItem::CopyEntry:
            c_.TvCommand(Cmd::CopyEntry);
            break;
        case ListMenuItem::CopyBaseEntry:
            c_.TvCommand(Cmd::CopyBaseEntry);
            break;
        case ListMenuItem::Paste:
            c_.TvCommand(Cmd::Paste);
            break;
        case ListMenuItem::ClearPaste:
            c_.TvCommand(Cmd::ClearPaste);
            break;
        case ListMenuItem::Clear:
            c_.TvCommand(Cmd::ListClear);
            break;
        case ListMenuItem::ApplyBase:
            c_.TvCommand(Cmd::ApplyBase);
            break;
        case ListMenuItem::Sort:
            c_.TvCommand(Cmd::ListSort);
            break;
        case ListMenuItem::PasteSpecialEntry:
            c_.TvCommand(Cmd::PasteEntry);
            break;
        case ListMenuItem::PasteSpecialList:
            c_.TvCommand(Cmd::PasteList);
            break;
        case ListMenuItem::CutEntry:
            c_.TvCommand(Cmd::CutEntry);
            break;
        case ListMenuItem::CutList:
            c_.TvCommand(Cmd::CutList);
            break;
        // Separators do nothing. They are listed so that they do not fall into the default branch
        // and report an unmapped item.
        case ListMenuItem::SeparatorCopy:
        case ListMenuItem::SeparatorPaste:
        case ListMenuItem::SeparatorBase:
            break;
        default:
            c_.message("Internal: Menuitem not Mapped");
            break;
    }
}

MainController::ListMenuEnables MainList::listMenuEnables() {
    MainController::ListMenuEnables e{};
    const LinkList& list = c_.links();
    const bool any = !list.empty();
    const bool row = any && list.selected() >= 0;
    const bool clip = c_.host().clipboardHasText();
    e.copyEntry = e.copyBaseEntry = e.cutEntry = row;
    e.copyList = e.cutList = e.clear = e.applyBase = e.sort = any;
    e.cut = e.cutEntry || e.cutList;
    e.paste = e.pasteSpecial = e.clearPaste = clip;
    e.undo = c_.allowed() && c_.undo_->canUndo();
    e.redo = c_.allowed() && c_.undo_->canRedo();
    return e;
}

MainController::FileMenuEnables MainList::fileMenuEnables() {
    MainController::FileMenuEnables e{};
    e.openList = e.appendList = e.exportHtml = e.importHtml = c_.allowed();
    // The clipboard import needs both the permission and text on the clipboard; the other four
    // items need just the permission.
    e.importClipboard = c_.allowed() && c_.host().clipboardHasText();
    return e;
}

void MainList::editEntry() {
    LinkList& list = c_.links();
    std::optional<std::string> answer =
        c_.host().input("Modify Entry or Press Cancel to Reset.", "Edit Entry", selectedRow());
    int sel = list.selected();
    // The order of the tests matters: the optional is read only when it holds an answer, and the
    // row only when the selection is not negative. Cancelling, an empty answer or an unchanged
    // text leaves the row as it was.
    if (answer && !answer->empty() && sel >= 0 &&
        *answer != list.row(static_cast<std::size_t>(sel))) {
        list.setRow(static_cast<std::size_t>(sel), *answer);
    }
}

void MainList::openEntry() {
    c_.host().shellOpen(c_.doc().BrowseAddress(selectedRow()));
}

void MainList::infoEntry() {
    // The row goes as it stands; the window puts its own copy of the BASE
    // in front of a relative one.
    if (c_.infoWindow)
        c_.infoWindow->GetInfo(selectedRow(), c_.addressBox().text(), c_.doc().base());
}

void MainList::selectedRowChanged() {
    if (c_.infoWindow && c_.infoWindow->loaded() && c_.infoWindow->visible()) infoEntry();
}

void MainList::listMouseDown(int rowHeight, double y, int topIndex) {
    c_.doc().dragDown(ListRowCalc(rowHeight, y, topIndex, static_cast<int>(c_.links().size())));
}

void MainList::listMouseMove(int rowHeight, double y, int topIndex) {
    // An anchor of 0 or below counts as no drag, so plain mouse movement ends here before any row
    // is worked out.
    if (c_.doc().dragAnchor() <= 0) return;
    c_.doc().dragMove(ListRowCalc(rowHeight, y, topIndex, static_cast<int>(c_.links().size())));
}

void MainList::listMouseUp() {
    c_.doc().dragUp();
}

}  // namespace tv
