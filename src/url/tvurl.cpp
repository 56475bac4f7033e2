// TvUrl's parser splits at the first ":", an optional "//", the first "/",
// the first "?", the first "@" and the first ":" of the authority; composing
// always writes the "/" after the authority.
#include "url/tvurl.h"

#include "url/tarvik_url.h"

namespace tv {

// Takes an address apart into plain strings and joins them again. Each compound setter cuts its
// text at its separators and hands the pieces down: set_url to set_SchemeSpecificPart, that to
// set_Authority and set_Path, and these to set_Userinfo and set_Folder. The getters compose along
// the same nesting. No composed address is stored, so a changed component shows in the next url().
std::string TvUrl::url() const {
    return Scheme + ":" + SchemeSpecificPart();
}

void TvUrl::set_url(std::string_view t) {
    std::size_t colon = t.find(':');
    // Text without a ":" leaves every component as it was; on a new object they all stay empty.
    if (colon == std::string_view::npos) return;
    Scheme = std::string(t.substr(0, colon));
    set_SchemeSpecificPart(t.substr(colon + 1));
}

std::string TvUrl::SchemeSpecificPart() const {
    std::string s = Extra + Authority() + "/" + Path();
    if (!Query.empty()) s += "?" + Query;
    if (!Fragment.empty()) s += "#" + Fragment;
    return s;
}

SchemeSpecificParts SplitSchemeSpecificPart(std::string_view s) {
    SchemeSpecificParts p;
    if (s.substr(0, 2) == "//") {
        p.extra = s.substr(0, 2);
        s.remove_prefix(2);
    }
    const std::size_t slash = s.find('/');
    p.authority = s.substr(0, slash);
    if (slash == std::string_view::npos) return p;
    const std::string_view r = s.substr(slash + 1);
    p.path = r;
    if (const std::size_t q = r.find('?'); q != std::string_view::npos) {
        p.path = r.substr(0, q);
        p.query = r.substr(q + 1);
    }
    // The fragment is looked for only in the query when there is one.
    std::string_view& cut = p.query.empty() ? p.path : p.query;
    if (const std::size_t hash = cut.find('#'); hash != std::string_view::npos)
        cut = cut.substr(0, hash);
    return p;
}

void TvUrl::set_SchemeSpecificPart(std::string_view s) {
    const SchemeSpecificParts p = SplitSchemeSpecificPart(s);
    Extra = std::string(p.extra);
    set_Authority(p.authority);
    set_Path(p.path);
    Query = std::string(p.query);
    Fragment.clear();
}

std::string TvUrl::Authority() const {
    std::string a;
    std::string u = Userinfo();
    if (!u.empty()) a = u + "@";
    a += Host;
    if (!Port.empty()) a += ":" + Port;
    return a;
}

void TvUrl::set_Authority(std::string_view a) {
    std::string_view rest = a;
    std::size_t at = a.find('@');
    if (at != std::string_view::npos) {
        set_Userinfo(a.substr(0, at));
        rest = a.substr(at + 1);
    } else {
        set_Userinfo("");
    }
    // Without a ":" the port comes back empty and so replaces one left by an earlier address.
    const HostPort hp = SplitHostPort(rest);
    Host = std::string(hp.host);
    Port = std::string(hp.port);
}

std::string TvUrl::Userinfo() const {
    std::string u = Username;
    if (!Password.empty()) u += ":" + Password;
    return u;
}

void TvUrl::set_Userinfo(std::string_view u) {
    std::size_t colon = u.find(':');
    if (colon != std::string_view::npos) {
        Username = std::string(u.substr(0, colon));
        Password = std::string(u.substr(colon + 1));
    } else {
        Username = std::string(u);
        Password.clear();
    }
}

std::string TvUrl::Path() const {
    return Folder + File;
}

void TvUrl::set_Path(std::string_view p) {
    std::size_t slash = p.rfind('/');
    if (slash != std::string_view::npos) {
        // The folder keeps its "/", so that Path() can simply join the two: "a/b/c.zip" is "a/b/"
        // and "c.zip".
        set_Folder(p.substr(0, slash + 1));
        File = std::string(p.substr(slash + 1));
    } else {
        File = std::string(p);  // Folder stays as it was
    }
}

void TvUrl::set_Folder(std::string_view f) {
    Folder = std::string(f);
    // An empty folder stays empty; a "/" here would double the one after the authority.
    if (!Folder.empty() && Folder.back() != '/') Folder += '/';
}

std::string TvUrl::Base() const {
    TvUrl copy;
    copy.set_url(url());
    copy.File.clear();
    copy.Query.clear();
    return copy.url();
}

}  // namespace tv
