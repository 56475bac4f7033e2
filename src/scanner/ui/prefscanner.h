// The Scanner page: the site scanner's cache, list take-over and depth.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefScanner(Preferences& prefs, const PrefServices& services,
                                                QWidget* parent);

}  // namespace tv
