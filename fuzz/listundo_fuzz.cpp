// Fuzzes the list's undo history: the input is a program of list changes in
// steps (each byte an operation and its operands, a zero byte ends a step),
// with selections of several rows in between. After it, every undo must give
// back the rows, the selection and a working index as they were before that
// step, and every redo those after it; a new step drops what was undone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "url/listundo.h"

namespace {

struct Shot {
    std::vector<std::string> rows;
    std::vector<std::size_t> selection;
    int selected;
    bool operator==(const Shot&) const = default;
};

Shot shot(const tv::LinkList& l) {
    return {l.rows(), l.selection(), l.selected()};
}

// One operation from the bytes at `p` (advanced past its operands).
void apply(tv::LinkList& l, const std::uint8_t*& p, const std::uint8_t* end) {
    auto next = [&]() -> std::size_t { return p < end ? *p++ : 0; };
    const std::size_t op = next() % 12;
    const std::size_t n = l.size();
    const std::size_t a = n ? next() % n : next();
    const std::size_t b = n ? next() % n : next();
    const std::string text = "r" + std::to_string(next()) + (a % 2 ? "X" : "x");
    switch (op) {
        case 0:
            l.append(text);
            break;
        case 1:
            tv::List_AddUnique(text, l);
            break;
        case 2:
            l.insert(n ? a : 0, text);
            break;
        case 3:
            l.setRow(a, text);
            break;
        case 4:
            tv::List_RemoveEntry(l, static_cast<int>(a));
            break;
        case 5:
            l.move(a, b);
            break;
        case 6:
            l.clear();
            break;
        case 7:
            tv::List_Sort(l, a % 2);
            break;
        case 8:
            l.rewrite([&](std::vector<std::string>& r) {
                if (!r.empty()) r.erase(r.begin() + static_cast<std::ptrdiff_t>(a % r.size()));
                r.push_back(text);
            });
            break;
        case 9:
            tv::List_RemoveSelected(l);
            break;
        case 10:
            l.setSelection({a, b, (a + b) / 2}, static_cast<int>(b));
            break;
        default:
            tv::List_FromText(l, text + "\r\n" + text + "y", a % 2);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tv::LinkList list;
    for (int i = 0; i < 6; ++i) list.append("start" + std::to_string(i));
    tv::ListUndo undo(list);
    // The list as each recorded step found it and as it left it.
    std::vector<Shot> begins, ends;
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    // Fewer steps than the history keeps, so that every one can be undone.
    while (p < end && begins.size() < tv::ListUndo::kMaxSteps) {
        const Shot before = shot(list);
        {
            tv::ListUndo::Step step(undo);
            while (p < end && *p != 0) apply(list, p, end);
            if (p < end) ++p;
        }
        // A step that changed no row is none.
        if (undo.undoSteps() > begins.size()) {
            begins.push_back(before);
            ends.push_back(shot(list));
        } else {
            FUZZ_CHECK(before.rows == list.rows());
        }
        FUZZ_CHECK(undo.undoSteps() == begins.size());
    }
    const std::size_t steps = begins.size();
    for (std::size_t k = steps; k > 0; --k) {
        FUZZ_CHECK(undo.undo());
        FUZZ_CHECK(shot(list) == begins[k - 1]);
        for (const std::string& r : list.rows()) FUZZ_CHECK(list.contains(r));
    }
    FUZZ_CHECK(!undo.undo());
    for (std::size_t k = 0; k < steps; ++k) {
        FUZZ_CHECK(undo.redo());
        FUZZ_CHECK(shot(list) == ends[k]);
    }
    FUZZ_CHECK(!undo.redo());
    return 0;
}
