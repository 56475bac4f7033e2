// The executable's path and the choice of the program folder.
#include "core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/strutil.h"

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
    in.writable = [](const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; };
    return in;
}

namespace {

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

std::string chooseProgramFolder(const ProgramFolderInputs& in) {
    std::string::size_type slash = in.exePath.rfind('/');
    std::string exeDir = slash == std::string::npos ? "./" : in.exePath.substr(0, slash + 1);
    if (in.writable && in.writable(exeDir)) return exeDir;

    std::string config;
    if (!in.xdgConfigHome.empty() && in.xdgConfigHome.front() == '/')
        config = withSlash(in.xdgConfigHome);
    else if (!in.home.empty())
        config = withSlash(in.home) + ".config/";
    if (config.empty()) return exeDir;
    std::string folder = config + "tarvik/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) return exeDir;
    return folder;
}

}  // namespace tv
