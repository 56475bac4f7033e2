// MainList: the link list's side of the main window. It owns the list
// commands of the dispatcher (copy, paste, cut, delete, clear, sort, undo, Re-Use,
// Apply and Build Base), the List menu's handler and the rules that enable
// its items and the File menu's list items, the Edit, Open and Info entries
// and the drag move of a row. It keeps no state of its own: the rows, the
// selection and the drag anchor are the controller's link document.
#pragma once

#include <string>

#include "main/commands.h"
#include "main/maincontroller.h"

namespace tv {

class MainList {
  public:
    explicit MainList(MainController& controller) : c_(controller) {}

    // Runs one of the list commands; false when the command is none of them.
    bool TvCommand(Cmd command);
    void zmLIcp_Click(int index);  // by ListMenuItem

    MainController::ListMenuEnables listMenuEnables();
    MainController::FileMenuEnables fileMenuEnables();

    void editEntry();
    void openEntry();
    void infoEntry();
    void selectedRowChanged();
    void listMouseDown(int rowHeight, double y, int topIndex);
    void listMouseMove(int rowHeight, double y, int topIndex);
    void listMouseUp();

  private:
    std::string selectedRow() const;
    // A whole-list operation under the busy pointer and "list operation...".
    void listOperation(void (MainList::*op)());
    void copyList();
    void clearList();
    void pasteList();

    MainController& c_;
};

}  // namespace tv
