// Writing and reading the pad file.
#include "filter/padfile.h"

#include <vector>

#include "core/host.h"
#include "core/settings.h"
#include "core/strutil.h"
#include "core/textsearch.h"
#include "filter/filtergen.h"
#include "filter/filterpad.h"
#include "filter/xmlparser.h"

namespace tv {

namespace {

// Turns the ordered entry list into nested tags and back. WriteFilterDeck derives the nesting from
// each entry's level and a count of open group tags; an entry without a control becomes a group,
// one with a control a filter. ReadFilterDeck walks the text with a stack of regions instead of
// recursion and appends entries in document order, so that order and level alone restore the tree.
// Captions pass through EscapeFdk on the way out and UnescapeFdk on the way in.
std::string tabs(int n) {
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, '\t');
}

const char* flag(bool on) {
    return on ? "1" : "0";
}

// A flag attribute: on when its numeric value is not 0, off when it is missing.
bool flagAttribute(const XmlAttributeList& attrs, std::string_view name) {
    std::optional<std::string> v = XmlAttribute(attrs, name);
    return v && leadingNumber(*v) != 0;
}

// A missing attribute reads as empty text. The filter's type is read without this step, just as
// WriteFilterDeck writes it unescaped.
std::string textAttribute(const XmlAttributeList& attrs, std::string_view name) {
    return UnescapeFdk(XmlAttribute(attrs, name).value_or(std::string()));
}

}  // namespace

std::string WriteFilterDeck(const GlistModel& list) {
    std::string text = "<filterdeck selected=\"" + std::to_string(list.EntryIndex()) + "\">\r\n";
    int open = 0;  // group tags open
    for (int i = 1; i <= list.EntryCount(); ++i) {
        // Tag depth, with the root at 0. For a group at level 0, a filter at level 1 and a group
        // at level 0: the first sets open to 1, the filter has d = 2 and closes nothing, the last
        // has d = 1 and closes the first.
        const int d = list.level(i) + 1;
        while (open > 0 && open >= d) text += tabs(open--) + "</group>\r\n";
        const std::string flags = std::string("\" enabled=\"") + flag(list.enabled(i)) +
                                  "\" collapsed=\"" + flag(list.collapsed(i)) + "\" >\r\n";
        const GlistControl* control = list.EntryControl(i);
        if (!control) {
            ++open;
            text += tabs(open) + "<group caption=\"" + EscapeFdk(list.caption(i)) + flags;
            continue;
        }
        // A control that is not a FilterGen gets an empty type and no data lines; ReadFilterDeck
        // passes over such a filter.
        const auto* filter = dynamic_cast<const FilterGen*>(control);
        text += tabs(d) + "<filter type=\"";
        if (filter) text += filter->Filter();
        text += "\" caption=\"" + EscapeFdk(list.caption(i)) + flags;
        // Each data line indented; a CR LF inside a value stays as it is.
        if (filter)
            for (const std::string& line : filter->DataLines()) text += tabs(d + 1) + line + "\r\n";
        text += tabs(d) + "</filter>\r\n";
    }
    while (open > 0) text += tabs(open--) + "</group>\r\n";
    text += "</filterdeck>";
    return text;
}

void ReadFilterDeck(std::string_view text, FilterPad& pad) {
    std::optional<XmlTag> root = XmlNextTag(text, 0);
    if (!root) return;
    BusyGuard busy(&pad.host());
    pad.ClearFilterDeck();
    GlistModel& list = pad.list();
    if (root->name == "filterdeck") {
        const int selected = leadingNumber(textAttribute(XmlAttributes(text, *root), "selected"));
        std::size_t rootEnd = XmlElementEnd(text, "filterdeck", root->after, text.size());
        if (rootEnd == npos) rootEnd = text.size();

        // The regions still to read, innermost last: a group's children are
        // read before what follows the group.
        struct Region {
            std::size_t at, limit;
            int level;
        };
        std::vector<Region> regions{{root->after, rootEnd, 0}};
        while (!regions.empty()) {
            Region& r = regions.back();
            std::optional<XmlTag> tag = XmlNextTag(text, r.at);
            // A tag at or past the limit belongs to an outer region, which goes on from its own
            // position, moved past the group's end tag before the group was pushed.
            if (!tag || tag->start >= r.limit) {
                regions.pop_back();
                continue;
            }
            // Copied, because push_back can move the regions and leave r dangling; r.at is set
            // before the push for the same reason.
            const int level = r.level;
            if (tag->name == "group") {
                std::size_t end = XmlElementEnd(text, "group", tag->after, r.limit);
                if (end == npos) {
                    pad.host().message({"Error: No closing Tag found.", "List_WriteParseData",
                                        MsgButtons::Ok, MsgIcon::Critical, 0});
                    // The group itself adds no entry; reading resumes inside it, so what it holds
                    // lands on the current level.
                    r.at = tag->after;
                    continue;
                }
                XmlAttributeList attrs = XmlAttributes(text, *tag);
                int i = list.SilentAdd(textAttribute(attrs, "caption"), nullptr,
                                       list.EntryCount() + 1, level);
                list.setCollapsed(i, flagAttribute(attrs, "collapsed"));
                list.setEntryEnabled(i, flagAttribute(attrs, "enabled"));
                r.at = end + 8;  // after "</group>"
                regions.push_back({tag->after, end, level + 1});
            } else if (tag->name == "filter") {
                r.at = tag->after;
                if (tag->selfClosing) continue;
                std::size_t end = findNoCase(text, "</filter", tag->after);
                // The search also matches the root's "</filterdeck>"; the limit rejects that, and
                // an end tag outside the current group.
                if (end == npos || end >= r.limit) continue;
                r.at = end + 9;  // after "</filter>"
                XmlAttributeList attrs = XmlAttributes(text, *tag);
                std::string type = XmlAttribute(attrs, "type").value_or(std::string());
                if (type.empty()) continue;
                std::unique_ptr<FilterGen> filter = pad.createFilter(type);
                if (!filter) continue;
                filter->DataWrite(text.substr(tag->after, end - tag->after));
                int i = list.SilentAdd(textAttribute(attrs, "caption"), std::move(filter),
                                       list.EntryCount() + 1, level);
                list.setCollapsed(i, flagAttribute(attrs, "collapsed"));
                list.setEntryEnabled(i, flagAttribute(attrs, "enabled"));
            } else {
                // Another element: its tags are passed over, what it holds is
                // read at this level.
                r.at = tag->after;
            }
        }
        // Waits until all entries exist, since the index is checked against the count; 0 selects
        // none.
        if (selected >= 0 && selected <= list.EntryCount()) list.setEntryIndex(selected);
    }
    list.Size();
    list.Draw();
}

}  // namespace tv
