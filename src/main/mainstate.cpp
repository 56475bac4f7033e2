// Lookup in the State table.
#include "main/mainstate.h"

namespace tv {

// Finds a control's rule and tests the State's bit: {0, 2, 5} gives mask 37, and 37 >> 2 is 9,
// odd, so State 2 enables it.
bool ControlEnabled(StateControl control, int state) {
    if (state < 0 || state > 9) return false;
    for (const StateRule& rule : kStateTable) {
        if (rule.control == control) return (rule.states >> state) & 1u;
    }
    return false;
}

std::string_view PadApplyCaption(int state) {
    return state == kStateFilterApplies ? "&Stop" : "&Apply";
}

}  // namespace tv
