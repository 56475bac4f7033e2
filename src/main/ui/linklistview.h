// LinkListView: the list box ListLinks. A QListView with uniform rows over a
// LinkListModel, a fixed horizontal extent, and the mouse rules of the link
// list: left-button drag moves a row, Shift and Ctrl with clicks and arrows
// select several rows, the right button pops up the List menu, and a drop
// from another program adds the links it carries. Its selection is the
// list's own, bound both ways.
#pragma once

#include <QListView>
#include <functional>

#include "main/maindrop.h"

class QMimeData;

namespace tv {

// The formats of a drag that a drop onto the list reads, as bytes.
DropFormats DropFormatsOf(const QMimeData& data);

class LinkListModel;

class LinkListView : public QListView {
    Q_OBJECT
  public:
    explicit LinkListView(QWidget* parent = nullptr);

    void setLinkModel(LinkListModel* model);
    // Every row is this wide, so the view scrolls horizontally that far.
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return extent_; }
    int rowHeight() const;
    int topIndex() const;

    // Drag move: the mouse's y, the row height and the topmost visible row.
    std::function<void(int rowHeight, double y, int top)> onDragDown, onDragMove;
    std::function<void()> onDragUp;
    std::function<void(QPoint globalPos)> onContextMenu;
    std::function<void()> onInfo;                // Enter and double click
    std::function<void()> onSelectedRowChanged;  // the list's selected() changed by the user
    // A drag from elsewhere: whether the list takes one now, and the drop.
    std::function<bool()> onDropAllowed;
    std::function<bool(const DropFormats&)> onDrop;

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Whether a drag is one the list takes: from another widget or
    // program, with a format it reads, in a State that allows it.
    bool takes(const QDropEvent& event) const;
    void selectionToList();    // the user selected: the list takes it
    void selectionFromList();  // the list selected: the view shows it

    LinkListModel* model_ = nullptr;
    bool syncing_ = false;
    int extent_ = 0;
};

}  // namespace tv
