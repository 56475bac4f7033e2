// tarvik-manpages OUTDIR DATE: writes the manual pages and tarvik-grab's
// shell completions under OUTDIR as they are installed under share/. Run by
// the build (cmake/manpages.cmake), never installed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "grab/manpages.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "tarvik-manpages: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvik-manpages OUTDIR DATE\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string date = argv[2];
    using namespace tv::grab;
    const bool ok = writeFile(dir / "man/man1/tarvik.1", tarvikManPage(TARVIK_VERSION, date)) &&
                    writeFile(dir / "man/man1/tarvik-grab.1", grabManPage(TARVIK_VERSION, date)) &&
                    writeFile(dir / "bash-completion/completions/tarvik-grab", bashCompletion()) &&
                    writeFile(dir / "zsh/vendor-completions/_tarvik-grab", zshCompletion());
    return ok ? 0 : 1;
}
