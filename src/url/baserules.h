// How an entry of the link list becomes a full address: BaseMerge and the five
// rules that use it or plain concatenation, each kept apart because their
// users differ in what they must produce. Pure string functions, so every
// subsystem that hands addresses on (downloads, Re-Route, exports) reaches
// them without the main window.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// Joins a base and an entry: an empty entry gives the base, a full address is
// kept, "/..." under a full base goes to the base's server root, anything else
// is the base followed directly by the entry.
std::string BaseMerge(std::string_view base, std::string_view entry);

// Rule A (Re-Route adapters): BaseMerge with the BASE when it is a full
// address, else with the folder of the page address.
std::string BaseSafe(std::string_view entry, std::string_view base, std::string_view pageAddress);

// Rule B (Apply Base) is BaseMerge with the BASE unchanged, relative or not.

// Rule C (Copy Base + Entry, the download run): BASE + entry, plain, when the
// BASE is a full address and the entry is not; else the entry.
std::string JoinBase(std::string_view base, std::string_view entry);

// Rule D (Re-Route of the list, the HTML export): the BASE when it is a full
// address, else the folder of the page address, plainly in front of an entry
// that is not a full address.
std::string ExportAddress(std::string_view entry, std::string_view base,
                          std::string_view pageAddress);

// Rule E (Open in Browser, Re-Use): the BASE in front of an entry that is not
// a full address, then the folder of the page address in front of what is
// still not one; so a relative BASE is itself resolved against the page.
std::string BrowseAddress(std::string_view entry, std::string_view base,
                          std::string_view pageAddress);

}  // namespace tv
