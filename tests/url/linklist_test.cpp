// Tests of the link list model: de-duplicated adding, text round trips, sort,
// row removal and dragging arithmetic, the case-insensitive index across every
// kind of change, and observer notifications with and without a Batch.
#include "url/linklist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/strutil.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// Goes through plain append, so duplicates, empty rows and outer spaces go in exactly as written.
// Tests rely on this for start states that the unique adds would refuse.
void fill(LinkList& list, const Rows& rows) {
    for (const std::string& r : rows) list.append(r);
}

TEST(LinkList, AddUniqueTrimsSpacesAndDropsEmptyAndCaseDuplicates) {
    // Each case runs through three routes that must agree: adding by copy, adding by move and
    // adding in bulk. The failure messages call front(), so a case needs at least one entry in its
    // added list, even if that entry is an empty string.
    struct Case {
        Rows added;
        Rows expected;
    };
    const Case cases[] = {
        {{"   leading", "trailing  "}, {"leading", "trailing"}},
        {{"     "}, {}},
        {{""}, {}},
        {{"a", "A", " a ", "b"}, {"a", "b"}},
        {{"\tx", "x\r"}, {"\tx", "x\r"}},  // only the space character is trimmed
        {{"http://H/Page.html", "http://h/page.HTML"}, {"http://H/Page.html"}},
        {{"\xC3\xA9", "\xC3\x89"}, {"\xC3\xA9", "\xC3\x89"}},  // case folding is ASCII only
        {{"[@]\xC1", "{`}\xE1"}, {"[@]\xC1", "{`}\xE1"}},      // neighbours of A-Z do not fold
    };
    for (const Case& c : cases) {
        LinkList one, moved, bulk;
        for (const std::string& t : c.added) List_AddUnique(t, one);
        // The loop variable is a copy, so moving from it leaves c.added intact for the bulk route
        // and the failure messages below.
        for (std::string t : c.added) List_TakeUnique(std::move(t), moved);
        Rows texts = c.added;
        List_AddUniqueAll(std::move(texts), bulk);
        EXPECT_EQ(one.rows(), c.expected) << "first added: '" << c.added.front() << "'";
        EXPECT_EQ(moved.rows(), c.expected) << "first added: '" << c.added.front() << "'";
        EXPECT_EQ(bulk.rows(), c.expected) << "first added: '" << c.added.front() << "'";
    }
}

TEST(LinkList, BulkAddKeepsOrderAndSeesRowsAlreadyThere) {
    LinkList list;
    fill(list, {"Keep", "x"});
    list.remove(1);  // leaves the index to be rebuilt by the bulk add
    Rows texts;
    // The modulus gives 3000 distinct addresses and 2000 repeats. With "Keep" at row 0, address i
    // lands at row i + 1, so 2999 is at row 3000. "KEEP" matches the existing row, while " x " is
    // trimmed and counts as new because "x" was removed above. That makes 1 + 3000 + 1 = 3002
    // rows.
    for (int i = 0; i < 5000; ++i) texts.push_back("http://h/" + std::to_string(i % 3000));
    texts.push_back("KEEP");
    texts.push_back(" x ");
    List_AddUniqueAll(std::move(texts), list);
    ASSERT_EQ(list.size(), 3002u);
    EXPECT_EQ(list.row(0), "Keep");
    EXPECT_EQ(list.row(1), "http://h/0");
    EXPECT_EQ(list.row(3000), "http://h/2999");
    EXPECT_EQ(list.row(3001), "x");
    EXPECT_TRUE(List_Contains(list, "HTTP://H/1234"));
}

TEST(LinkList, FromTextSplitsAtEveryCrLf) {
    // With unique false, each piece becomes a row as it stands, so a closing CR LF leaves an empty
    // last row. With unique true, pieces are trimmed, and empty or repeated ones are dropped.
    struct Case {
        std::string text;
        bool unique;
        Rows expected;
    };
    const Case cases[] = {
        {"a\r\nA\r\nb\r\n", true, {"a", "b"}},  // pasting a list
        {"a\r\nA\r\nb\r\n", false, {"a", "A", "b", ""}},
        {"", false, {""}},  // an empty text is one empty piece
        {"", true, {}},
        {"a", false, {"a"}},
        {"a\r\n\r\nb", false, {"a", "", "b"}},
        {"a\nb\rc", false, {"a\nb\rc"}},  // lone LF and CR stay inside
        {"a\r\r\n", false, {"a\r", ""}},
        {"a\r", false, {"a\r"}},  // a trailing lone CR stays in the piece
        {"a\r\n\r\n", false, {"a", "", ""}},
        {"  x \r\n x\r\nX", true, {"x"}},
        {" x ", false, {" x "}},  // plain mode does not trim
    };
    for (const Case& c : cases) {
        LinkList list;
        List_FromText(list, c.text, c.unique);
        EXPECT_EQ(list.rows(), c.expected) << "text '" << c.text << "' unique " << c.unique;
    }
}

