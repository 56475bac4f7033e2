// Glist: the grouped list as a self-drawn widget over a GlistModel. It paints
// the shown rows (check box, expander and type image drawn by the style, the
// caption on its band), hosts one editor widget per entry control under the
// entry's row while the entry is expanded, grows to the height of its
// content, and turns the mouse into the model's operations: presses in the
// zones, renaming by double-click, the pointing hand over the toggle zone,
// and dragging a block with a focus line and a drop marker drawn inverted.
// The window around it scrolls it (heightChanged tells the new height).
// It lives with the widgets that windows share because the filter pad and the
// preferences both host their entries in it.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>

#include "core/glistmodel.h"

namespace tv {

// The contrast ratio of two colours as accessibility guidelines measure it,
// from 1 (the same) to 21 (black on white); body text wants 4.5.
double ContrastRatio(const QColor& a, const QColor& b);

// The band darkened, or lightened under dark ink, until ink on it reads
// at 4.5:1; a band that reads already is kept.
QColor ReadableBand(QColor band, const QColor& ink);

class Glist : public QWidget, public GlistObserver {
    Q_OBJECT
  public:
    // Makes the editor widget of a hosted control, as a child of `parent`
    // and sized to its content; null when the control has none. The list
    // owns the editor and deletes it when the entry goes.
    using EditorFactory = std::function<QWidget*(GlistControl& control, QWidget* parent)>;

    // The model outlives the widget.
    Glist(GlistModel& model, EditorFactory factory, QWidget* parent = nullptr);
    ~Glist() override;

    GlistModel& model() const { return model_; }
    // The editor of entry i; null when it has none.
    QWidget* editor(int i) const;
    // The 20-pixel row of entry i in the list's coordinates; empty when hidden.
    QRect rowRect(int i) const;

    // The rename box (hidden unless a rename is open).
    QLineEdit* renameBox() const { return rename_; }
    void openRename(int i);

    // The drag as it stands: the source entry (0: no drag), the target under
    // the pointer and its zone, the focus line's y.
    int dragSource() const { return dragging_ ? source_ : 0; }
    int dropTarget() const { return target_; }
    DropZone dropZone() const { return zone_; }
    int focusLineY() const { return focusY_; }

  signals:
    void listHeightChanged(int height);
    void entryOpened(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Marks;

    // GlistObserver
    void entryRemoving(int index, GlistControl* control) override;
    void controlLeaving(int index, GlistControl* control) override;
    void entryOpen(int index) override;
    void heightChanged(int height) override;
    void redraw() override;
    void enabledChanged(bool enabled) override;

    QWidget* editorFor(GlistControl& control);
    void dropEditor(GlistControl* control);
    void layoutEditors();
    void paintRow(QPainter& p, int i, int y);
    void press(QMouseEvent* event);
    void commitRename();
    void widenRename();
    void endDrag();
    void paintMarks(QPainter& p) const;

    GlistModel& model_;
    EditorFactory factory_;
    std::map<const GlistControl*, QPointer<QWidget>> editors_;
    Marks* marks_ = nullptr;
    QLineEdit* rename_ = nullptr;
    int renaming_ = 0;
    QString renameFrom_;
    QTimer hover_;

    bool armed_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    int source_ = 0;
    int target_ = 0;
    DropZone zone_ = DropZone::None;
    int focusY_ = -1;
};

}  // namespace tv
