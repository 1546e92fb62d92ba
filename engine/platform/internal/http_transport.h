// http_transport.h: what HttpClient needs from a target's network code (curl on the desktop,
// fetch on the web). Request ids are unique across every transport of the process.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/http_client.h"

struct HttpFinished {
    int id = 0;
    HttpResponse response;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // False when the request could not be started (nothing will finish for it).
    virtual bool start(int id, const std::string& url, const std::string& body, double timeout_sec) = 0;
    // Forget the request; it will not be reported.
    virtual void cancel(int id) = 0;
    // Advance the transfers; append the finished ones to `finished`.
    virtual void poll(std::vector<HttpFinished>& finished) = 0;
};

// The target's transport; nullptr when the target has none.
std::unique_ptr<HttpTransport> make_http_transport();
