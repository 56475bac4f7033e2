// Fuzzes the settings reader with arbitrary file contents, then the writer:
// the written file is SettingsText of the record, with the lines of a
// default one and none more, and reading it back gives the same record,
// except that the two keys written as absolute values come back without
// their sign (where the value has an absolute value) and texts without their
// control characters (and so without the spaces these left at the end). As
// the settings file of two instances, a write is the whole record of the
// instance that changed a key, and the other's change moves its key alone.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "fuzz_support.h"

namespace {

// What the two keys written as absolute values read back as; -2147483648,
// which has no absolute value in 32 bits, is written and read as it is.
int absolute(int v) {
    return v < 0 && v != std::numeric_limits<int>::min() ? -v : v;
}

// A text as it reads back: the writer drops control characters, the reader
// trims the line.
std::string oneLine(const std::string& v) {
    std::string t = tv::withoutControlChars(v);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = tv::fuzz::scratch() / "in.ini";
    const std::string out = tv::fuzz::scratch() / "out.ini";
    tv::fuzz::writeScratch(in, tv::fuzz::asText(data, size));

    tv::SettingsStore store;
    store.lookupReRouteRow = [](const std::string& id) { return id == "known" ? 3 : -1; };
    store.Settings_Read(in);
    if (size == 0) FUZZ_CHECK(store.values == tv::Settings{});
    const tv::Settings& read = store.values;

    FUZZ_CHECK(store.Settings_Write(out));
    const std::optional<std::string> written = tv::readFileBytes(out);
    FUZZ_CHECK(written && *written == tv::SettingsText(read));
    FUZZ_CHECK(tv::splitTextLines(*written).size() ==
               tv::splitTextLines(tv::SettingsText(tv::Settings{})).size());

    tv::SettingsStore again;
    again.lookupReRouteRow = store.lookupReRouteRow;
    // Start from something else than the defaults, so that a key the reader
    // skips shows.
    again.values.savedir = "?";
    again.values.nettimeout = 1;
    again.values.confirmclose = false;
    again.Settings_Read(out);

    tv::Settings expected = read;
    expected.Auto_Leech = absolute(expected.Auto_Leech);
    expected.Auto_Close = absolute(expected.Auto_Close);
    using S = tv::Settings;
    for (std::string S::*m :
         {&S::savedir, &S::savedirs, &S::user_agent, &S::netProxy, &S::netsizemimetype,
          &S::ReRouteDefaultId, &S::ReRoute_Aria2Rpc, &S::ReRoute_Aria2Secret, &S::Refiner_PSsuffix,
          &S::Refiner_PSprefix, &S::Refiner_FRfind, &S::Refiner_FRreplace, &S::Refiner_OWtext,
          &S::Refiner_FTentries, &S::Scanner_TextTypes, &S::webserver, &S::weburlver,
          &S::webhomepage})
        expected.*m = oneLine(expected.*m);
    // The row is looked up only when the identifier is read, which the
    // written file always does.
    expected.ReRouteDefaultRow = expected.ReRouteDefaultId == "known" ? 3 : -1;
    FUZZ_CHECK(again.values == expected);
    FUZZ_CHECK(tv::SettingsText(again.values) == tv::SettingsText(expected));

    // Two instances over the same file as their settings file: the first
    // writes what a whole write of its record would, the second's change
    // lands over that and nothing else moves (its stale scanimg stays out).
    const std::string folder = tv::fuzz::scratch() / "two/";
    std::filesystem::create_directories(folder);
    tv::fuzz::writeScratch(folder + "tarvik.ini", tv::fuzz::asText(data, size));
    tv::SettingsStore first, second;
    first.Settings_Defaults(folder, "tarvik");
    second.Settings_Defaults(folder, "tarvik");
    first.values.scanimg = !first.values.scanimg;
    FUZZ_CHECK(first.Settings_Write());
    FUZZ_CHECK(tv::readFileBytes(folder + "tarvik.ini") == tv::SettingsText(first.values));
    tv::SettingsStore between;
    between.Settings_Defaults(folder, "tarvik");
    second.values.nettimeout = second.values.nettimeout == 7 ? 8 : 7;
    FUZZ_CHECK(second.Settings_Write());
    tv::SettingsStore after;
    after.Settings_Defaults(folder, "tarvik");
    tv::Settings moved = between.values;
    moved.nettimeout = second.values.nettimeout;
    FUZZ_CHECK(after.values == moved);
    return 0;
}
