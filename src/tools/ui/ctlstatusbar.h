// ctlStatusBar: the one-line status strip. Draws a StatusBarModel: a white
// strip with the progress boxes laid over it by inverting or XOR-ing the
// pixels, and the caption in black or white after the brightness beneath, so
// it stays readable over every part of the bar.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QMenu;

#include "tools/statusbar.h"

namespace tv {

class Host;

class ctlStatusBar : public QWidget {
    Q_OBJECT
  public:
    // The model outlives the widget or is detached with setModel(nullptr).
    explicit ctlStatusBar(StatusBarModel* model, QWidget* parent = nullptr);
    ~ctlStatusBar() override;
    void setModel(StatusBarModel* model);
    StatusBarModel* model() const { return model_; }

    // The strip as drawn last, for tests and screenshots.
    QImage rendered() const { return render(); }
    // The form of the model's caption that the strip's width takes.
    QString shownCaption() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Gives the strip its speed-limit context menu: `current` is the limit
    // now, `choose` sets a new one, Custom... asks through the host.
    void setSpeedLimit(std::function<int()> current, std::function<void(int)> choose, Host* host);
    // The context menu as it would pop up (null without setSpeedLimit).
    QMenu* speedMenu();

  signals:
    // The model changed what the strip shows.
    void changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QImage render() const;
    int lineHeight() const;

    StatusBarModel* model_ = nullptr;
    std::function<int()> speedCurrent_;
    std::function<void(int)> speedChoose_;
    Host* host_ = nullptr;
    QMenu* speedMenu_ = nullptr;
};

}  // namespace tv
