// The screenshot sequence of scripts/screenshots.sh: once the start-up Get
// has ended, the main window is photographed with its list, its source view,
// the docked log and, where the desktop has a notification area, the tray
// menu; then the program ends without writing anything.
#pragma once

#include <QString>

namespace tv {

struct Program;

// Pictures go into `folder`; the sequence gives up after about 30 seconds.
void StartShotSequence(Program& program, const QString& folder);

}  // namespace tv
