// The Dir page: the download folder and the favourites of the main window's folder menu.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefDir(Preferences& prefs, const PrefServices& services,
                                            QWidget* parent);

}  // namespace tv