// Clipboard text from the desktop: CR LF, LF and a lone CR each end a piece,
// otherwise as List_FromText; rows go back with LF between them.
TEST(LinkList, ClipboardTextSplitsAtEveryLineEndAndJoinsWithLf) {
    struct Case {
        std::string text;
        bool unique;
        Rows expected;
    };
    const Case cases[] = {
        {"a\nA\nb\n", true, {"a", "b"}},  // a list copied from any other program
        {"a\nb\n", false, {"a", "b", ""}},
        {"a\rb\r\nc\n\rd", false, {"a", "b", "c", "", "d"}},
        {"a\r\r\n", false, {"a", "", ""}},
        {"a\n\n", false, {"a", "", ""}},
        {"\r", false, {"", ""}},
        {"", false, {""}},
        {"", true, {}},
        {"http://h/a.html\n", true, {"http://h/a.html"}},  // one address with its line end
        {"  x \n x\rX", true, {"x"}},
    };
    for (const Case& c : cases) {
        LinkList list;
        List_FromClipboardText(list, c.text, c.unique);
        EXPECT_EQ(list.rows(), c.expected) << "text '" << c.text << "' unique " << c.unique;
    }
    // One line end anywhere is enough, even when it is the whole text. Spaces and tabs do not
    // count.
    for (const char* t : {"a\nb", "a\rb", "a\r\nb", "\n"}) EXPECT_TRUE(HasLineEnd(t)) << t;
    for (const char* t : {"", "a b\t"}) EXPECT_FALSE(HasLineEnd(t)) << t;

    LinkList list;
    EXPECT_EQ(List_ToClipboardText(list), "");
    fill(list, {"a", "", "b"});
    EXPECT_EQ(List_ToClipboardText(list), "a\n\nb");
}

TEST(LinkList, ToTextPutsCrLfBetweenRowsOnly) {
    // No rows and a single empty row both give an empty text. Reading that text back in plain mode
    // gives one empty row, so the round trip cannot restore a list without rows.
    struct Case {
        Rows rows;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "", "b"}, "a\r\n\r\nb"},
        {{""}, ""},
    };
    for (const Case& c : cases) {
        LinkList list;
        fill(list, c.rows);
        EXPECT_EQ(List_ToText(list), c.text);
    }
    // Plain reading gives back what was written (for a list that is not empty).
    LinkList list, back;
    fill(list, {"x", "", " y ", "X"});
    // The reading has to be plain here. Unique mode would drop the empty row, trim " y " and
    // discard "X" as a repeat of "x".
    List_FromText(back, List_ToText(list), false);
    EXPECT_EQ(back.rows(), list.rows());
}

TEST(LinkList, SortIsOrdinalAndCaseSensitive) {
    LinkList list;
    fill(list, {"b", "B", "a"});
    // The flag chooses descending order. By character code B is 66, a is 97 and b is 98, so the
    // ascending order is B, a, b.
    List_Sort(list, false);
    EXPECT_EQ(list.rows(), (Rows{"B", "a", "b"}));
    List_Sort(list, true);
    EXPECT_EQ(list.rows(), (Rows{"b", "a", "B"}));

    LinkList bytes;  // bytes above 127 sort after ASCII, not before it
    fill(bytes, {"\xC3\xA9", "z", "Z", "", "a"});
    List_Sort(bytes, false);
    EXPECT_EQ(bytes.rows(), (Rows{"", "Z", "a", "z", "\xC3\xA9"}));
}

TEST(LinkList, RemoveEntryKeepsASelection) {
    // The list starts with no selection, so the selected value is what List_RemoveEntry itself
    // sets. It keeps the removed index if a row still exists there: removing 1 of three selects
    // the old row "2", now at index 1. An index out of range changes neither rows nor selection.
    struct Case {
        int rows;
        int removed;
        Rows left;
        int selected;
    };
    const Case cases[] = {
        {3, 2, {"0", "1"}, 1},  // the last row: the new last is selected
        {3, 0, {"1", "2"}, 0},  {3, 1, {"0", "2"}, 1},
        {1, 0, {}, -1},  // the only row: no selection
        {2, 2, {"0", "1"}, -1}, {2, -1, {"0", "1"}, -1},
    };
    for (const Case& c : cases) {
        LinkList list;
        for (int i = 0; i < c.rows; ++i) list.append(std::to_string(i));
        List_RemoveEntry(list, c.removed);
        EXPECT_EQ(list.rows(), c.left) << c.rows << " rows, removing " << c.removed;
        EXPECT_EQ(list.selected(), c.selected) << c.rows << " rows, removing " << c.removed;
    }
}

