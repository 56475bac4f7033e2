// The HTTP side of a JSON-RPC target: one POST of a JSON body, answered by a
// status and a body. CurlRpcTransport keeps one connection alive between
// calls and yields through the host while it waits, so the window stays
// alive; tests put a recording transport in its place.
#pragma once

#include <memory>
#include <string>

namespace tv {

class Host;

struct RpcReply {
    bool answered = false;  // an HTTP answer came back (any status)
    long status = 0;
    std::string body;
    std::string error;      // why there was no answer, in the transport's words
    bool timedOut = false;  // connected, but no answer within the time
};

class RpcTransport {
  public:
    virtual ~RpcTransport() = default;
    // POSTs `body` as application/json; gives up after timeoutMs in all.
    virtual RpcReply post(const std::string& url, const std::string& body, int timeoutMs) = 0;
};

// Over libcurl. Always a direct connection: a download manager's RPC port is
// not something to send through the web proxy of the environment.
class CurlRpcTransport : public RpcTransport {
  public:
    explicit CurlRpcTransport(Host* host = nullptr);
    ~CurlRpcTransport() override;
    CurlRpcTransport(const CurlRpcTransport&) = delete;
    CurlRpcTransport& operator=(const CurlRpcTransport&) = delete;

    RpcReply post(const std::string& url, const std::string& body, int timeoutMs) override;

  private:
    struct Handles;
    Host* host_;
    std::unique_ptr<Handles> h_;
};

}  // namespace tv
