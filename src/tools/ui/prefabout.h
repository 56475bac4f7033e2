// The About page: the version and the version check.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefAbout(Preferences& prefs, const PrefServices& services,
                                              QWidget* parent);

}  // namespace tv
