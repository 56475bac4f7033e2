// The desktop's internet settings: its proxy panel when one of the known
// ones is installed (GNOME, KDE), else a message that none is available.
#pragma once

#include <string>

namespace tv {

class Host;

// Starts the first panel found on PATH; false, after telling the user, when
// there is none.
bool OpenInternetSettings(Host& host, const std::string& title);

extern const char* const kNoInternetSettings;

}  // namespace tv
