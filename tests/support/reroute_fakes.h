// Recording stand-ins for what Re-Route drives: automation objects, the
// registry, window messages, the JSON-RPC transport, the host's program
// answers, and an owner (ReRouteEnv) with a list, a BASE, a page address, a
// download folder and a log. Every call is written down as one line of text,
// so a test states a target's whole conversation as a table.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reroute/jsonrpc.h"
#include "reroute/reroute.h"
#include "reroute/windows/automation.h"
#include "reroute/windows/registry.h"
#include "reroute/windows/windowmessages.h"
#include "support/scripted_host.h"

namespace tv::test {

using Calls = std::vector<std::string>;

inline std::string describeArgs(const std::vector<AutoValue>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += DescribeAutoValue(args[i]);
    }
    return out;
}

// Objects of the installed programmatic identifiers can be created; the
// others fail with 429, or with `otherError` when it is set. A call or a
// property named in `failing` fails with error 5.
class RecordingAutomation : public Automation {
  public:
    Calls calls;
    std::set<std::string> installed;
    std::optional<AutoError> otherError;
    std::set<std::string> failing;

    std::unique_ptr<AutomationObject> create(const std::string& progId, AutoError& error) override {
        calls.push_back("create " + progId);
        if (!installed.count(progId)) {
            error = otherError ? *otherError : AutoError{kAutoErrCannotCreate, "cannot create"};
            return nullptr;
        }
        return std::make_unique<Object>(*this, progId);
    }

  private:
    class Object : public AutomationObject {
      public:
        Object(RecordingAutomation& owner, std::string progId)
            : owner_(owner), progId_(std::move(progId)) {}
        ~Object() override { owner_.calls.push_back("release " + progId_); }
        AutoError setProperty(const std::string& name, const AutoValue& value) override {
            owner_.calls.push_back("set " + name + " = " + DescribeAutoValue(value));
            return owner_.failing.count(name) ? AutoError{5, "Invalid procedure call"}
                                              : AutoError{};
        }
        AutoError call(const std::string& method, const std::vector<AutoValue>& args) override {
            owner_.calls.push_back("call " + method + "(" + describeArgs(args) + ")");
            return owner_.failing.count(method) ? AutoError{5, "Invalid procedure call"}
                                                : AutoError{};
        }

      private:
        RecordingAutomation& owner_;
        std::string progId_;
    };
};

inline const char* rootName(RegRoot r) {
    return r == RegRoot::CurrentUser ? "HKCU" : "HKLM";
}

// Keys that exist, each with its default value's bytes (nullopt: unreadable).
class RecordingRegistry : public Registry {
  public:
    Calls calls;
    std::map<std::pair<RegRoot, std::string>, std::optional<std::string>> keys;

    RegKey openKey(RegRoot root, const std::string& subKey, unsigned access) override {
        calls.push_back(std::string("open ") + rootName(root) + "\\" + subKey +
                        (access == kKeyAllAccess ? " all-access" : " other-access"));
        auto it = keys.find({root, subKey});
        if (it == keys.end()) return 0;
        open_[++next_] = it->second;
        return next_;
    }
    std::optional<std::string> queryDefaultValue(RegKey key, std::size_t bufferSize) override {
        calls.push_back("query default " + std::to_string(bufferSize));
        auto it = open_.find(key);
        if (it == open_.end() || !it->second) return std::nullopt;
        return it->second->substr(0, bufferSize);
    }
    void closeKey(RegKey key) override {
        calls.push_back("close");
        open_.erase(key);
    }

  private:
    RegKey next_ = 0;
    std::map<RegKey, std::optional<std::string>> open_;
};

// Windows found by class (and title) once `appearAfter` searches were made.
class RecordingWindows : public WindowMessages {
  public:
    Calls calls;
    struct Window {
        std::string className;
        std::string title;
        WindowHandle handle;
        std::uint32_t pid;
        WindowHandle parent = 0;
    };
    std::vector<Window> windows;
    int appearAfter = 0;  // searches that fail before the windows exist
    std::intptr_t answer = 1;
    int searches = 0;

