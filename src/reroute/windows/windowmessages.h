// The window-message protocol of the one target that takes addresses that
// way: finding its windows by class and title, the process behind a window,
// and a WM_COPYDATA message. This system has none of its windows
// (NoWindowMessages); the tests put a recording one in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tv {

using WindowHandle = std::uintptr_t;  // 0: no window

// The copy-data record of a WM_COPYDATA message.
struct CopyData {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    std::string lpData;  // exactly cbData bytes
};

class WindowMessages {
  public:
    virtual ~WindowMessages() = default;
    // A top-level window of the class with that title (nullopt: any title).
    virtual WindowHandle findWindow(const std::string& className,
                                    const std::optional<std::string>& title) = 0;
    // A child window of `parent` with the class and the title.
    virtual WindowHandle findChildWindow(WindowHandle parent, const std::string& className,
                                         const std::string& title) = 0;
    virtual std::uint32_t windowProcessId(WindowHandle window) = 0;
    // Sends WM_COPYDATA with wParam and the record; the receiver's answer.
    virtual std::intptr_t sendCopyData(WindowHandle to, std::uintptr_t wParam,
                                       const CopyData& data) = 0;
};

class NoWindowMessages : public WindowMessages {
  public:
    WindowHandle findWindow(const std::string&, const std::optional<std::string>&) override {
        return 0;
    }
    WindowHandle findChildWindow(WindowHandle, const std::string&, const std::string&) override {
        return 0;
    }
    std::uint32_t windowProcessId(WindowHandle) override { return 0; }
    std::intptr_t sendCopyData(WindowHandle, std::uintptr_t, const CopyData&) override { return 0; }
};

}  // namespace tv
