// Fuzzes tarvik-grab's option reader: the input is an argument vector, one
// argument a line. Whatever it holds, the reader answers an error or a set of
// options that every rule between options allows, its values in range, and
// --help reads as nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "download/overwrite.h"
#include "fuzz_support.h"
#include "grab/options.h"

namespace {

// Each line is an argument; a last '\n' adds no empty one.
std::vector<std::string> arguments(std::string_view text) {
    std::vector<std::string> args;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        args.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return args;
}

bool isArgument(const std::vector<std::string>& args, const std::string& a) {
    for (const std::string& b : args)
        if (a == b) return true;
    return false;
}

// The rules again, written from the options' side, so a rule row that reads
// its names wrong shows here.
void checkAllowed(const tv::grab::Options& o, const std::vector<std::string>& args) {
    FUZZ_CHECK(!o.input.empty() || o.importMap);
    FUZZ_CHECK(o.inputs.empty() ? o.input.empty() : o.input == o.inputs.front());
    std::size_t standardInputs = 0;
    for (const std::string& in : o.inputs) {
        FUZZ_CHECK(!in.empty() && isArgument(args, in));
        FUZZ_CHECK(in == "-" || in[0] != '-');
        standardInputs += in == "-";
    }
    FUZZ_CHECK(standardInputs <= 1);
    // Several INPUTs are only scanned and printed, each page with its own record.
    if (o.inputs.size() > 1) {
        FUZZ_CHECK(!(o.crawl || o.list || o.filterPad || o.downloadFolder || o.rerouteId ||
                     o.saveList || o.exportHtml || o.importMap));
        FUZZ_CHECK(!o.newOnly || (o.base.empty() && standardInputs == 0));
    }
    FUZZ_CHECK(!(o.importMap && (!o.input.empty() || o.list)));
    FUZZ_CHECK(int(bool(o.saveList)) + bool(o.exportHtml) + bool(o.downloadFolder) +
                   bool(o.rerouteId) <=
               1);
    FUZZ_CHECK(o.exportHtml || !(o.title || o.headline || o.newWindow || o.description));
    FUZZ_CHECK(o.filterPad || !o.explain);
    FUZZ_CHECK(o.downloadFolder || !(o.naming || o.exists || o.dryRun));
    FUZZ_CHECK(o.crawl || !(o.scanFilter || o.levelMode || o.depth));
    FUZZ_CHECK(!o.crawl || !(o.list || o.filterPad || o.downloadFolder || o.rerouteId || o.full ||
                             o.acceptNonHtml || !o.base.empty()));
    FUZZ_CHECK(!o.newOnly || !(o.crawl || o.list || o.importMap));
    FUZZ_CHECK(!o.newOnly || o.input != "-" || !o.base.empty());
    FUZZ_CHECK(o.modes >= 0 && o.modes <= 15);
    FUZZ_CHECK(!o.naming || (*o.naming >= 0 && *o.naming <= 3));
    FUZZ_CHECK(!o.exists || *o.exists == tv::kExistsOverwrite || *o.exists == tv::kExistsSkip ||
               *o.exists == tv::kExistsOverwriteSmaller || *o.exists == tv::kExistsKeepBoth);
    FUZZ_CHECK(!o.levelMode || (*o.levelMode >= 0 && *o.levelMode <= 2));
    FUZZ_CHECK(!o.depth || *o.depth >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = arguments(tv::fuzz::asText(data, size));
    const tv::grab::ParsedOptions r = tv::grab::parseOptions(args);
    // One line, as it is printed after "tarvik-grab: ".
    FUZZ_CHECK(r.error.find('\n') == std::string::npos);
    if (!r.error.empty()) return 0;
    if (r.options.help) {
        FUZZ_CHECK(isArgument(args, "--help") || isArgument(args, "-h"));
        return 0;
    }
    checkAllowed(r.options, args);
    return 0;
}
