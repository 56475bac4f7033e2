// The link list: ordered rows kept as bytes, a single selection, and a
// case-insensitive index so that List_Contains and List_AddUnique stay O(1).
// Views listen through LinkListObserver; a Batch groups many changes into one
// notification.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class LinkListObserver {
  public:
    virtual ~LinkListObserver() = default;
    virtual void rowsAppended(std::size_t first, std::size_t count) = 0;
    virtual void rowsRemoved(std::size_t first, std::size_t count) = 0;
    virtual void rowsChanged(std::size_t first, std::size_t count) = 0;
    virtual void listReset() = 0;  // anything may have changed
    virtual void selectionChanged(int row) = 0;
};

class LinkList {
  public:
    LinkList();
    ~LinkList();
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const std::string& row(std::size_t i) const { return rows_[i]; }
    const std::vector<std::string>& rows() const { return rows_; }

    void append(std::string text);  // as it is, no trimming, duplicates allowed
    void insert(std::size_t index, std::string text);
    void setRow(std::size_t i, std::string text);
    void remove(std::size_t i);
    void clear();
    void assign(std::vector<std::string> rows);

    int selected() const { return selected_; }  // -1 for none
    void select(int row);                       // out of range selects none

    bool contains(std::string_view text) const;  // whole row, ASCII case-insensitive

    void setObserver(LinkListObserver* observer) { observer_ = observer; }

    // While a Batch is alive, observers hear nothing; at its end they get one
    // rowsAppended (only appends happened) or one listReset.
    class Batch {
      public:
        explicit Batch(LinkList& list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        LinkList& list_;
    };

  private:
    struct Index;
    void indexDirty();
    void notifyAppended(std::size_t first, std::size_t count);
    void notifyOther(int kind, std::size_t first, std::size_t count);

    std::vector<std::string> rows_;
    int selected_ = -1;
    mutable std::unique_ptr<Index> index_;
    LinkListObserver* observer_ = nullptr;
    int batchDepth_ = 0;
    std::size_t batchAppendFrom_ = 0;
    bool batchOther_ = false;
    bool batchAppended_ = false;
};

// The module operations, usable on any list.
bool List_Contains(const LinkList& list, std::string_view text);
void List_AddUnique(std::string_view text, LinkList& list);
std::string List_ToText(const LinkList& list);
void List_FromText(LinkList& list, std::string_view text, bool unique);
void List_Sort(LinkList& list, bool descending);
// Row arithmetic for dragging.
int ListRowCalc(int rowHeight, double y, int topIndex, int rowCount);
void ListRowMove(LinkList& list, int from, int to);

}  // namespace tv
