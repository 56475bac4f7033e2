// Fuzzes TvUrl's parser and composer and the address helpers built on it:
// any text parses, every property reads back, what is read back parses to
// the same parts except in three cases the parse defines, and repeated
// rounds always come to rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "url/tarvik_url.h"
#include "url/tvurl.h"

namespace {

using tv::TvUrl;

bool endsWithSlash(const std::string& s) {
    return !s.empty() && s.back() == '/';
}

std::string readAll(const TvUrl& u) {
    // Every property, so each composer runs on whatever the parser stored.
    return u.url() + u.SchemeSpecificPart() + u.Authority() + u.Userinfo() + u.Path() + u.Base() +
           u.Scheme + u.Query + u.Fragment + u.Extra + u.Host + u.Port + u.Folder + u.File +
           u.Username + u.Password;
}

bool sameParts(const TvUrl& a, const TvUrl& b) {
    return a.Scheme == b.Scheme && a.Query == b.Query && a.Fragment == b.Fragment &&
           a.Extra == b.Extra && a.Host == b.Host && a.Port == b.Port && a.Folder == b.Folder &&
           a.File == b.File && a.Username == b.Username && a.Password == b.Password;
}

// Whether reading the address back and parsing it again gives the same
// parts. Three cases, all as the parse defines them, do not:
// - an authority that composes to nothing ("@", ":") before a path that
//   begins with "/" reads back as "//", which the next parse takes as Extra;
// - a query part that held only a fragment ("p#a?#x") leaves its "#" in the
//   path but drops the "?", so the next parse cuts the path at the "#";
// - an empty user information is not written, so with an "@" left in the
//   host or port the next parse takes what stands before it as user
//   information ("//@@x" has host "@x", which reads back as user "" and
//   host "x").
bool settlesInOneRound(const TvUrl& u) {
    const bool gainsExtra =
        u.Extra.empty() && u.Authority().empty() && !u.Folder.empty() && u.Folder.front() == '/';
    const bool losesFragment = u.Query.empty() && u.Path().find('#') != std::string::npos;
    const bool shiftsAt = u.Userinfo().empty() && u.Authority().find('@') != std::string::npos;
    return !gainsExtra && !losesFragment && !shiftsAt;
}

// Every round either is the last or removes an "@", a ":", a fragment, or
// adds the one "/" after a new "//"; so the rounds end.
template <typename Compose>
void checkReachesFixedPoint(std::string text, Compose compose) {
    for (std::size_t rounds = text.size() + 3;; --rounds) {
        FUZZ_CHECK(rounds > 0);
        std::string next = compose(text);
        if (next == text) return;
        text = std::move(next);
    }
}

void checkUrl(std::string_view t) {
    TvUrl u(t);
    (void)readAll(u);
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos) {
        FUZZ_CHECK(sameParts(u, TvUrl()));
        FUZZ_CHECK(u.url() == ":/");
    } else {
        FUZZ_CHECK(u.Scheme == t.substr(0, colon));
        FUZZ_CHECK((u.Extra == "//") == (t.substr(colon + 1, 2) == "//"));
    }
    FUZZ_CHECK(u.Extra.empty() || u.Extra == "//");
    FUZZ_CHECK(u.Fragment.empty());
    FUZZ_CHECK(u.Folder.empty() || endsWithSlash(u.Folder));
    FUZZ_CHECK(u.url().compare(0, u.Scheme.size() + 1, u.Scheme + ":") == 0);

    const std::string first = u.url();
    const TvUrl again(first);
    const bool settles = settlesInOneRound(u);
    if (settles) {
        FUZZ_CHECK(sameParts(again, u));
        FUZZ_CHECK(again.url() == first);
    }
    checkReachesFixedPoint(first, [](const std::string& s) { return TvUrl(s).url(); });

    // The BASE of a BASE is that BASE, unless the parse shifts parts as above,
    // or a "#" stands in the folder: with the query gone, the next parse cuts
    // the folder there ("h/a#b/c?q" has the BASE "h/a#b/", whose BASE is "h/").
    const std::string base = u.Base();
    FUZZ_CHECK(endsWithSlash(base));
    if (settles && u.Folder.find('#') == std::string::npos) FUZZ_CHECK(TvUrl(base).Base() == base);
    if (!t.empty()) FUZZ_CHECK(tv::UrlBase(t) == base);
    checkReachesFixedPoint(base, [](const std::string& s) { return tv::UrlBase(s); });
}

void checkCompoundSetters(std::string_view t) {
    TvUrl p;
    p.set_Path(t);
    FUZZ_CHECK(p.Path() == t);

    TvUrl f;
    f.set_Folder(t);
    FUZZ_CHECK(f.Folder == t || (f.Folder == std::string(t) + "/" && !t.empty()));

    TvUrl ui;
    ui.set_Userinfo(t);
    FUZZ_CHECK(ui.Userinfo() == t || ui.Userinfo() + ":" == t);

    TvUrl a;
    a.set_Authority(t);
    const std::string authority = a.Authority();
    TvUrl a2;
    a2.set_Authority(authority);
    if (!a.Userinfo().empty() || authority.find('@') == std::string::npos)
        FUZZ_CHECK(a2.Authority() == authority);
    checkReachesFixedPoint(authority, [](const std::string& s) {
        TvUrl x;
        x.set_Authority(s);
        return x.Authority();
    });

    TvUrl s;
    s.set_SchemeSpecificPart(t);
    (void)readAll(s);
    const std::string ssp = s.SchemeSpecificPart();
    if (settlesInOneRound(s)) {
        TvUrl s2;
        s2.set_SchemeSpecificPart(ssp);
        FUZZ_CHECK(sameParts(s2, s));
    }
    checkReachesFixedPoint(ssp, [](const std::string& x) {
        TvUrl y;
        y.set_SchemeSpecificPart(x);
        return y.SchemeSpecificPart();
    });
}

void checkHelpers(std::string_view t) {
    const std::string prefix = tv::UrlSchemePrefix(t);
    FUZZ_CHECK(tv::IsValidUrl(t) == !prefix.empty());

    std::string pre, user, host, port, path;
    const bool split = tv::UrlSplit(t, pre, user, host, port, path);
    FUZZ_CHECK(split == !prefix.empty());
    if (split) {
        FUZZ_CHECK(pre == prefix);
        FUZZ_CHECK(path.empty() || path.front() == '/');
        FUZZ_CHECK(host.find_first_of("/:") == std::string::npos);
        FUZZ_CHECK(tv::UrlServer(t).compare(0, prefix.size(), prefix) == 0);
    } else {
        FUZZ_CHECK(tv::UrlServer(t).empty());
    }

    if (tv::IsFileUrl(t)) (void)tv::FileUrlToPath(t);
    FUZZ_CHECK(tv::StripFragment(t).size() <= t.size());
    FUZZ_CHECK(tv::DecodeAmpEntity(t).size() <= t.size());
    std::string folder, file;
    FUZZ_CHECK(tv::SplitLastSlash(t, folder, file));
    FUZZ_CHECK(file.find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = tv::fuzz::asText(data, size);
    checkUrl(t);
    checkCompoundSetters(t);
    checkHelpers(t);
    return 0;
}
