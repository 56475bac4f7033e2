// The State values: the one switch that the main window's long actions (Get,
// download, filter run, generator) share. The download run, the filter pad and
// the scanner read and set it through their owners, so it lives below them all.
#pragma once

namespace tv {

enum MainState : int {
    kStateIdle = 0,
    kStateBusy = 1,
    kStateReady = 2,
    kStateDownloading = 3,
    kStatePauseRequested = 4,
    kStatePaused = 5,
    kStateStopRequested = 6,
    kStateStopping = 7,
    kStateFilterApplies = 8,
    kStateGenerating = 9,
};

// True in the two States in which the user may start something new.
constexpr bool StateAllowsStart(int state) {
    return state == kStateIdle || state == kStateReady;
}

}  // namespace tv
