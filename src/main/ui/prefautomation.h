// The Automation page: what the main window does by itself after a Get and on the clipboard.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefAutomation(Preferences& prefs, const PrefServices& services,
                                                   QWidget* parent);

}  // namespace tv
