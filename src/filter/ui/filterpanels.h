// The five editor panels of a filter, one per filter type. Each panel shows
// its type's settings from the FilterGen and writes every user edit back
// through the filter's setters (texts only when the user typed them, so
// bytes that are not UTF-8 survive until edited); refresh() shows the
// settings again after the filter tells of a change. The panels hold no
// settings of their own.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>

#include "filter/filetypeeditor.h"
#include "filter/filtergen.h"

namespace tv {

class Host;

class FilterPanel : public QWidget {
    Q_OBJECT
  public:
    FilterPanel(FilterGen& filter, QWidget* parent);
    virtual void refresh() = 0;
    // Told when the panel wants another height (the "File Type" edit area).
    std::function<void()> onHeightChanged;

  protected:
    // Runs an edit of the user unless the panel is showing the settings.
    template <class F>
    void edit(F f) {
        if (!refreshing_) f();
    }
    FilterGen& f_;
    bool refreshing_ = false;
};

// Panel 0, "File Type": the category list, Add, Delete and the edit area.
class FileTypePanel : public FilterPanel {
    Q_OBJECT
  public:
    FileTypePanel(FilterGen& filter, Host& host, QWidget* parent);
    void refresh() override;

    QListWidget* fFTlist() const { return list_; }
    QPushButton* fFTcmd(int i) const { return cmd_[i]; }
    QPushButton* fFTcmdExpand() const { return expand_; }
    QWidget* fFTtab() const { return tab_; }
    QLineEdit* fFTtxt(int i) const { return txt_[i]; }
    FileTypeEditor& editor() { return editor_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void choose(int row);
    void showBoxes();
    void showEditArea();

    Host& host_;
    FileTypeEditor editor_;
    QListWidget* list_ = nullptr;
    QPushButton* cmd_[2] = {};
    QPushButton* expand_ = nullptr;
    QWidget* tab_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* txt_[2] = {};
};

// Panel 1, "Pre- and Suf-fix".
class PreSuffixPanel : public FilterPanel {
    Q_OBJECT
  public:
    PreSuffixPanel(FilterGen& filter, QWidget* parent);
    void refresh() override;

    QComboBox* fPStxtSuffix() const { return suffix_; }
    QLineEdit* fPStxtPrefix() const { return prefix_; }
    QCheckBox* fPStxtPrefixCut() const { return cut_; }
    QCheckBox* fPSchkInvert() const { return invert_; }

  private:
    void change(const std::function<void(PreSuffixSettings&)>& how);

    QComboBox* suffix_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QCheckBox* cut_ = nullptr;
    QCheckBox* invert_ = nullptr;
};

// Panel 2, "Find (and Replace)".
class FindReplacePanel : public FilterPanel {
    Q_OBJECT
  public:
    FindReplacePanel(FilterGen& filter, QWidget* parent);
    void refresh() override;

    QRadioButton* fFRoptFind(int i) const { return optFind_[i]; }
    QLineEdit* fFRtxtFind(int i) const { return txtFind_[i]; }
    QCheckBox* fFRcase() const { return case_; }
    QRadioButton* fFRoptReplace(int i) const { return optReplace_[i]; }
    QCheckBox* fFRmatchnot() const { return not_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void change(const std::function<void(FindReplaceSettings&)>& how);

    QRadioButton* optFind_[3] = {};
    QRadioButton* optReplace_[3] = {};
    QButtonGroup* findGroup_ = nullptr;
    QButtonGroup* replaceGroup_ = nullptr;
    QLineEdit* txtFind_[2] = {};
    QCheckBox* case_ = nullptr;
    QCheckBox* not_ = nullptr;
};

// Panel 3, "OneWildcard*".
class OneWildcardPanel : public FilterPanel {
    Q_OBJECT
  public:
    OneWildcardPanel(FilterGen& filter, QWidget* parent);
    void refresh() override;

    QComboBox* modeList() const { return mode_; }
    QLineEdit* fOWtext() const { return text_; }

  private:
    QComboBox* mode_ = nullptr;
    QLineEdit* text_ = nullptr;
};

// Panel 4, "Cleanup".
class CleanupPanel : public FilterPanel {
    Q_OBJECT
  public:
    CleanupPanel(FilterGen& filter, QWidget* parent);
    void refresh() override;

    QListWidget* fCUopts() const { return opts_; }

  private:
    QListWidget* opts_ = nullptr;
};

}  // namespace tv
