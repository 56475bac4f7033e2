// The scripted host with file dialogs that answer from a script and record
// what they were asked, for tests of the commands that choose a file.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_host.h"

namespace tv::test {

class DialogHost : public ScriptedHost {
  public:
    struct Asked {
        bool save = false;
        FileDialogRequest request;
    };
    std::vector<Asked> dialogs;                    // every file dialog shown
    std::deque<std::optional<std::string>> files;  // next file dialog's answer; empty: Cancel

    std::optional<std::string> openFileDialog(const FileDialogRequest& req) override {
        return answer(false, req);
    }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& req) override {
        return answer(true, req);
    }

  private:
    std::optional<std::string> answer(bool save, const FileDialogRequest& req) {
        dialogs.push_back({save, req});
        if (files.empty()) return std::nullopt;
        std::optional<std::string> r = files.front();
        files.pop_front();
        return r;
    }
};

}  // namespace tv::test
