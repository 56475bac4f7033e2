// The executable's path and the choice of the program folder.
#include "core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/strutil.h"
#include "core/textfile.h"

namespace tv {

std::string executablePath() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string executableBaseName(const std::string& exePath) {
    std::string::size_type slash = exePath.rfind('/');
    return slash == std::string::npos ? exePath : exePath.substr(slash + 1);
}

ProgramFolderInputs programFolderInputs() {
    ProgramFolderInputs in;
    in.exePath = executablePath();
    in.installed = isInstalled(in.exePath);
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) in.xdgConfigHome = x;
    if (const char* h = std::getenv("HOME")) in.home = h;
    if (const char* d = std::getenv("XDG_DOWNLOAD_DIR")) in.xdgDownloadDir = d;
    in.writable = [](const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; };
    in.note = [](const std::string& text) {
        static bool said = false;
        if (!said) std::fprintf(stderr, "tarvik: %s\n", text.c_str());
        said = true;
    };
    return in;
}

namespace {

// $XDG_CONFIG_HOME/ (absolute only) or ~/.config/; empty when unknown.
std::string configHome(const ProgramFolderInputs& in) {
    if (!in.xdgConfigHome.empty() && in.xdgConfigHome.front() == '/')
        return WithTrailingSlash(in.xdgConfigHome);
    if (!in.home.empty()) return WithTrailingSlash(in.home) + ".config/";
    return {};
}

// A value of user-dirs.dirs as the shell reads it: "$HOME/x" or "/x", in
// double quotes, a backslash taking the next character as it is. Empty for
// any other form.
std::string userDirValue(std::string_view v, const std::string& home) {
    v = trimSpaces(v);
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return {};
    std::string text;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == '\\' && i + 2 < v.size()) ++i;
        text += v[i];
    }
    if (text.starts_with('/')) return text;
    if (home.empty()) return {};
    if (text == "$HOME") return home;
    if (text.starts_with("$HOME/")) return WithTrailingSlash(home) + text.substr(6);
    return {};
}

// The user's download folder as xdg-user-dir DOWNLOAD gives it: the last
// XDG_DOWNLOAD_DIR line of user-dirs.dirs, else the environment's; empty
// when neither names one.
std::string xdgDownloadDir(const ProgramFolderInputs& in) {
    std::string dir = in.xdgDownloadDir;
    std::string config = configHome(in);
    std::optional<std::string> file =
        config.empty() ? std::nullopt : readFileBytes(config + "user-dirs.dirs");
    if (file) {
        std::string_view rest = *file;
        while (!rest.empty()) {
            std::size_t nl = rest.find('\n');
            std::string_view line = trimSpaces(rest.substr(0, nl));
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
            if (!line.starts_with(kKey)) continue;
            std::string value = userDirValue(line.substr(kKey.size()), in.home);
            if (!value.empty()) dir = std::move(value);
        }
    }
    return dir;
}

// True for a folder of this user (or, with orRoot, of root) that no one
// else may write.
bool isTrustedFolder(const std::string& dir, bool orRoot) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == ::geteuid() || (orRoot && st.st_uid == 0)) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes a folder and its missing parents for the owner alone: the settings
// hold secrets. Folders that are there already keep their modes.
bool makeOwnFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

// The install rules' folders below the prefix (CMake's GNUInstallDirs).
#ifndef TARVIK_INSTALL_BINDIR
#define TARVIK_INSTALL_BINDIR "bin"
#endif
#ifndef TARVIK_INSTALL_PRIVATEDIR
#define TARVIK_INSTALL_PRIVATEDIR "lib/tarvik"
#endif
#ifndef TARVIK_INSTALL_DATADIR
#define TARVIK_INSTALL_DATADIR "share/tarvik"
#endif

