// The export dialog and the filename generator's window of the main window.
#include "main/ui/frmmainlistio.h"

namespace tv {

frmMainListIo::~frmMainListIo() {
    delete filer_;
    delete export_;
}

bool frmMainListIo::visible() const {
    return filer_ && filer_->isVisible();
}

void frmMainListIo::showWindow() {
    if (!filer_) {
        // Loading asks the owner for its State, which reaches stateApplied
        // before the pointer is set: the window takes it from there.
        filer_ = new frmFiler(generator_, &owner_);
        filer_->stateApplied(buttonsEnabled_);
    }
    filer_->show();
    filer_->raise();
    filer_->activateWindow();
}

void frmMainListIo::hideWindow() {
    if (filer_) filer_->hide();
}

bool frmMainListIo::unload() {
    if (!filer_) return true;
    frmFiler* f = filer_;
    filer_ = nullptr;
    if (generator_.runState() == FilenameGenerator::Idle) {
        delete f;
        return true;
    }
    // A running generation ends after its current name; its loop is below
    // this call, in the window's button, so the window goes once it unwound.
    if (generator_.runState() == FilenameGenerator::Running) generator_.Generate();
    f->hide();
    f->deleteLater();
    return true;
}

void frmMainListIo::stateApplied(bool buttonsEnabled) {
    buttonsEnabled_ = buttonsEnabled;
    if (filer_) filer_->stateApplied(buttonsEnabled);
}

bool frmMainListIo::showExportHtml(ExportHtmlOptions& options) {
    if (!export_) export_ = new frmExportHtml(&owner_);
    return export_->Show(options) == QLatin1String("ok");
}

}  // namespace tv
