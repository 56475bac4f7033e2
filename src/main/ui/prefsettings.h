// The Settings page: the main window's parse options, file naming, browser menu and close question.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefSettings(Preferences& prefs, const PrefServices& services,
                                                 QWidget* parent);

}  // namespace tv
