// Get Info, Apply, Close and Test of the URL info window.
#include "tools/urlinfo.h"

#include "core/host.h"
#include "core/settings.h"
#include "url/linklist.h"
#include "url/tarvik_url.h"

namespace tv {

// Fetches the headers of one address and shows them as text, around the three boxes of a window.
// GetInfo() fills the boxes and remembers a row, getInfoClick() runs one request on a temporary
// engine and words its outcome, and applyClick() writes the entry back before closing. The busy_
// flag blocks a second request, Apply and Close while a request runs.
std::string InfoResultText(const TvNetGet& net) {
    // The request lines come NUL separated; a text box would end at the
    // first NUL, so they stand one per line like the response's.
    std::string request = net.NetUrlHeader(1);
    // Each NUL becomes two characters, so the search resumes two further on: a NUL at 3 turns into
    // CR LF at 3 and 4, and the next look starts at 5.
    for (std::size_t at = request.find('\0'); at != std::string::npos;
         at = request.find('\0', at + 2))
        request.replace(at, 1, "\r\n");
    return "Status:" + net.NetUrlHeader(2) + "\r\n" + "Raw:" + "\r\n" + net.NetUrlHeader(0) +
           "\r\n" + "Request:" + "\r\n" + request + "\r\n";
}

std::string InfoErrorText(const std::string& netError, const std::string& address) {
    return "Error: " + netError + "\r\n" + " Url: " + address;
}

UrlInfo::UrlInfo(Host& host, const Settings& settings, LinkList& list)
    : host_(host), settings_(settings), list_(list) {}

UrlInfo::~UrlInfo() {
    if (net_) net_->setObserver(nullptr);
}

void UrlInfo::GetInfo(const std::string& address, const std::string& referrer,
                      const std::string& base) {
    if (txtRef.empty() && !referrer.empty()) txtRef = referrer;
    if (txtBase.empty() && !base.empty()) txtBase = base;
    // Another row's headers under this row's address would read as its own.
    const bool otherRow = address != txtUrl || list_.selected() != row_;
    txtUrl = address;
    row_ = list_.selected();
    if (view_) view_->boxesChanged();
    if (otherRow && !result_.empty()) {
        result_.clear();
        status_.setCaption(kInfoStartStatus);
        if (view_) view_->resultChanged();
    }
}

void UrlInfo::getInfoClick() {
    if (busy_) return;
    busy_ = true;
    if (view_) view_->busyChanged();
    {
        BusyGuard pointer(&host_);
        const std::string address = this->address();
        const std::string asked = txtUrl;
        const int askedRow = row_;
        net_ = std::make_unique<TvNetGet>(&host_);
        net_->setObserver(this);
        net_->NetInit(settings_);
        net_->setTimeout(settings_.nettimeout);
        const std::string before = status_.Caption();
        status_.setCaption("Getting Info... :" + address);
        std::string headers;
        if (!txtRef.empty()) headers = "Referer: " + HeaderSafe(txtRef) + "\r\n";
        headers += "accept: */*\r\n";
        const bool opened = net_->NetUrlOpen(address, headers);
        host_.yield();
        std::string text =
            opened ? InfoResultText(*net_) : InfoErrorText(net_->NetError(), address);
        host_.yield();
        net_->NetUrlClose();
        // The selection may have moved on while the server was asked.
        if (txtUrl == asked && row_ == askedRow) {
            result_ = std::move(text);
            if (view_) view_->resultChanged();
        }
        status_.setCaption(before);
        net_->setObserver(nullptr);
        net_.reset();
    }
    busy_ = false;
    if (view_) view_->busyChanged();
}

void UrlInfo::applyClick() {
    if (busy_) return;
    // The sign is tested before the cast, since -1 as an unsigned number would be huge. The size
    // test covers a list that has shrunk since the opening. The write must precede closeClick(),
    // which clears txtUrl.
    if (row_ >= 0 && static_cast<std::size_t>(row_) < list_.size())
        list_.setRow(static_cast<std::size_t>(row_), txtUrl);
    closeClick();
}

void UrlInfo::closeClick() {
    if (busy_) return;
    unload();
    if (view_) view_->closeWindow();
}

std::string UrlInfo::address() const {
    // The two texts are joined as they stand; no slash is put between them.
    return IsValidUrl(txtUrl) ? txtUrl : txtBase + txtUrl;
}

void UrlInfo::testClick() {
    host_.shellOpen(address());
}

void UrlInfo::unload() {
    txtRef.clear();
    txtBase.clear();
    txtUrl.clear();
    result_.clear();
    row_ = -1;
    status_.setCaption(kInfoStartStatus);
}

void UrlInfo::StatusChanged() {
    if (net_) status_.setCaption(net_->Status());
}

}  // namespace tv
