// Fuzzes the version check's reply parser and the comparison. A valid reply
// holds both markers and its free text is a piece of the reply; its values
// hold no control character. Parsing it against the reply's own place gives
// a verdict whose text ends in the free text after two empty lines, against
// another place a move to the reply's place, unless the reply is not trusted
// (plain http): then a verdict that changes no setting. Whatever it holds,
// the settings file written after a verdict has the lines of a default one,
// none more. A version compares equal to its own text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "core/strutil.h"
#include "core/textfile.h"
#include "fuzz_support.h"
#include "tools/versioncheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(tv::fuzz::asText(data, size));
    const tv::ProgramVersion running{2, 1, 9};

    const tv::VersionReply r = tv::ParseVersionReply(text);
    tv::VersionVerdict v = tv::VersionCompare(r.version, running);
    FUZZ_CHECK(static_cast<int>(v) >= 0 && static_cast<int>(v) <= 3);
    FUZZ_CHECK(tv::VersionCompare(running.text(), running) == tv::VersionVerdict::UpToDate);
    if (!r.valid) {
        tv::SettingsStore store;
        std::string verTxt = "kept";
        FUZZ_CHECK(tv::DoXtraCheckVer_Parse(text, store, running, verTxt) ==
                   tv::VersionParse::Invalid);
        FUZZ_CHECK(verTxt == "kept");
        return 0;
    }
    FUZZ_CHECK(text.find("%versionstrings%\r\n") != std::string::npos);
    FUZZ_CHECK(text.find("%eof%") != std::string::npos);
    FUZZ_CHECK(text.find(r.freeText) != std::string::npos);
    for (const std::string* v : {&r.version, &r.webserver, &r.weburlver, &r.webhomepage})
        FUZZ_CHECK(!tv::hasControlChars(*v));

    tv::SettingsStore store;
    store.Settings_Defaults(tv::fuzz::scratch() / "", "tarvik");
    store.values.webserver = r.webserver + "x";
    std::string verTxt;
    const tv::Settings before = store.values;
    FUZZ_CHECK(tv::DoXtraCheckVer_Parse(text, store, running, verTxt, false) ==
               tv::VersionParse::Verdict);
    FUZZ_CHECK(store.values == before);
    FUZZ_CHECK(tv::DoXtraCheckVer_Parse(text, store, running, verTxt) == tv::VersionParse::Moved);
    FUZZ_CHECK(store.values.webserver == r.webserver && store.values.weburlver == r.weburlver);
    FUZZ_CHECK(tv::DoXtraCheckVer_Parse(text, store, running, verTxt) == tv::VersionParse::Verdict);
    FUZZ_CHECK(store.values.webhomepage == r.webhomepage);
    const std::optional<std::string> written = tv::readFileBytes(store.settingsFile());
    FUZZ_CHECK(written && tv::splitTextLines(*written).size() ==
                              tv::splitTextLines(tv::SettingsText(tv::Settings{})).size());
    const std::string tail = "\r\n\r\n" + r.freeText;
    FUZZ_CHECK(verTxt.size() >= tail.size() &&
               verTxt.compare(verTxt.size() - tail.size(), tail.size(), tail) == 0);
    return 0;
}
