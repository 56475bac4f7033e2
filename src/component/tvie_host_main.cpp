// tvie-host: the browser starts it for each message of the extension (its
// manifest is written by the browser-menu switch). It lies beside tarvik,
// and its own address stands for the script page's, from which the
// component takes the program folder.
#include <unistd.h>

#include "component/nativehost.h"
#include "core/paths.h"

int main() {
    tv::PosixDesktop desktop;
    const std::string self = tv::TvieFileAddress(tv::executablePath());
    return tv::RunNativeHost(STDIN_FILENO, STDOUT_FILENO, desktop, self);
}
