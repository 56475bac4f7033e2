// The pad file's tag scanner and escapes.
#include "filter/xmlparser.h"

#include <vector>

#include "core/strutil.h"
#include "core/textsearch.h"

namespace tv {

namespace {

// Scans tag-like text by offset, without building a tree or copying the text, and converts texts
// to and from their escaped form. XmlNextTag finds a start tag, and the XmlTag it fills gives
// XmlAttributes the bounds of its scan, so both calls need the same text. XmlAttribute then looks
// a name up in the resulting list. XmlElementEnd lowers the name and lets elementEnd pair start
// and end tags. The functions share no state: every position goes in and out as a parameter or
// result.
bool isDelimiter(char c) {
    switch (c) {
        case ' ':
        case '\r':
        case '\n':
        case '\t':
        case '/':
        case '>':
        case '=':
        case '"':
            return true;
        default:
            return false;
    }
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first place at or after `from` (and before `limit`) where `what`
// occurs, ignoring case; npos when none.
std::size_t findBefore(std::string_view text, std::string_view whatLower, std::size_t from,
                       std::size_t limit) {
    if (from > text.size()) return npos;
    std::size_t at = findNoCase(text, whatLower, from);
    // Only the start of the match must lie before the limit; its tail may reach past it.
    return at != npos && at < limit ? at : npos;
}

// A start tag of `name`: "<" + name followed by a blank, "/>" or ">".
std::size_t findStartTag(std::string_view text, const std::string& openLower, std::size_t from,
                         std::size_t limit) {
    for (;;) {
        std::size_t at = findBefore(text, openLower, from, limit);
        if (at == npos) return npos;
        std::size_t next = at + openLower.size();
        if (next < text.size()) {
            char c = text[next];
            if (c == ' ' || c == '>' ||
                (c == '/' && next + 1 < text.size() && text[next + 1] == '>'))
                return at;
        }
        // A longer name that merely begins alike is passed over: for "<a" in "<abbr><a>" the hit
        // at 0 is followed by "b", so the search resumes at 1 and returns 6.
        from = at + 1;
    }
}

// The element's end as the pairing by depth finds it: without nested start
// tags the first end tag (or the limit); else each nested element's end is
// found the same way and skipped, and the first end tag before the next
// nested start tag is the end. The nested elements are kept on a stack of
// scan positions rather than by recursion, so deep nesting cannot exhaust
// the call stack.
std::size_t elementEnd(std::string_view text, const std::string& openLower,
                       const std::string& closeLower, std::size_t from, std::size_t limit) {
    // One open element: p is where its scan goes on, and fresh holds until a nested start tag has
    // been seen in it. Only a fresh element may fall back to the limit when its end tag is
    // missing.
    struct Frame {
        std::size_t p;
        bool fresh;
    };
    std::vector<Frame> frames{{from, true}};
    // With "<a>x</a>y</a>" scanned from 0, the nested tag at 0 pushes a frame at 3, which ends at
    // 4. The outer frame goes on at 4 + 3 + 1 = 8 and ends at 9.
    for (;;) {
        Frame& f = frames.back();
        std::size_t end;
        if (f.fresh && findStartTag(text, openLower, f.p, limit) == npos) {
            end = findBefore(text, closeLower, f.p, limit);
            if (end == npos) end = limit;
        } else {
            f.fresh = false;
            end = findBefore(text, closeLower, f.p, limit);
            if (end == npos) return npos;
            std::size_t nested = findStartTag(text, openLower, f.p, limit);
            if (nested != npos && nested < end) {
                std::size_t gt = text.find('>', nested);
                if (gt == npos) return npos;
                // The push may move the frames in memory, so f must not be used after it; the next
                // round takes the reference anew.
                frames.push_back({gt + 1, true});
                continue;
            }
        }
        frames.pop_back();
        if (frames.empty()) return end;
        frames.back().p = end + closeLower.size() + 1;  // after "</name>"
    }
}

}  // namespace

std::optional<XmlTag> XmlNextTag(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t lt = from;
    for (;;) {
        lt = text.find('<', lt);
        if (lt == std::string_view::npos || lt + 1 >= n) return std::nullopt;
        char c = text[lt + 1];
        // End tags are passed over here, through the "/" after their "<".
        if (c != '>' && c != ' ' && c != '/' && c != '&') break;
        ++lt;
    }
    std::size_t e = lt + 1;
    while (e < n && !isDelimiter(text[e])) ++e;
    if (e == lt + 1 || e >= n) return std::nullopt;
    // The first ">" closes the tag, even one inside a quoted value, which is why values are
    // written with "&gt;".
    std::size_t gt = text.find('>', lt + 1);
    if (gt == std::string_view::npos) return std::nullopt;
    XmlTag tag;
    tag.start = lt;
    tag.name.assign(text.substr(lt + 1, e - lt - 1));
    // The name has at least one character, so gt - 1 is never before the name.
    tag.selfClosing = text[gt - 1] == '/';
    tag.after = gt + 1;
    return tag;
}

XmlAttributeList XmlAttributes(std::string_view text, const XmlTag& tag) {
    XmlAttributeList out;
    const std::size_t end = tag.after - 1;  // the closing ">"
    // The scan starts on the "<", which is skipped as a non-letter, so the tag's name is read like
    // an attribute.
    std::size_t i = tag.start;
    for (;;) {
        while (i < end && !isLetter(text[i])) {
            char c = text[i];
            // A stray one of these ends the whole list, and attributes after it are not read. In
            // a="1" / b="2" only a is returned.
            if (c == '"' || c == '/' || c == '=' || c == '>') return out;
            ++i;
        }
        if (i >= end) return out;
        std::size_t nameEnd = i;
        while (nameEnd < end && !isDelimiter(text[nameEnd])) ++nameEnd;
        std::string name = toLower(text.substr(i, nameEnd - i));
        // The "=" must touch the name: in a = "x" the blank makes a valueless, and the "=" then
        // ends the list.
        if (nameEnd >= end || text[nameEnd] != '=') {
            out.emplace_back(std::move(name), std::string());
            i = nameEnd;
            continue;
        }
        std::size_t v = nameEnd + 1;
        std::size_t valueEnd;
        std::size_t next;
        if (v < end && text[v] == '"') {
            ++v;
            valueEnd = text.find('"', v);
            // A value whose closing quote is missing or lies beyond this tag stops at the tag's
            // ">"; next then passes end and the loop returns.
            if (valueEnd == std::string_view::npos || valueEnd > end) valueEnd = end;
            next = valueEnd + 1;
        } else {
            valueEnd = v;
            while (valueEnd < end && !isDelimiter(text[valueEnd])) ++valueEnd;
            next = valueEnd;
        }
        out.emplace_back(std::move(name), std::string(text.substr(v, valueEnd - v)));
        i = next;
    }
}

std::optional<std::string> XmlAttribute(const XmlAttributeList& attrs, std::string_view name) {
    std::optional<std::string> value;
    for (const auto& [n, v] : attrs)
        if (n == name) value = v;
    return value;
}

std::size_t XmlElementEnd(std::string_view text, std::string_view name, std::size_t from,
                          std::size_t limit) {
    // Clamped because the limit itself can be returned as the element's end, which must stay an
    // offset into the text.
    if (limit > text.size()) limit = text.size();
    const std::string lower = toLower(name);
    return elementEnd(text, "<" + lower, "</" + lower, from, limit);
}

std::string EscapeFdk(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the source, so the "&" of an escape just written is never escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quote;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeFdk(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string s = replaceAll(text, "&gt;", ">");
    s = replaceAll(s, "&quote;", "\"");
    s = replaceAll(s, "&lt;", "<");
    // Last, so that its result is not unescaped twice: "&amp;lt;" becomes the text "&lt;", where
    // an earlier turn would leave "<".
    return replaceAll(s, "&amp;", "&");
}

}  // namespace tv
