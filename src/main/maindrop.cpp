// Reading a drop's formats and adding what they hold to the link list.
#include "main/maindrop.h"

#include "core/strutil.h"
#include "core/textfile.h"
#include "main/maincontroller.h"
#include "main/mainlistio.h"
#include "url/linklist.h"

namespace tv {

std::vector<std::string> DropLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachTextLine(text, [&lines](std::string_view raw) {
        std::string_view line = trimSpaces(raw);
        if (!line.empty()) lines.emplace_back(line);
    });
    return lines;
}

std::vector<std::string> UriListAddresses(std::string_view list) {
    std::vector<std::string> lines = DropLines(list);
    std::erase_if(lines, [](const std::string& l) { return l.front() == '#'; });
    return lines;
}

DropContent ReadDrop(const DropFormats& formats) {
    DropContent out;
    if (formats.uriList) {
        out.addresses = UriListAddresses(*formats.uriList);
        if (!out.addresses.empty()) {
            out.kind = DropContent::Kind::Addresses;
            return out;
        }
    }
    if (formats.html && !trimSpaces(*formats.html).empty()) {
        out.kind = DropContent::Kind::Html;
        out.html = *formats.html;
        return out;
    }
    if (formats.text) {
        out.addresses = DropLines(*formats.text);
        if (!out.addresses.empty()) out.kind = DropContent::Kind::Addresses;
    }
    return out;
}

bool MainDrop::allowed() const {
    return c_.allowed();
}

bool MainDrop::drop(const DropFormats& formats) {
    if (!allowed()) return false;
    DropContent content = ReadDrop(formats);
    switch (content.kind) {
        case DropContent::Kind::None:
            return false;
        case DropContent::Kind::Html:
            // A selection from a page: its links, as the clipboard import
            // finds them, after the rows the list has.
            c_.listio_->io().ImportHtmlText(std::move(content.html), true,
                                            "parsing dropped HTML...");
            return true;
        case DropContent::Kind::Addresses:
            break;
    }
    BusyGuard busy(&c_.host());
    c_.Interface_Status("list operation...");
    LinkList& list = c_.links();
    const std::size_t before = list.size();
    MainView* view = c_.view_;
    if (view) view->listShown(false);
    {
        LinkList::Batch batch(list);
        for (const std::string& a : content.addresses) List_AddUnique(a, list);
    }
    if (view) view->listShown(true);
    // As a pasted entry is, the last new row is selected and so in view.
    if (list.size() > before) list.select(static_cast<int>(list.size()) - 1);
    c_.Interface_StatusReady();
    return true;
}

}  // namespace tv
