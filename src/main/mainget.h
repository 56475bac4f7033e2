// MainGet: the Get flow of the main window. It owns the address box's use
// (setting it, the focus flag, a pick from its list), the Get button and its
// add mode, fetching the page and scanning it into the list, the text parse
// that the browser hand-off shares, the source view's text and its toggle,
// and the clipboard monitor with the text it last saw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/maincontroller.h"
#include "url/scanner.h"

namespace tv {

class MainGet {
  public:
    explicit MainGet(MainController& controller) : c_(controller) {}

    // The Get button's caption follows the add mode.
    std::string getCaption() const { return addMode_ == kGetAdd ? "A&dd" : "&Get"; }
    GetAddMode addMode() const { return addMode_; }
    void setAddMode(GetAddMode mode);

    void cGo_Click();
    void Task_GetPage(int add, bool interactive, bool acceptNonHtml);
    void doTextScan(const std::string& text, bool add);
    void doTextParse(const std::string& text);

    void SourceView_Fill(std::string_view text);
    const std::string& sourceText() const { return source_; }
    bool sourceVisible() const { return sourceVisible_; }
    void toggleView();
    void clearSource();  // "Clear all" empties the source view too

    void setAddress(const std::string& text);
    void setAddressInUse(bool inUse) { addressInUse_ = inUse; }
    bool addressInUse() const { return addressInUse_; }
    void addressPicked(const std::string& text);
    void ClipboardUrl_Pick(bool atStart);
    void clipboardMonitorTick();
    const std::string& rememberedClipboard() const { return remembered_; }

  private:
    // A page prepared for the scan and the values found in it, views into it.
    struct ScannedPage {
        ScanTextBuffer text;
        ScanFinds finds;
    };
    // The scan of a page's text into `scan`; whether it found any.
    bool scanText(std::string_view text, ScannedPage& scan);
    // The found texts into the list, replacing its rows or adding to them;
    // texts are taken over, views copied.
    template <typename Text>
    void takeFound(std::vector<Text>& found, bool add);

    MainController& c_;
    GetAddMode addMode_ = kGetReplace;
    std::string source_ = kSourceInitialText;
    bool sourceVisible_ = false;
    // The address box is being used: the clipboard monitor leaves it alone.
    bool addressInUse_ = false;
    // The clipboard text picked from the drop-down list: not taken again.
    std::string remembered_;
};

}  // namespace tv
