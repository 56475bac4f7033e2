// The download run without a window or a user, for the command-line front
// end: given rows, a folder, a naming mode and a file-exists policy, it runs
// doSuck on its own engine and hands every log line to a sink, oldest first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "url/listorigin.h"

namespace tv {

// "overwrite" 1, "skip" 2, "smaller" 3, "rename" 4 (Keep Both); nullopt for anything else.
std::optional<int> ParseExistsPolicy(std::string_view word);

struct BatchDownloadRequest {
    std::vector<std::string> rows;
    std::string base;         // the BASE put in front of relative rows
    std::string pageAddress;  // sent as the Referer
    std::string folder;       // the download folder ("/" is added when missing)
    // Where the records of unfinished downloads live (DownloadEnv::stateFolder).
    std::string stateFolder;
    int naming = 1;  // filenaming 0 to 3
    int exists = 1;  // fileexistsdo; a question it raises is answered Skip
    // Agent, proxy, time-out and the checks; the folder, naming, policy and
    // the window-only settings are taken from the fields above.
    Settings settings;
    // Asked whenever the run yields; true stops it as the Stop button does:
    // the running read ends, its temporary file is removed, no entry follows.
    std::function<bool()> stopRequested;
    // Rows a remote page gave open no file: address.
    ListOrigin origin = ListOrigin::Local;
};

struct BatchDownloadResult {
    int errors = 0;
    int skipped = 0;
    bool stopped = false;
    std::string caption;  // the window's last status caption, RunEndCaption
};

// log receives the run's log lines; message, when set, the text of every
// message box the run would have shown (a folder that cannot be created).
BatchDownloadResult RunBatchDownload(const BatchDownloadRequest& request,
                                     const std::function<void(const std::string&)>& log,
                                     const std::function<void(const std::string&)>& message = {});

}  // namespace tv