TEST(LinkList, SelectionFollowsItsRow) {
    LinkList list;
    fill(list, {"0", "1", "2", "3"});
    // The index follows the text "2": removing row 0 shifts it from 2 to 1, and inserting at 0
    // shifts it back to 2. Removing the selected row itself clears the selection instead of
    // passing it to a neighbour, unlike List_RemoveEntry.
    list.select(2);
    list.remove(0);
    EXPECT_EQ(list.selected(), 1);
    list.insert(0, "new");
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(list.row(2), "2");
    list.remove(2);
    EXPECT_EQ(list.selected(), -1);
    list.select(7);
    EXPECT_EQ(list.selected(), -1);
    list.select(0);
    // Sorting moves the selected "new" from row 0 to row 2, yet the selection is dropped rather
    // than carried along.
    List_Sort(list, false);
    EXPECT_EQ(list.selected(), -1);
}

TEST(LinkList, SeveralSelectedRowsFollowTheirRowsAndGoTogether) {
    using Sel = std::vector<std::size_t>;
    LinkList list;
    fill(list, {"0", "1", "2", "3", "4", "5"});
    list.setSelection({4, 1, 9, 1, 2}, 2);  // any order; repeats and rows past the end dropped
    EXPECT_EQ(list.selection(), (Sel{1, 2, 4}));
    EXPECT_EQ(list.selected(), 2);
    list.setSelection({3, 5}, 0);  // the current row is not among them: the first is
    EXPECT_EQ(list.selected(), 3);
    list.setSelection({1, 2, 4}, 4);
    list.insert(0, "new");
    list.remove(3);  // one of them, not the current
    EXPECT_EQ(list.selection(), (Sel{2, 4}));
    EXPECT_EQ(list.selected(), 4);
    EXPECT_EQ(List_SelectedText(list), "1\n4");
    EXPECT_EQ(List_SelectedText(list, [](const std::string& r) { return "b/" + r; }), "b/1\nb/4");
    List_RemoveSelected(list);  // the row now at the first removed index is selected
    EXPECT_EQ(list.rows(), (Rows{"new", "0", "3", "5"}));
    EXPECT_EQ(list.selection(), (Sel{2}));
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(List_SelectedText(list), "3");  // one row: as it stands
    list.setSelection({2, 3}, 3);
    List_RemoveSelected(list);  // up to the end: the new last row
    EXPECT_EQ(list.selected(), 1);
    list.select(0);
    EXPECT_EQ(list.selection(), (Sel{0}));
    list.clear();
    EXPECT_TRUE(list.selection().empty());
    EXPECT_EQ(List_SelectedText(list), "");
}

