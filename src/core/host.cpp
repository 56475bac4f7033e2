// Default answers for message boxes that no user sees, the plain wait, and
// the headless host's program starts.
#include "core/host.h"

#include <thread>

#include "core/program.h"

namespace tv {

// Supplies the waiting, answering and program starting of a host without a desktop: idle sleeps
// the full time, message boxes resolve through one table, and starts are forwarded to the
// functions of core/program.h.
void Host::idle(int maxMs) {
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
}

MsgResult defaultAnswer(const MsgBox& box) {
    // Rows follow the order of MsgButtons, so both must change together; shorter button sets
    // repeat their last button.
    static constexpr MsgResult kAnswers[][3] = {
        {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok},
        {MsgResult::Ok, MsgResult::Cancel, MsgResult::Cancel},
        {MsgResult::Yes, MsgResult::No, MsgResult::No},
        {MsgResult::Yes, MsgResult::No, MsgResult::Cancel},
        {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore},
        {MsgResult::Retry, MsgResult::Cancel, MsgResult::Cancel},
    };
    // An index outside 0 to 2 means the first button: for YesNo, 2 gives No but 3 gives Yes.
    int i = box.defaultButton < 0 || box.defaultButton > 2 ? 0 : box.defaultButton;
    return kAnswers[static_cast<int>(box.buttons)][i];
}

MsgResult HeadlessHost::message(const MsgBox& box) {
    return defaultAnswer(box);
}

int HeadlessHost::startProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& stdinText) {
    return StartDetachedProgram(program, args, stdinText);
}

int HeadlessHost::runProgram(const std::string& program, const std::vector<std::string>& args,
                             int maxMs) {
    // Passing this lets the wait loop call yield on this host between polls.
    return RunProgramWait(program, args, maxMs, this);
}

}  // namespace tv
