// The numbers of the main window's command dispatcher, TvCommand. Buttons,
// menus, keys and other windows name a command by one of these; other windows
// may still pass the bare number, so the values are the numbers themselves.
#pragma once

namespace tv {

enum class Cmd : int {
    // List commands
    CopyEntry = 1000,
    CopyBaseEntry = 1001,
    PasteEntry = 1002,
    CutEntry = 1003,
    DeleteEntry = 1004,
    CopyList = 1005,
    PasteList = 1006,
    ClearPaste = 1007,
    CutList = 1008,
    ListClear = 1009,
    Paste = 1010,
    ListSort = 1011,
    // The list's undo history: the last list change undone, and done again
    ListUndo = 1012,
    ListRedo = 1013,
    ReUse = 1100,
    ApplyBase = 2000,
    BuildBase = 2001,
    // Get, replacing the list or adding to it
    Get = 2002,
    GetAdd = 2003,
    // Passed on to the filter pad's dispatcher
    FilterApply = 3000,
    FilterReset = 3001,
    FilterStop = 3002,
    // Shows the filter pad
    FilterShow = 3003,
};

}  // namespace tv
