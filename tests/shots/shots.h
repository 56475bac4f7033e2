// The screenshot sequence of scripts/screenshots.sh: once the start-up Get
// has ended, the main window is photographed with its list and its source
// view, then with its Re-Route menu open; then the filter pad beside it, with
// each of its five editor panels open in turn, after an Apply, and with a filter dragged onto
// a group; the list is downloaded, and the file-exists question over the
// window and the docked log that the run filled are photographed; then the
// list after pasting three LF-separated addresses, and the status strip
// during their download at 300 kB/s; then the site scanner in the middle of a
// crawl of the slowly served /docs/ pages, over the main window, and the URL
// info window with the headers of an entry; the HTML export's dialog over the
// window and the filename generator beside it; last, where the desktop has a
// notification area, the tray menu. Then the program ends without its close
// sequence.
#pragma once

#include <QString>

namespace tv {

struct Program;

// Pictures go into `folder`; the sequence gives up after about 30 seconds.
void StartShotSequence(Program& program, const QString& folder);

// One picture of the window once the command line's hand-off (or Get) has
// filled the list, saved as `file`; then the program ends. For
// scripts/screenshot_handoff.sh, where tvie-host starts the program.
void StartHandOffShot(Program& program, const QString& file);

}  // namespace tv
