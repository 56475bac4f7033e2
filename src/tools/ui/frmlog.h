// frmLog: the log window. Shows the LogModel's text, lives as a tool window
// or docked into the main window's pane zParentLog, and hands its addresses
// back to the link list with "List &Urls". Its close box only hides it.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "tools/logmodel.h"

namespace tv {

class LogTextEdit;

class frmLog : public QWidget {
    Q_OBJECT
  public:
    // pane: the main window's docking area; listUrls: the List Urls action.
    frmLog(LogModel& model, QWidget* pane, const std::function<void()>& listUrls,
           QWidget* owner = nullptr);
    ~frmLog() override;

    QWidget* zContainer() const { return container_; }
    QPlainTextEdit* txtLog() const;
    // The time column beside the text and what it shows, newest line first.
    QWidget* txtLogTimes() const;
    QStringList lineTimes() const;
    QPushButton* cmdTop(int i) const { return cmdTop_[i]; }
    QPushButton* cmdDocked() const { return cmdDocked_; }

    // Brings the widgets in line with the model's docking and visibility.
    void apply();
    std::function<void()> onLayout;  // the main window lays out again

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void textChanged();

    LogModel& model_;
    QWidget* pane_;  // owned by the main window, which outlives this window
    QWidget* container_;
    LogTextEdit* txtLog_;
    QPushButton* cmdTop_[4];
    QPushButton* cmdDocked_;
};

}  // namespace tv
