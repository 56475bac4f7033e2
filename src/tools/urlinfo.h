// UrlInfo: the URL info window without its widgets. It holds the three boxes
// (Referer, BASE, the entry), asks the server for one entry's headers with a
// net engine of its own (the body is never read), words the answer, writes
// an edited entry back into the row of the main list it was opened for, and
// hands the entry to the desktop to open. frmInfo binds its widgets to it.
#pragma once

#include <memory>
#include <string>

#include "net/tvnetget.h"
#include "tools/statusbar.h"

namespace tv {

class Host;
class LinkList;
struct Settings;

inline constexpr const char* kInfoCaption = "Info";
inline constexpr const char* kInfoStartStatus = "Press Get Info to start.";

// The result text of an open request: its status code, the response headers
// as they came and the request headers as they went, one per line.
std::string InfoResultText(const TvNetGet& net);
// The result text of a request that could not be opened.
std::string InfoErrorText(const std::string& netError, const std::string& address);

// What the window shows; every callback is told after the change.
class InfoView {
  public:
    virtual ~InfoView() = default;
    virtual void boxesChanged() {}   // GetInfo filled the boxes
    virtual void resultChanged() {}  // the result text
    virtual void busyChanged() {}    // Get Info, Apply and Close follow busy()
    virtual void closeWindow() {}    // Apply and Close unload the window
};

class UrlInfo : public NetObserver {
  public:
    // list: the main window's link list, whose selected row an opening
    // remembers and Apply writes.
    UrlInfo(Host& host, const Settings& settings, LinkList& list);
    ~UrlInfo() override;
    UrlInfo(const UrlInfo&) = delete;
    UrlInfo& operator=(const UrlInfo&) = delete;

    void setView(InfoView* view) { view_ = view; }

    // The opening: the entry always, the referrer and the BASE only into an
    // empty box; the selected row of the main list is remembered. Another row
    // or address clears the result of the last Get Info.
    void GetInfo(const std::string& address, const std::string& referrer = {},
                 const std::string& base = {});

    // --- the boxes, bound to the window's text boxes
    std::string txtRef, txtBase, txtUrl;
    const std::string& result() const { return result_; }
    StatusBarModel& status() { return status_; }
    int rememberedRow() const { return row_; }

    // cmd(0) "Get &Info": the headers of txtUrl (after txtBase when it is not
    // a full address), with txtRef as Referer. Get Info, Apply and Close are
    // disabled meanwhile.
    void getInfoClick();
    // cmd(2) "&Apply": txtUrl into the remembered row, when it is a row of
    // the list, then the window closes.
    void applyClick();
    // cmd(3) "&Close".
    void closeClick();
    // cmd(1) "&Test": the address Get Info asks for, opened by the desktop.
    void testClick();
    // txtUrl, after txtBase when it is not a full address.
    std::string address() const;
    bool busy() const { return busy_; }

    // The window unloads: its boxes, result and status are forgotten.
    void unload();

    // NetObserver: the engine's status becomes the status caption.
    void StatusChanged() override;

  private:
    Host& host_;
    const Settings& settings_;
    LinkList& list_;
    InfoView* view_ = nullptr;
    StatusBarModel status_{kInfoStartStatus};
    std::string result_;
    int row_ = -1;
    bool busy_ = false;
    std::unique_ptr<TvNetGet> net_;
};

}  // namespace tv
