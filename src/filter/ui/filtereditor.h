// The widget of one FilterGen in the pad: the editor panel of the filter's
// type, shown under the filter's row while the entry is expanded. It takes
// the panel's height, tells the hosting list to re-measure when that height
// changes, passes the filter's news to the panel, and follows the filter's
// Enabled. Destroying it (Free) unbinds it from the filter, which runs on
// without it.
#pragma once

#include <QWidget>

#include "filter/filtergen.h"
#include "filter/ui/filterpanels.h"

namespace tv {

class Host;

class FilterEditor : public QWidget {
    Q_OBJECT
  public:
    FilterEditor(FilterGen& filter, Host& host, QWidget* parent);
    ~FilterEditor() override;

    FilterGen& filter() const { return filter_; }
    // The panel of the filter's type; null for a filter without a type.
    FilterPanel* panel() const { return panel_; }
    template <class P>
    P* panelAs() const {
        return qobject_cast<P*>(panel_);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void takePanelHeight();

    FilterGen& filter_;
    FilterPanel* panel_ = nullptr;
};

}  // namespace tv
