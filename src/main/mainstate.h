// The main window's State values and the table that says, for each State,
// which controls are enabled and how the state-dependent captions read. The
// window and the tool windows apply it; nothing here touches a widget.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace tv {

// Controls whose enabling depends on the State.
enum class StateControl {
    StartDownload,  // zcAny(2)
    PauseDownload,  // zcAny(3)
    StopDownload,   // zcAny(4)
    FolderBox,      // dirText
    FolderSelect,   // dirSelect
    BuildBase,      // zcAny(0)
    FolderButton,   // zcAny(5)
    NamingButton,   // zcAny(6)
    Get,            // cGo
    ApplyFilters,   // zcAny(7)
    PadApply,       // filter pad cApply(0)
    PadReset,       // filter pad cApply(1)
    GeneratorApply  // filename generator cApply(0) and cApply(1)
};

struct StateRule {
    StateControl control;
    std::string_view name;  // the control's name in the window
    std::uint16_t states;   // bit s set: enabled in State s
};

constexpr std::uint16_t StateMask(std::initializer_list<MainState> states) {
    std::uint16_t m = 0;
    for (MainState s : states) m = static_cast<std::uint16_t>(m | (1u << s));
    return m;
}

inline constexpr StateRule kStateTable[] = {
    {StateControl::StartDownload, "zcAny(2)", StateMask({kStateIdle, kStateReady, kStatePaused})},
    {StateControl::PauseDownload, "zcAny(3)", StateMask({kStateDownloading})},
    {StateControl::StopDownload, "zcAny(4)",
     StateMask({kStateDownloading, kStatePauseRequested, kStatePaused})},
    {StateControl::FolderBox, "dirText",
     StateMask({kStateIdle, kStateReady, kStateFilterApplies, kStateGenerating})},
    {StateControl::FolderSelect, "dirSelect",
     StateMask({kStateIdle, kStateReady, kStateFilterApplies, kStateGenerating})},
    {StateControl::BuildBase, "zcAny(0)", StateMask({kStateIdle, kStateBusy, kStateReady})},
    {StateControl::FolderButton, "zcAny(5)", StateMask({kStateIdle, kStateBusy, kStateReady})},
    {StateControl::NamingButton, "zcAny(6)", StateMask({kStateIdle, kStateBusy, kStateReady})},
    {StateControl::Get, "cGo", StateMask({kStateIdle, kStateReady})},
    {StateControl::ApplyFilters, "zcAny(7)", StateMask({kStateIdle, kStateReady})},
    {StateControl::PadApply, "cApply(0)",
     StateMask({kStateIdle, kStateReady, kStateFilterApplies})},
    {StateControl::PadReset, "cApply(1)", StateMask({kStateIdle, kStateReady})},
    {StateControl::GeneratorApply, "cApply(0..1)",
     StateMask({kStateIdle, kStateReady, kStateGenerating})},
};

// Whether a control is enabled in a State (States outside 0..9 enable nothing).
bool ControlEnabled(StateControl control, int state);

// The filter pad's apply button reads "&Stop" while its filters run.
std::string_view PadApplyCaption(int state);

}  // namespace tv
