// The tag scanner of the pad file (tarvik_XmlParser): the next start tag, the
// attributes of one tag, and where an element ends; and the escapes of the
// pad file's texts. The format only looks like XML: a double quote is escaped
// as "&quote;", end tags are found by text search, and nothing is validated.
// Positions are 0-based offsets into the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

struct XmlTag {
    std::size_t start = 0;  // the "<"
    std::string name;
    bool selfClosing = false;  // the character before the closing ">" is "/"
    std::size_t after = 0;     // just after the closing ">"
};

// The next start tag at or after `from`: a "<" not followed by ">", a blank,
// "/" or "&". Nothing when the "<" is the text's last character, when its name
// is empty or runs to the text's last character, or when no ">" follows.
std::optional<XmlTag> XmlNextTag(std::string_view text, std::size_t from);

// The attributes of `tag` in order: names in lower case, values as written
// (not unescaped); an attribute without "=" has an empty value. The tag's own
// name comes first, valueless, as the scan reads it.
using XmlAttributeList = std::vector<std::pair<std::string, std::string>>;
XmlAttributeList XmlAttributes(std::string_view text, const XmlTag& tag);
// The value of the last attribute called `name` (lower case); nothing when absent.
std::optional<std::string> XmlAttribute(const XmlAttributeList& attrs, std::string_view name);

// Where the element `name` whose start tag ends at `from` ends, searching
// before `limit`: the offset of its end tag "</name", with nested elements of
// the same name paired by depth (both tags matched without regard to case).
// Without nested start tags and without an end tag that is `limit`; when
// nested elements use up the end tags, npos (the element has no end).
std::size_t XmlElementEnd(std::string_view text, std::string_view name, std::size_t from,
                          std::size_t limit);

// Escapes of captions and text values: "&" first, then the double quote, ">"
// and "<"; unescaping takes "&gt;", "&quote;" and "&lt;" back before "&amp;",
// so every text reads back as it was written, and files from before "<" was
// escaped (where a "&lt;" text was written "&amp;lt;") still read the same.
std::string EscapeFdk(std::string_view text);
std::string UnescapeFdk(std::string_view text);

}  // namespace tv