namespace {

// The prefix of an install that `exeDir` (ending in "/") belongs to, told by
// its tvie-host; empty for a build tree or an unpacked folder.
std::string installPrefix(const std::string& dir,
                          const std::function<bool(const std::string&)>& exists) {
    auto isFile = [&exists](const std::string& p) {
        if (exists) return exists(p);
        std::error_code ec;
        return std::filesystem::is_regular_file(p, ec);
    };
    for (std::string_view below : {TARVIK_INSTALL_BINDIR "/", TARVIK_INSTALL_PRIVATEDIR "/"}) {
        if (dir.size() <= below.size() ||
            dir.compare(dir.size() - below.size(), below.size(), below.data(), below.size()) != 0 ||
            dir[dir.size() - below.size() - 1] != '/')
            continue;
        std::string prefix = dir.substr(0, dir.size() - below.size());
        if (isFile(prefix + TARVIK_INSTALL_PRIVATEDIR "/tvie-host")) return prefix;
    }
    return {};
}

std::string folderOf(const std::string& exePath) {
    const std::string::size_type slash = exePath.rfind('/');
    return slash == std::string::npos ? "./" : exePath.substr(0, slash + 1);
}

}  // namespace

std::string shippedPath(const std::string& exePath, Shipped what,
                        const std::function<bool(const std::string&)>& exists) {
    const std::string dir = folderOf(exePath);
    const std::string prefix = installPrefix(dir, exists);
    switch (what) {
        case Shipped::Program:
            return prefix.empty() ? dir + "tarvik" : prefix + TARVIK_INSTALL_BINDIR "/tarvik";
        case Shipped::Host:
            return (prefix.empty() ? dir : prefix + TARVIK_INSTALL_PRIVATEDIR "/") + "tvie-host";
        case Shipped::Extension:
            break;
    }
    return prefix.empty() ? dir + "browser-extension"
                          : prefix + TARVIK_INSTALL_DATADIR "/browser-extension";
}

bool isInstalled(const std::string& exePath,
                 const std::function<bool(const std::string&)>& exists) {
    return !installPrefix(folderOf(exePath), exists).empty();
}

std::string configProgramFolder(const ProgramFolderInputs& in) {
    std::string config = configHome(in);
    return config.empty() ? config : config + "tarvik/";
}

std::string chooseProgramFolder(const ProgramFolderInputs& in, bool create) {
    std::string::size_type slash = in.exePath.rfind('/');
    std::string exeDir = slash == std::string::npos ? "./" : in.exePath.substr(0, slash + 1);
    const bool exeWritable = !in.installed && in.writable && in.writable(exeDir);
    if (exeWritable && isTrustedFolder(exeDir, false)) return exeDir;

    std::string folder = configProgramFolder(in);
    if (folder.empty()) return exeDir;
    if (exeWritable && in.note)
        in.note("not using " + exeDir +
                " as the program folder: it is not yours alone (another user owns it, or others "
                "may write to it); using " +
                folder + " instead");
    if (!create || makeOwnFolder(folder)) return folder;
    // Only a folder that no one else could have put a tarvik.ini into stands
    // in for one that cannot be made (a system-wide install's own folder).
    return !in.installed && isTrustedFolder(exeDir, true) ? exeDir : folder;
}

std::string defaultDownloadFolder(const ProgramFolderInputs& in, const std::string& programFolder) {
    const std::string config = configProgramFolder(in);
    if (config.empty() || WithTrailingSlash(programFolder) != config) return {};
    std::string dir = xdgDownloadDir(in);
    // A download folder set to the home folder is switched off, the way
    // xdg-user-dirs marks one; so is none at all.
    if (dir.empty() || (!in.home.empty() && WithTrailingSlash(dir) == WithTrailingSlash(in.home))) {
        if (in.home.empty()) return {};
        dir = WithTrailingSlash(in.home) + "Downloads";
    }
    return WithTrailingSlash(dir) + "tarvik/";
}

}  // namespace tv

namespace tv {

std::string stateFolder(const std::string& xdgStateHome, const std::string& home) {
    if (!xdgStateHome.empty() && xdgStateHome.front() == '/')
        return WithTrailingSlash(xdgStateHome) + "tarvik/";
    if (!home.empty()) return WithTrailingSlash(home) + ".local/state/tarvik/";
    return {};
}

std::string processStateFolder() {
    const char* x = std::getenv("XDG_STATE_HOME");
    const char* h = std::getenv("HOME");
    return stateFolder(x ? x : "", h ? h : "");
}

}  // namespace tv
