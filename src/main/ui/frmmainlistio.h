// frmMain's list-file windows: the one "HTML Export" dialog of the run, made
// on the first export and kept so its ticks and description carry over, and
// the filename generator's window, loaded on the first F9 and unloaded when
// the main window closes. Both are owned by the main window; this is the
// controller's link to them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "listio/ui/frmexporthtml.h"
#include "main/mainlinks.h"
#include "tools/ui/frmfiler.h"

namespace tv {

class frmMainListIo : public GeneratorLink, public ExportHtmlLink {
  public:
    frmMainListIo(QWidget& owner, FilenameGenerator& generator)
        : owner_(owner), generator_(generator) {}
    ~frmMainListIo() override;
    frmMainListIo(const frmMainListIo&) = delete;
    frmMainListIo& operator=(const frmMainListIo&) = delete;

    frmFiler* filer() const { return filer_; }
    frmExportHtml* exportDialog() const { return export_; }

    // GeneratorLink
    bool loaded() const override { return filer_ != nullptr; }
    bool visible() const override;
    void showWindow() override;
    void hideWindow() override;
    bool unload() override;
    void stateApplied(bool buttonsEnabled) override;

    // ExportHtmlLink
    bool showExportHtml(ExportHtmlOptions& options) override;

  private:
    QWidget& owner_;
    FilenameGenerator& generator_;
    QPointer<frmFiler> filer_;
    QPointer<frmExportHtml> export_;
    // What the State table last said of the generator's buttons; a window
    // that loads later starts from it.
    bool buttonsEnabled_ = true;
};

}  // namespace tv
