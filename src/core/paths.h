// Where the program lives: its executable and the program folder that holds
// the settings, the histories, the hand-off files and the default download
// folder.
#pragma once

#include <functional>
#include <string>

namespace tv {

// The running executable's absolute path (from /proc/self/exe); empty when
// it cannot be read.
std::string executablePath();

// What ships with the program, and where its executables find it.
enum class Shipped {
    Program,    // tarvik, which the browser component starts
    Host,       // tvie-host, which the browser-menu switch names in its manifests
    Extension,  // the browser-extension folder, for "Load unpacked"
};

// The path of `what` seen from the executable `exePath` (tarvik, tarvik-grab
// or tvie-host). Installed, the executable lies in <prefix>/bin (tvie-host in
// <prefix>/lib/tarvik) and each part in the place the install rules give it;
// a build tree or an unpacked folder holds them all beside the executable.
// The install is told by its tvie-host, so nothing is looked for beside an
// installed executable. `exists` tells whether a file is there (tests fake
// it).
std::string shippedPath(const std::string& exePath, Shipped what,
                        const std::function<bool(const std::string&)>& exists = {});
// Whether `exePath` lies where the install rules put an executable.
bool isInstalled(const std::string& exePath,
                 const std::function<bool(const std::string&)>& exists = {});

// The executable's file name, the E of the settings and history file names.
std::string executableBaseName(const std::string& exePath);

// What the program folder is chosen from; tests fill it by hand.
struct ProgramFolderInputs {
    std::string exePath;         // the executable's absolute path
    std::string xdgConfigHome;   // $XDG_CONFIG_HOME, empty when unset
    std::string home;            // $HOME, empty when unset
    std::string xdgDownloadDir;  // $XDG_DOWNLOAD_DIR, empty when unset
    // Whether a folder may be written by this process.
    std::function<bool(const std::string&)> writable;
    // The executable is part of an install (isInstalled): its folder is
    // never the program folder, even for root, who may write /usr/bin.
    bool installed = false;
    // Told why the executable's folder was passed over (the running process
    // writes it once to standard error).
    std::function<void(const std::string&)> note;
};

// The inputs of the running process.
ProgramFolderInputs programFolderInputs();

// $XDG_CONFIG_HOME/tarvik/ (an absolute $XDG_CONFIG_HOME only) or
// ~/.config/tarvik/; empty when neither can be named.
std::string configProgramFolder(const ProgramFolderInputs& in);

// The executable's folder when it is writable (a build tree or an unpacked
// folder) and is the user's own, which no one else may write (a tarvik.ini
// planted in a shared folder must not be taken); else configProgramFolder,
// created 0700 when missing, and `note` says why when the executable's
// folder was writable. Always ends in "/". Falls back to the executable's
// folder only when no other can be named, or made when it is safe.
// create false: the folder is only named, never made, for a reader that must
// leave the disk as it found it (tarvik-grab).
std::string chooseProgramFolder(const ProgramFolderInputs& in, bool create = true);

// The default download folder that goes with a program folder. Empty for any
// folder but configProgramFolder: a build tree or an unpacked folder keeps
// its own "tmp/". For the config folder, which is hidden from the user, it is
// the user's download folder + "tarvik/": the XDG_DOWNLOAD_DIR of
// user-dirs.dirs (read as xdg-user-dir reads it, over the environment's),
// else ~/Downloads. Ends in "/".
std::string defaultDownloadFolder(const ProgramFolderInputs& in, const std::string& programFolder);

}  // namespace tv

namespace tv {

// The folder of tarvik's own state that is not the user's (the records of
// unfinished downloads): $XDG_STATE_HOME/tarvik/ (an absolute
// $XDG_STATE_HOME only), else ~/.local/state/tarvik/; empty when neither can
// be named. Only named here; whoever writes there makes it, private.
std::string stateFolder(const std::string& xdgStateHome, const std::string& home);
// The same from the running process's environment.
std::string processStateFolder();

}  // namespace tv
