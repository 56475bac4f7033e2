// A filter's widget: its type's panel, its height and its binding.
#include "filter/ui/filtereditor.h"

namespace tv {

// Builds the panel for the filter's type as a child widget and joins it to the filter through
// callbacks. News from the filter refreshes the panel; a new panel height is taken over here
// before the hosting list is measured and painted. The destructor clears both filter callbacks,
// since they capture this editor and the filter can outlive it.
FilterEditor::FilterEditor(FilterGen& filter, Host& host, QWidget* parent)
    : QWidget(parent), filter_(filter) {
    setObjectName(QString::fromStdString(filter.name()));
    switch (filter.type()) {
        case FilterType::FileType:
            panel_ = new FileTypePanel(filter, host, this);
            break;
        case FilterType::PreSuffix:
            panel_ = new PreSuffixPanel(filter, this);
            break;
        case FilterType::FindReplace:
            panel_ = new FindReplacePanel(filter, this);
            break;
        case FilterType::OneWildcard:
            panel_ = new OneWildcardPanel(filter, this);
            break;
        case FilterType::Cleanup:
            panel_ = new CleanupPanel(filter, this);
            break;
        case FilterType::None:
            break;
    }
    if (panel_) {
        panel_->refresh();
        panel_->onHeightChanged = [this] {
            takePanelHeight();
            // The rows below move with the new height at once.
            if (GlistModel* list = filter_.List()) {
                list->Size();
                list->Draw();
            }
        };
    }
    filter_.onChanged = [this] {
        if (panel_) panel_->refresh();
    };
    filter_.onEnabledChanged = [this](bool on) { setEnabled(on); };
    setEnabled(filter_.Enabled());
    takePanelHeight();
}

// Free: the filter keeps running without its panel.
FilterEditor::~FilterEditor() {
    filter_.onChanged = nullptr;
    filter_.onEnabledChanged = nullptr;
}

void FilterEditor::takePanelHeight() {
    // Without a panel the height is 0. The panel's geometry is set here as well, because resize()
    // sends no event when the size stays the same and defers it while the widget is hidden.
    const int h = panel_ ? panel_->sizeHint().height() : 0;
    resize(width(), h);
    if (panel_) panel_->setGeometry(0, 0, width(), h);
}

void FilterEditor::resizeEvent(QResizeEvent*) {
    if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace tv
