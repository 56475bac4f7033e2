// Fuzzes the link list's text round trip and its case-insensitive unique adds
// against a plain model: List_FromText then List_ToText gives the text back,
// the clipboard's reader cuts at every kind of line end,
// unique adds leave no duplicate (ASCII case ignored) and no untrimmed or empty
// row, the bulk and single adds agree, and after any mix of edits that makes
// the index stale List_Contains answers as a scan of the rows would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/strutil.h"
#include "fuzz_support.h"
#include "url/linklist.h"

namespace {

// The pieces of List_FromText: the text followed by CR LF, cut after every
// CR LF, the empty rest after the last one dropped.
std::vector<std::string> piecesOf(std::string_view text) {
    const std::string s = std::string(text) + "\r\n";
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t end = s.find("\r\n", start);
        pieces.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return pieces;
}

// The pieces of List_FromClipboardText: CR LF and then every CR made a LF,
// the text cut at every LF (k line ends give k + 1 pieces).
std::vector<std::string> clipboardPiecesOf(std::string_view text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        s += text[i] == '\r' ? '\n' : text[i];
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t lf; (lf = s.find('\n', start)) != std::string::npos; start = lf + 1)
        pieces.push_back(s.substr(start, lf - start));
    pieces.push_back(s.substr(start));
    return pieces;
}

// The rows as a plain vector with a count of each case-folded text.
class Model {
  public:
    std::vector<std::string> rows;

    bool contains(std::string_view t) const {
        auto it = folded_.find(tv::toLower(t));
        return it != folded_.end() && it->second > 0;
    }
    void append(std::string t) {
        ++folded_[tv::toLower(t)];
        rows.push_back(std::move(t));
    }
    void addUnique(std::string_view t) {
        t = tv::trimSpaces(t);
        if (!t.empty() && !contains(t)) append(std::string(t));
    }
    void remove(std::size_t i) {
        --folded_[tv::toLower(rows[i])];
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void setRow(std::size_t i, std::string t) {
        --folded_[tv::toLower(rows[i])];
        ++folded_[tv::toLower(t)];
        rows[i] = std::move(t);
    }
    void move(std::size_t from, std::size_t to) {
        std::string moved = std::move(rows[from]);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    }

  private:
    std::unordered_map<std::string, int> folded_;
};

std::string swapCase(std::string_view t) {
    std::string out(t);
    for (char& c : out) c = c == tv::asciiLower(c) ? tv::asciiUpper(c) : tv::asciiLower(c);
    return out;
}

void checkUniqueRows(const tv::LinkList& list) {
    std::unordered_set<std::string> seen;
    for (const std::string& r : list.rows()) {
        FUZZ_CHECK(!r.empty() && r.front() != ' ' && r.back() != ' ');
        FUZZ_CHECK(seen.insert(tv::toLower(r)).second);
    }
}

// Each piece also drives one edit: its first byte picks it, its length
// picks the rows it touches.
void runEdits(const std::vector<std::string>& pieces, tv::LinkList& list, Model& model) {
    for (const std::string& p : pieces) {
        const std::size_t n = list.size();
        const unsigned op = p.empty() ? 0u : static_cast<unsigned char>(p[0]) % 8u;
        const std::size_t k = n == 0 ? 0 : p.size() % n;
        switch (op) {
            case 0:
            case 1:
            case 2:
                tv::List_AddUnique(p, list);
                model.addUnique(p);
                break;
            case 3:
                list.append(p);
                model.append(p);
                break;
            case 4:
                if (n == 0) break;
                list.remove(k);
                model.remove(k);
                break;
            case 5:
                if (n == 0) break;
                list.setRow(k, swapCase(p));
                model.setRow(k, swapCase(p));
                break;
            case 6: {
                if (n == 0) break;
                const std::size_t to = (k * 7 + 3) % n;
                list.move(k, to);
                model.move(k, to);
                break;
            }
            default:
                tv::List_Sort(list, (p.size() & 1) != 0);
                std::sort(model.rows.begin(), model.rows.end());
                if ((p.size() & 1) != 0) std::reverse(model.rows.begin(), model.rows.end());
                break;
        }
        FUZZ_CHECK(tv::List_Contains(list, p) == model.contains(p));
        FUZZ_CHECK(tv::List_Contains(list, swapCase(p)) == model.contains(p));
    }
    FUZZ_CHECK(list.rows() == model.rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tv::fuzz::asText(data, size);
    const std::vector<std::string> pieces = piecesOf(text);

    tv::LinkList plain;
    tv::List_FromText(plain, text, false);
    FUZZ_CHECK(plain.rows() == pieces);
    FUZZ_CHECK(tv::List_ToText(plain) == text);

    tv::LinkList pasted;
    tv::List_FromClipboardText(pasted, text, false);
    FUZZ_CHECK(pasted.rows() == clipboardPiecesOf(text));

    tv::LinkList unique;
    tv::List_FromText(unique, text, true);
    Model model;
    for (const std::string& p : pieces) model.addUnique(p);
    FUZZ_CHECK(unique.rows() == model.rows);
    checkUniqueRows(unique);
    for (const std::string& p : pieces) {
        const std::string_view t = tv::trimSpaces(p);
        FUZZ_CHECK(tv::List_Contains(unique, t) == !t.empty());
        FUZZ_CHECK(tv::List_Contains(unique, swapCase(t)) == !t.empty());
    }

    tv::LinkList bulk;
    std::vector<std::string> texts = pieces;
    tv::List_AddUniqueAll(std::move(texts), bulk);
    FUZZ_CHECK(bulk.rows() == unique.rows());

    tv::LinkList taken;
    for (const std::string& p : pieces) tv::List_TakeUnique(std::string(p), taken);
    FUZZ_CHECK(taken.rows() == unique.rows());

    runEdits(pieces, unique, model);
    return 0;
}
