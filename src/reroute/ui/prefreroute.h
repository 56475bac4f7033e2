// The Re-Route page: the default target and its settings.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefReRoute(Preferences& prefs, const PrefServices& services,
                                                QWidget* parent);

}  // namespace tv
