// The "File Type" panel's category editor without its widgets: which category
// is chosen, what the name and endings boxes hold, the list's tool tip, and
// the edits of Add, Delete (with its question) and the two boxes, applied to
// the filter's category list. The panel shows these and passes the user's
// clicks and typing in; it decides nothing itself.
#pragma once

#include <string>
#include <string_view>

namespace tv {

class FilterGen;
class Host;

class FileTypeEditor {
  public:
    explicit FileTypeEditor(FilterGen& filter) : filter_(filter) {}

    // The chosen category, -1 for none.
    int selected() const { return selected_; }
    // A click on item i, or a check of its box: the boxes take the item's name
    // and endings, the tool tip its text. An index out of range chooses none.
    void choose(int i);

    const std::string& nameBox() const { return name_; }
    const std::string& endingsBox() const { return endings_; }
    const std::string& toolTip() const { return toolTip_; }

    // The user changed a box; the box keeps what was typed or pasted, the
    // chosen item takes name + " (" + endings + ")" from the cleaned texts of
    // both boxes and stays where it is in the list.
    void nameChanged(std::string text);
    void endingsChanged(std::string text);
    // "(" and ")" typed into either box are dropped.
    static bool ignoredKey(char c) { return c == '(' || c == ')'; }

    // "&Add": "new (.end,.end2)" at its sorted place, chosen, with the edit
    // area opened. Its index.
    int add();
    // "&Delete": asks "Delete <item> ?"; on Yes removes the chosen item and
    // chooses the one now at its place, or the last; with nothing left the
    // tool tip is cleared. True when an item went.
    bool deleteSelected(Host& host);

    // The edit area under the buttons and the caption of its button.
    bool editAreaOpen() const { return editAreaOpen_; }
    void setEditAreaOpen(bool open) { editAreaOpen_ = open; }
    std::string_view expandCaption() const { return editAreaOpen_ ? "<<" : ">>"; }

  private:
    void itemFromBoxes();

    FilterGen& filter_;
    int selected_ = -1;
    std::string name_;
    std::string endings_;
    std::string toolTip_;
    bool editAreaOpen_ = false;
};

}  // namespace tv
