// The Download page: what a download run checks and how it names files.
// The preferences dialog (src/app/) hosts it through its maker.
#pragma once

#include "widgets/prefpage.h"

namespace tv {

std::unique_ptr<PrefPageWidget> makePrefDownload(Preferences& prefs, const PrefServices& services,
                                                 QWidget* parent);

}  // namespace tv
