// Fuzzes the text-line rules and the whole-file reader: the lines tile the
// text with a CR LF, a LF or a lone CR after each (the last may have none), the reader
// gives each line followed by CR LF and yields once per line, and what it
// gives reads back as itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/textfile.h"
#include "fuzz_support.h"

namespace {

class CountingHost : public tv::HeadlessHost {
  public:
    void yield() override { ++yields; }
    std::size_t yields = 0;
};

void checkTiling(std::string_view text, const std::vector<std::string_view>& lines) {
    FUZZ_CHECK(text.empty() == lines.empty());
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        FUZZ_CHECK(line.data() == text.data() + at);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        at += line.size();
        if (at == text.size()) {
            FUZZ_CHECK(i + 1 == lines.size());  // a last line without a line end
            break;
        }
        FUZZ_CHECK(text[at] == '\r' || text[at] == '\n');
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++at;
    }
    FUZZ_CHECK(at == text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    const std::vector<std::string_view> lines = tv::splitTextLines(text);
    checkTiling(text, lines);

    std::vector<std::string_view> visited;
    tv::forEachTextLine(text, [&visited](std::string_view l) { visited.push_back(l); });
    FUZZ_CHECK(visited == lines);

    const std::string path = tv::fuzz::scratch() / "text.txt";
    FUZZ_CHECK(tv::writeFileAtomic(path, text));
    const std::optional<std::string> bytes = tv::readFileBytes(path);
    FUZZ_CHECK(bytes && *bytes == text);

    CountingHost host;
    const std::optional<std::string> read = tv::File_ReadText(path, &host);
    FUZZ_CHECK(read.has_value());
    std::string expected;
    for (std::string_view l : lines) {
        expected += l;
        expected += "\r\n";
    }
    FUZZ_CHECK(*read == expected);
    FUZZ_CHECK(host.yields == lines.size());

    FUZZ_CHECK(tv::writeFileAtomic(path, *read));
    FUZZ_CHECK(tv::File_ReadText(path, nullptr) == read);
    return 0;
}
