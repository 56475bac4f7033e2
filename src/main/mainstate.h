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

constexpr std::uint16_t StateMask(std::initializer_list<int> states) {
    std::uint16_t m = 0;
    for (int s : states) m = static_cast<std::uint16_t>(m | (1u << s));
    return m;
}

inline constexpr StateRule kStateTable[] = {
    {StateControl::StartDownload, "zcAny(2)", StateMask({0, 2, 5})},
    {StateControl::PauseDownload, "zcAny(3)", StateMask({3})},
    {StateControl::StopDownload, "zcAny(4)", StateMask({3, 4, 5})},
    {StateControl::FolderBox, "dirText", StateMask({0, 2, 8, 9})},
    {StateControl::FolderSelect, "dirSelect", StateMask({0, 2, 8, 9})},
    {StateControl::BuildBase, "zcAny(0)", StateMask({0, 1, 2})},
    {StateControl::FolderButton, "zcAny(5)", StateMask({0, 1, 2})},
    {StateControl::NamingButton, "zcAny(6)", StateMask({0, 1, 2})},
    {StateControl::Get, "cGo", StateMask({0, 2})},
    {StateControl::ApplyFilters, "zcAny(7)", StateMask({0, 2})},
    {StateControl::PadApply, "cApply(0)", StateMask({0, 2, 8})},
    {StateControl::PadReset, "cApply(1)", StateMask({0, 2})},
    {StateControl::GeneratorApply, "cApply(0..1)", StateMask({0, 2, 9})},
};

// Whether a control is enabled in a State (States outside 0..9 enable nothing).
bool ControlEnabled(StateControl control, int state);

// The filter pad's apply button reads "&Stop" while its filters run.
std::string_view PadApplyCaption(int state);

}  // namespace tv