TEST(LinkList, RowMoveShiftsTheRowsBetween) {
    // The target is the index the row has after the move, not a gap counted before it is taken
    // out.
    struct Case {
        int from, to;
        Rows expected;
    };
    const Case cases[] = {
        {0, 2, {"1", "2", "0"}},  // dragging row 0 of three down to row 2
        {2, 0, {"2", "0", "1"}},  {1, 1, {"0", "1", "2"}},
        {0, 3, {"0", "1", "2"}},  // out of range: nothing
        {-1, 1, {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        LinkList list;
        fill(list, {"0", "1", "2"});
        ListRowMove(list, c.from, c.to);
        EXPECT_EQ(list.rows(), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(LinkList, RowCalc) {
    // The expected values follow from rounding y to a whole number with halves to even, dividing
    // by the row height without remainder, adding top and limiting the result to 0 through count -
    // 1. For height 16, y 40 and top 5 this is 40 / 16 = 2, plus 5 = 7. With height 3, y 3.5
    // rounds to 4 and gives row 1. A count of 0 gives -1, and a height of zero or below gives row
    // 0 in these cases.
    struct Case {
        int rowHeight;
        double y;
        int top, count;
        int expected;
    };
    const Case cases[] = {
        {0, 50, 0, 10, 0},  {-4, 50, 0, 10, 0},  {16, 5, 0, 0, -1}, {16, 40, 0, 10, 2},
        {16, 40, 5, 10, 7}, {16, 400, 0, 5, 4},  {3, 2.5, 0, 9, 0},  // 2.5 rounds to 2
        {3, 3.5, 0, 9, 1},  {16, 15.5, 0, 9, 1}, {16, -5, 0, 9, 0}, {16, 1e300, 0, 9, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRowCalc(c.rowHeight, c.y, c.top, c.count), c.expected)
            << "height " << c.rowHeight << " y " << c.y << " top " << c.top;
}

// The index must answer exactly as a scan of the rows would, whatever changed.
TEST(LinkList, IndexAgreesWithTheRowsAfterEveryKindOfChange) {
    // The slow reference answer: it compares row by row, ignoring case but not trimming, so " d"
    // and "d" are different texts.
    auto scan = [](const LinkList& l, const std::string& t) {
        return std::any_of(l.rows().begin(), l.rows().end(),
                           [&](const std::string& r) { return iequals(r, t); });
    };
    // Case pairs make rows that share one folded text, so removing one must not hide the other. "
    // d" is stored trimmed by the unique add but unchanged by append, insert and setRow.
    const std::vector<std::string> words = {"a",          "A", "b", "B",  "http://h/x",
                                            "HTTP://H/X", "c", "",  " d", "e"};
    // The fixed seed repeats the same sequence with a given standard library, so the step number
    // in a failure message can be reached again.
    std::mt19937 rng(12345);
    // Returns 0 through n - 1. n must be at least 1, because n - 1 wraps around for an unsigned
    // zero; hence the checks for an empty list below.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    LinkList list;
    for (int step = 0; step < 3000; ++step) {
        const std::string& w = words[pick(words.size())];
        // Read before the change. Above 8 rows the step can only remove, so the list never grows
        // past 9.
        std::size_t n = list.size();
        // Kept short so that words keep coming and going.
        switch (n > 8 ? 2 : pick(9)) {
            case 0:
                list.append(w);
                break;
            case 1:
                List_AddUnique(w, list);
                break;
            case 2:
                if (n) list.remove(pick(n));
                break;
            case 3:
                if (n) list.setRow(pick(n), w);
                break;
            case 4:
                // Picking from n + 1 positions includes n itself, which inserts after the last
                // row.
                list.insert(n ? pick(n + 1) : 0, w);
                break;
            case 5:
                if (n) ListRowMove(list, static_cast<int>(pick(n)), static_cast<int>(pick(n)));
                break;
            case 6:
                if (pick(10) == 0) List_Sort(list, pick(2) == 1);
                break;
            case 7:
                // Clearing is made rare so that the list is not emptied too often for the other
                // changes to build up on it.
                if (pick(40) == 0) list.clear();
                break;
            default:
                break;  // only look
        }
        // Looking up every word after each step means a stale index entry shows at the step that
        // caused it, including for words that are in no row.
        for (const std::string& probe : words)
            ASSERT_EQ(list.contains(probe), scan(list, probe))
                << "step " << step << " '" << probe << "'";
    }
}

TEST(LinkList, IndexForgetsRemovedAndOverwrittenTexts) {
    LinkList list;
    fill(list, {"a", "A", "b"});  // plain appends: duplicates allowed
    list.remove(0);
    EXPECT_TRUE(List_Contains(list, "a"));  // "A" is still there
    list.remove(0);
    EXPECT_FALSE(List_Contains(list, "a"));
    List_AddUnique("a", list);
    EXPECT_EQ(list.rows(), (Rows{"b", "a"}));
    // Overwriting "b" must both forget the old text and learn the new one: "B" is then accepted as
    // new, while "x" is refused as a repeat of "X".
    list.setRow(0, "X");
    List_AddUnique("B", list);
    List_AddUnique("x", list);
    EXPECT_EQ(list.rows(), (Rows{"X", "a", "B"}));
}

TEST(LinkList, IndexSurvivesGrowth) {
    LinkList list;
    for (int i = 0; i < 5000; ++i) List_AddUnique("http://h/" + std::to_string(i), list);
    // The second round differs only in the case of scheme and host, so all 5000 adds must be
    // recognised as repeats after the index has grown.
    for (int i = 0; i < 5000; ++i) List_AddUnique("HTTP://H/" + std::to_string(i), list);
    EXPECT_EQ(list.size(), 5000u);
    EXPECT_TRUE(List_Contains(list, "http://H/4999"));
    EXPECT_FALSE(List_Contains(list, "http://h/5000"));
}

// Writes each callback as text with its first row and row count, so one vector comparison checks
// the kind, arguments and order of events.
struct Recorder : LinkListObserver {
    std::vector<std::string> events;
    void rowsAppended(std::size_t f, std::size_t c) override {
        events.push_back("append " + std::to_string(f) + " " + std::to_string(c));
    }
    void rowsRemoved(std::size_t f, std::size_t c) override {
        events.push_back("remove " + std::to_string(f) + " " + std::to_string(c));
    }
    void rowsChanged(std::size_t f, std::size_t c) override {
        events.push_back("change " + std::to_string(f) + " " + std::to_string(c));
    }
    void listReset() override { events.push_back("reset"); }
    void selectionChanged(int row) override { events.push_back("select " + std::to_string(row)); }
};

TEST(LinkList, ObserverHearsASelectionOfSeveralRowsOnce) {
    LinkList list;
    fill(list, {"a", "b", "c"});
    Recorder rec;
    list.setObserver(&rec);
    list.setSelection({0, 1}, 0);
    list.setSelection({0, 1}, 0);  // the same: nothing to tell
    list.setSelection({0, 2}, 0);  // same current row, other rows
    {
        LinkList::Batch batch(list);
        list.setSelection({1, 2}, 1);
        list.setSelection({0, 2}, 0);  // back to how the batch found it, yet told
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"select 0", "select 0", "select 0"}));
}

TEST(LinkList, ObserverHearsEachChange) {
    LinkList list;
    Recorder rec;
    list.setObserver(&rec);
    list.append("a");
    List_AddUnique("b", list);
    List_AddUnique("B", list);  // dropped: nothing to tell
    list.append("c");
    list.select(2);
    // Selecting the row that is already selected sends no second event.
    list.select(2);
    list.setRow(1, "x");
    list.remove(0);  // the selected row moves up
    // A move is reported as one change over the span between both indices, here rows 0 and 1, and
    // not as a removal and an append.
    ListRowMove(list, 1, 0);
    list.clear();
    EXPECT_EQ(rec.events, (std::vector<std::string>{
                              "append 0 1", "append 1 1", "append 2 1", "select 2", "change 1 1",
                              "remove 0 1", "select 1", "change 0 2", "reset", "select -1"}));
}

TEST(LinkList, RewriteChangesManyRowsWithOneReset) {
    LinkList list;
    fill(list, {"a", "b", "c", "d"});
    list.select(2);
    // This lookup puts the index to use before the rewrite, so the lookups at the end would show
    // entries left over from the old rows.
    EXPECT_TRUE(list.contains("B"));
    Recorder rec;
    list.setObserver(&rec);
    list.rewrite([](std::vector<std::string>& rows) {
        rows.erase(rows.begin() + 1);
        rows[0] = "x";
    });
    EXPECT_EQ(list.rows(), (Rows{"x", "c", "d"}));
    // The selected "c" is still in the list, at row 1, but rewrite clears the selection because it
    // does not track where rows went.
    EXPECT_EQ(list.selected(), -1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"reset", "select -1"}));
    EXPECT_FALSE(list.contains("b"));  // the index follows
    EXPECT_TRUE(list.contains("X"));
}

TEST(LinkList, BatchTellsOnceAtTheEnd) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the list they are given.
        void (*run)(LinkList&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", [](LinkList&) {}, {}},
        {"appends only",
         [](LinkList& l) {
             List_AddUnique("x", l);
             List_AddUnique("X", l);
             l.append("y");
         },
         {"append 2 2"}},
        {"nested",
         [](LinkList& l) {
             l.append("x");
             // The inner batch ends when the lambda returns, while the outer one is still open. It
             // must stay silent then, and both appends arrive as one event from the outer batch.
             LinkList::Batch inner(l);
             l.append("y");
         },
         {"append 2 2"}},
        {"mixed",
         [](LinkList& l) {
             // The rows end up as they began, but a removal among the changes still turns the
             // report into a reset.
             l.append("x");
             l.remove(0);
         },
         {"reset"}},
        {"selection",
         [](LinkList& l) {
             // The reset comes before the selection event, although the selection was made first.
             // The setRow that would report a change on its own is covered by the reset.
             l.select(1);
             l.setRow(0, "z");
         },
         {"reset", "select 1"}},
        {"text", [](LinkList& l) { List_FromText(l, "p\r\nq\r\nP\r\n", true); }, {"append 2 2"}},
    };
    for (const Case& c : cases) {
        LinkList list;
        fill(list, {"a", "b"});
        // Attached after the fill, so the two starting rows are not recorded. They are the reason
        // appends in the cases begin at row 2.
        Recorder rec;
        list.setObserver(&rec);
        {
            // The braces end the batch before the final comparison, since its destruction is what
            // delivers the events. Inside them nothing may have been sent yet.
            LinkList::Batch batch(list);
            c.run(list);
            EXPECT_TRUE(rec.events.empty()) << c.name;
        }
        EXPECT_EQ(rec.events, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tv