    WindowHandle findWindow(const std::string& className,
                            const std::optional<std::string>& title) override {
        calls.push_back("find " + className + " / " + (title ? *title : "(any)"));
        if (++searches <= appearAfter) return 0;
        for (const Window& w : windows)
            if (!w.parent && w.className == className && (!title || w.title == *title))
                return w.handle;
        return 0;
    }
    WindowHandle findChildWindow(WindowHandle parent, const std::string& className,
                                 const std::string& title) override {
        calls.push_back("find child of " + std::to_string(parent) + ": " + className + " / " +
                        title);
        for (const Window& w : windows)
            if (w.parent == parent && w.className == className && w.title == title) return w.handle;
        return 0;
    }
    std::uint32_t windowProcessId(WindowHandle window) override {
        calls.push_back("pid of " + std::to_string(window));
        for (const Window& w : windows)
            if (w.handle == window) return w.pid;
        return 0;
    }
    std::intptr_t sendCopyData(WindowHandle to, std::uintptr_t wParam,
                               const CopyData& data) override {
        std::string bytes;
        for (char c : data.lpData) bytes += c == '\0' ? std::string("\\0") : std::string(1, c);
        calls.push_back("WM_COPYDATA to " + std::to_string(to) + " wParam " +
                        std::to_string(wParam) + " data " + std::to_string(data.dwData) + " " +
                        std::to_string(data.cbData) + " " + bytes);
        return answer;
    }
};

// Answers JSON-RPC posts from a function; records every body.
class RecordingRpc : public RpcTransport {
  public:
    std::vector<std::pair<std::string, std::string>> posts;  // url, body
    std::vector<int> timeouts;
    std::function<RpcReply(const std::string& body)> answer;

    RpcReply post(const std::string& url, const std::string& body, int timeoutMs) override {
        posts.emplace_back(url, body);
        timeouts.push_back(timeoutMs);
        if (answer) return answer(body);
        return RpcReply{false, 0, {}, "Couldn't connect to server"};
    }
};

// The program answers of the Re-Route tests: starts succeed with a made-up
// process id and runs fail (exit status 1) unless a test scripts them; the
// host writes every call down and nothing is really started.
inline void pretendPrograms(ScriptedHost& host) {
    host.startAnswer = [](const ScriptedHost::Start&) { return 4242; };
    host.runAnswer = [](const ScriptedHost::Start&) { return 1; };
}

// The owner: rows, BASE, page address, download folder and the log (newest
// line first, as the log window keeps it).
class TestEnv : public ReRouteEnv {
  public:
    std::vector<std::string> rows;
    std::string baseText;
    std::string page;
    std::string folder = "/downloads/";
    std::vector<std::string> log;  // newest first
    int shows = 0;
    int closes = 0;
    int setups = 0;  // the preferences opened at their Re-Route page
    std::vector<std::pair<std::string, bool>> ended;  // reRouteEnded: line, ok
    WindowHandle handle = 0;

    std::size_t entryCount() const override { return rows.size(); }
    std::string entry(std::size_t i) const override { return rows[i]; }
    std::string base() const override { return baseText; }
    std::string pageAddress() const override { return page; }
    std::string downloadFolder() const override { return folder; }
    ListOrigin origin = ListOrigin::Local;
    ListOrigin listOrigin() const override { return origin; }
    void addMessage(const std::string& text, bool show) override {
        log.insert(log.begin(), text);
        if (show) ++shows;
    }
    void closeMainWindowWithoutAsking() override { ++closes; }
    void openReRouteSetup() override { ++setups; }
    void reRouteEnded(const std::string& line, bool ok) override { ended.emplace_back(line, ok); }
    WindowHandle mainWindowHandle() const override { return handle; }
};

}  // namespace tv::test
