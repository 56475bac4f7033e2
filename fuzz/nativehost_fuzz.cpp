// Fuzzes tvie-host's framing and its reader of the extension's message.
// The input is cut into chunks (their sizes taken from the input itself)
// and fed to a FrameReader with a small cap: the messages it hands out are
// the same as when the whole input is fed at once, and the same as a plain
// model of the framing cuts out. Every message then goes through the reader
// and the host's answer, which is always JSON under the browsers' limit;
// the cookies it takes from a message are single lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "component/nativehost.h"
#include "fuzz_support.h"

namespace {

constexpr uint32_t kCap = 4096;

struct NoDesktop : tv::TvieDesktop {
    int shellOpen(const std::string&, const std::string&) override { return 42; }
    int shellOpenWithCookies(const std::string&, const std::string&, const std::string&) override {
        return 42;
    }
    void messageBox(const std::string&, const std::string&) override {}
    void showInfo(const std::string&, const std::string&, const std::string&) override {}
};

// The framing written out plainly: messages until a length above the cap or
// the end of the bytes.
std::vector<std::string> model(const std::string& in, bool& tooLong) {
    std::vector<std::string> out;
    tooLong = false;
    size_t pos = 0;
    while (in.size() - pos >= 4) {
        uint32_t n;
        std::memcpy(&n, in.data() + pos, 4);
        if (n > kCap) {
            tooLong = true;
            break;
        }
        if (in.size() - pos - 4 < n) break;
        out.push_back(in.substr(pos + 4, n));
        pos += 4 + n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned chunk = data[0] % 17 + 1;
    const std::string in(tv::fuzz::asText(data + 1, size - 1));

    bool modelTooLong = false;
    const std::vector<std::string> expected = model(in, modelTooLong);

    tv::FrameReader reader(kCap);
    std::vector<std::string> got;
    tv::FrameReader::Status status = tv::FrameReader::Status::NeedMore;
    std::string m;
    for (size_t pos = 0; pos < in.size() && status != tv::FrameReader::Status::TooLong;) {
        const size_t n = std::min<size_t>(chunk, in.size() - pos);
        reader.feed(in.data() + pos, n);
        pos += n;
        while ((status = reader.next(m)) == tv::FrameReader::Status::Message) got.push_back(m);
    }
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK((status == tv::FrameReader::Status::TooLong) == modelTooLong);

    // The selection entry writes its hand-off file into a scratch folder
    // (scripts/fuzz.sh points TMPDIR at the run's own), emptied after each.
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / "nativehost-fuzz";
        std::filesystem::create_directories(f);
        return f;
    }();
    static const std::string self = tv::TvieFileAddress((folder / "tvie-host").string());
    NoDesktop desktop;
    for (const std::string& message : got) {
        try {
            tv::HandOffMessage h = tv::ParseHandOffMessage(message);
            FUZZ_CHECK(!h.elementHtml || h.elementError.size() <= message.size());
            // A cookie line is one line whose only control character is the tab.
            for (const std::string& line : h.cookieLines)
                for (unsigned char c : line) FUZZ_CHECK(c == '\t' || (c >= 0x20 && c != 0x7F));
        } catch (const tv::TvieError&) {
        }
        const std::string reply = tv::HandleHostMessage(message, desktop, self);
        std::filesystem::remove_all(folder / "tarvik.l00");
        std::filesystem::remove_all(folder / "tarvik.c00");
        FUZZ_CHECK(reply.size() <= tv::kMaxHostReply);
        const nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
        FUZZ_CHECK(j.is_object() && j.contains("ok") && j["ok"].is_boolean());
        FUZZ_CHECK(j["ok"] == true || j["error"].is_string());
        FUZZ_CHECK(tv::EncodeFrame(reply).size() == reply.size() + 4);
    }
    return 0;
}
