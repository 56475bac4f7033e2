// The category editor of the "File Type" panel.
#include "filter/filetypeeditor.h"

#include "core/host.h"
#include "filter/filtergen.h"

namespace tv {

// Keeps the two boxes, the tool tip and the chosen index in step with one item of the filter's
// category list. choose() splits an item's text into the boxes, and typing goes back through
// itemFromBoxes(), which cleans both boxes and rebuilds the item. Adding and deleting change the
// list first and then choose afresh, because positions move.
void FileTypeEditor::choose(int i) {
    const auto& items = filter_.categories();
    if (i < 0 || i >= static_cast<int>(items.size())) {
        selected_ = -1;
        return;
    }
    selected_ = i;
    const std::string& text = items[static_cast<std::size_t>(i)].text;
    toolTip_ = text;
    name_ = CategoryName(text);
    endings_ = CategoryEndings(text);
}

void FileTypeEditor::itemFromBoxes() {
    // With nothing chosen, typing changes the box alone.
    if (selected_ < 0 || selected_ >= static_cast<int>(filter_.categories().size())) return;
    std::string text =
        CategoryItemText(CategoryNameFromBox(name_), CategoryEndingsFromBox(endings_));
    toolTip_ = text;
    filter_.setCategoryText(static_cast<std::size_t>(selected_), std::move(text));
}

void FileTypeEditor::nameChanged(std::string text) {
    name_ = std::move(text);
    itemFromBoxes();
}

void FileTypeEditor::endingsChanged(std::string text) {
    endings_ = std::move(text);
    itemFromBoxes();
}

int FileTypeEditor::add() {
    const int i = static_cast<int>(filter_.addCategory());
    choose(i);
    editAreaOpen_ = true;
    return i;
}

bool FileTypeEditor::deleteSelected(Host& host) {
    const auto& items = filter_.categories();
    if (selected_ < 0 || selected_ >= static_cast<int>(items.size())) return false;
    const std::string text = "Delete " + items[static_cast<std::size_t>(selected_)].text + " ?";
    if (host.message({text, "Delete Filetype", MsgButtons::YesNo, MsgIcon::Question, 0}) !=
        MsgResult::Yes)
        return false;
    const int at = selected_;
    filter_.deleteCategory(static_cast<std::size_t>(at));
    const int count = static_cast<int>(filter_.categories().size());
    if (count == 0) {
        selected_ = -1;
        toolTip_.clear();
        name_.clear();
        endings_.clear();
    } else {
        // The next item has moved into the gap. Deleting index 2 of three items leaves two, so
        // index 1 is chosen.
        choose(at < count ? at : count - 1);
    }
    return true;
}

}  // namespace tv
