// The pictures of the main window's picture buttons and the window icon,
// drawn in code so the program needs no image files.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tv {

enum class TvIcon {
    Play,      // zResPlay(0): start / continue download
    PlayAuto,  // zResPlay(1): the same with automatic download on
    Pause,
    Stop,
    Folder,   // download folder browse
    Naming,   // download file naming
    Filter,   // apply the FilterDeck's filters
    Browse,   // dirSelect
    Program,  // the window and tray icon
};

QIcon tvIcon(TvIcon which);
// One picture drawn at `size` pixels square (the icon theme's files).
QPixmap tvPixmap(TvIcon which, int size);

}  // namespace tv
