// TvUrl: splits an address into its components and composes it again. No
// escaping, no case folding, no validation (that is IsValidUrl's job).
#pragma once

#include <string>
#include <string_view>

namespace tv {

class TvUrl {
  public:
    TvUrl() = default;
    explicit TvUrl(std::string_view address) { set_url(address); }

    // Compound properties (read composes, write parses).
    std::string url() const;
    void set_url(std::string_view t);
    std::string SchemeSpecificPart() const;
    void set_SchemeSpecificPart(std::string_view s);
    std::string Authority() const;
    void set_Authority(std::string_view a);
    std::string Userinfo() const;
    void set_Userinfo(std::string_view u);
    std::string Path() const;
    void set_Path(std::string_view p);
    std::string Base() const;  // read only

    // Stored components.
    std::string Scheme, Query, Fragment, Extra, Host, Port, Folder, File, Username, Password;
    void set_Folder(std::string_view f);  // appends "/" to a non-empty folder without one
};

// What set_SchemeSpecificPart takes the text after the scheme's ":" apart
// into, as views of it: "//" or "", the authority, the path after the "/"
// that ends the authority, and the query; the fragment is cut from the query,
// or from the path when there is no query. No "/" after the authority leaves
// the path and the query empty.
struct SchemeSpecificParts {
    std::string_view extra, authority, path, query;
};
SchemeSpecificParts SplitSchemeSpecificPart(std::string_view s);

}  // namespace tv
