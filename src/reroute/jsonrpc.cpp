// One JSON POST at a time on a kept-alive libcurl connection, driven through a
// multi handle so the wait can yield to the desktop.
#include "reroute/jsonrpc.h"

#include <curl/curl.h>

#include "core/host.h"

namespace tv {

// The libcurl state that outlives one post(): the multi handle holds the open connection between
// calls, so building it anew per request would lose the reuse.
struct CurlRpcTransport::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
};

namespace {
// libcurl may deliver the answer in several pieces; returning less than size * n would abort the
// transfer.
size_t appendBody(char* p, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(p, size * n);
    return size * n;
}
}  // namespace

CurlRpcTransport::CurlRpcTransport(Host* host) : host_(host), h_(std::make_unique<Handles>()) {
    h_->easy = curl_easy_init();
    h_->multi = curl_multi_init();
    h_->headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "100-continue" round trip before a large body.
    h_->headers = curl_slist_append(h_->headers, "Expect:");
}

CurlRpcTransport::~CurlRpcTransport() {
    if (h_->easy) curl_easy_cleanup(h_->easy);
    if (h_->multi) curl_multi_cleanup(h_->multi);
    // The list goes last, because the easy handle refers to it until its cleanup.
    curl_slist_free_all(h_->headers);
}

RpcReply CurlRpcTransport::post(const std::string& url, const std::string& body, int timeoutMs) {
    RpcReply r;
    CURL* e = h_->easy;
    if (!e || !h_->multi) {
        r.error = "no HTTP client";
        return r;
    }
    std::string answer;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, so body has to stay alive until the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h_->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &answer);
    // To libcurl 0 means no time limit, so zero and negative values become 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs > 0 ? timeoutMs : 1));
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");

    curl_multi_add_handle(h_->multi, e);
    int running = 1;
    CURLcode result = CURLE_OK;
    while (running) {
        if (curl_multi_perform(h_->multi, &running) != CURLM_OK) break;
        if (!running) break;
        // Waits at most 10 ms for socket activity, so the host gets its turn even while the server
        // is silent.
        curl_multi_poll(h_->multi, nullptr, 0, 10, nullptr);
        if (host_) host_->yield();
    }
    int left = 0;
    // Read before the handle is removed, since the message does not survive the removal.
    while (CURLMsg* m = curl_multi_info_read(h_->multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == e) result = m->data.result;
    curl_multi_remove_handle(h_->multi, e);

    if (result != CURLE_OK) {
        r.error = curl_easy_strerror(result);
        curl_off_t connected = 0;
        curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected);
        // A timeout without a connect time means the connection never came up, and timedOut stays
        // false.
        r.timedOut = result == CURLE_OPERATION_TIMEDOUT && connected > 0;
        return r;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    // A 404 or 500 counts as answered too; the caller judges the status.
    r.answered = r.status != 0;
    if (!r.answered) r.error = "no HTTP answer";
    r.body = std::move(answer);
    return r;
}

}  // namespace tv
