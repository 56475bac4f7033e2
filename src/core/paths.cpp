// The executable's path and the choice of the program folder.
#include "core/paths.h"

#include <unistd.h>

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
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) in.xdgConfigHome = x;
    if (const char* h = std::getenv("HOME")) in.home = h;
    if (const char* d = std::getenv("XDG_DOWNLOAD_DIR")) in.xdgDownloadDir = d;
    in.writable = [](const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; };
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

}  // namespace

std::string configProgramFolder(const ProgramFolderInputs& in) {
    std::string config = configHome(in);
    return config.empty() ? config : config + "tarvik/";
}

std::string chooseProgramFolder(const ProgramFolderInputs& in, bool create) {
    std::string::size_type slash = in.exePath.rfind('/');
    std::string exeDir = slash == std::string::npos ? "./" : in.exePath.substr(0, slash + 1);
    if (in.writable && in.writable(exeDir)) return exeDir;

    std::string folder = configProgramFolder(in);
    if (folder.empty()) return exeDir;
    if (!create) return folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) return exeDir;
    return folder;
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
