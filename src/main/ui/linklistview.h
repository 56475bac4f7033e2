// LinkListView: the list box ListLinks. A QListView with uniform rows over a
// LinkListModel, a fixed horizontal extent, and the mouse rules of the link
// list: left-button drag moves a row, the right button pops up the List menu.
#pragma once

#include <QListView>
#include <functional>

namespace tv {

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
    std::function<void()> onInfo;  // Enter and double click

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    int extent_ = 0;
};

}  // namespace tv
