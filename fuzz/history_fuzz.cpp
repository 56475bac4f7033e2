// Fuzzes the history file reader: the entries are the file's lines, saving
// and loading again gives the same entries, and recording an entry leaves it
// once, at the top, with the others in their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/history.h"
#include "core/textfile.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    const std::string path = tv::fuzz::scratch() / "history.hst";
    tv::fuzz::writeScratch(path, text);

    tv::HistoryList list;
    FUZZ_CHECK(tv::History_Load(list, path) == !text.empty());
    FUZZ_CHECK(list.enabled());
    std::vector<std::string> lines;
    for (std::string_view l : tv::splitTextLines(text)) lines.emplace_back(l);
    FUZZ_CHECK(list.entries() == lines);

    FUZZ_CHECK(tv::History_Save(list, path));
    tv::HistoryList again;
    tv::History_Load(again, path);
    FUZZ_CHECK(again.entries() == list.entries());

    // Record the middle entry (or a new one for an empty file).
    const std::string entry = lines.empty() ? std::string("x") : lines[lines.size() / 2];
    std::vector<std::string> expected = lines;
    std::erase(expected, entry);
    expected.insert(expected.begin(), entry);
    tv::History_Add(list, entry);
    FUZZ_CHECK(list.entries() == expected);
    FUZZ_CHECK(list.text() == entry);
    return 0;
}
