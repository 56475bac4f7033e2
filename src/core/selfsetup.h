// The first-start set-up: the download folder "tmp" beside the program
// becomes the current directory, and on the start that finds it missing the
// folder is created and the browser integration is offered.
#pragma once

#include <functional>
#include <string>

namespace tv {

class Host;

// programFolder ends in "/". integrate switches the browser context-menu
// integration (called with 1 on Yes). Never fails the start: every error is
// shown in a message box. Returns whether the integration question was asked.
bool SelfSetup(const std::string& programFolder, Host& host,
               const std::function<void(int)>& integrate);

}  // namespace tv
