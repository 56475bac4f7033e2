// The Net Engine page: agent, time-out, proxy, resuming.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefNetEngine(Preferences& prefs, const PrefServices& services,
                                                  QWidget* parent);

}  // namespace tv
